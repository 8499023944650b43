/*
 * Turns the pane's provider and current path into the path control's items and the titles. Names
 * come straight from the paths, but a volume's name needs file work, so refreshFolderTitle looks
 * it up in a job and stores it for currentFolderTitle to read. Until that answer lands, the
 * previous volume name stays in use. Items and volume name are compared with the old ones before
 * they are replaced, so their change signals go out for real changes.
 */
#include "PaneFolderNames.h"

#include "CloudStorageFolders.h"
#include "Jobs.h"
#include "LocalPath.h"
#include "PaneController.h"
#include "ProviderPath.h"
#include "StandardLocation.h"
#include "VolumeList.h"

#include <QFileInfo>

namespace Pallesk {

PaneFolderNames::PaneFolderNames(PaneController& pane) : m_pane(pane) {}

void PaneFolderNames::updatePathControl(const QString& folderPath)
{
    QList<PathComponent> items;
    for (const auto& component : m_pane.pathComponents(folderPath))
        items.append(PathComponent{component, folderName(component)});
    if (items == m_pathControlItems)
        return;
    m_pathControlItems = items;
    Q_EMIT m_pane.pathControlChanged();
}

void PaneFolderNames::pathControlClicked(int index)
{
    if (index < 0 || index >= m_pathControlItems.size())
        return;
    m_pane.navigate(m_pathControlItems.at(index).path, NavigationIntent::visit());
    Q_EMIT m_pane.focusFileViewRequested();
}

QString PaneFolderNames::folderName(const QString& path) const
{
    const auto& provider = *m_pane.provider();
    if (path == provider.rootPath())
        return provider.displayName();
    const QString name = ProviderPath::lastComponent(path);
    // An online account's folder of the desktop's GVfs folder is named by its service ("Google Drive").
    if (provider.isLocal() && ProviderPath::parent(path) == StandardLocation::Folders::standardGvfs()) {
        // A name that gives no account falls through to the folder's own name below.
        if (const auto account = CloudStorageFolders::gvfsAccount(name))
            return account->name;
    }
    return LocalPath::visibleText(name);
}

QString PaneFolderNames::currentFolderTitle() const
{
    const auto& provider = *m_pane.provider();
    if (!provider.isLocal())
        return m_pane.currentPath() == provider.rootPath() ? QString() : provider.displayName();
    return m_volumeTitle;
}

QString PaneFolderNames::locationTitle() const
{
    const auto& provider = *m_pane.provider();
    if (provider.isLocal())
        return LocalPath::visibleText(m_pane.currentPath());
    return provider.displayName() + QStringLiteral(": ") + LocalPath::visibleText(m_pane.currentPath());
}

QString PaneFolderNames::volumeQueryPath(const QString& path)
{
    QString candidate = path;
    // Goes up one level per round: if only the last name of /mnt/disk/x holds escaped bytes, the
    // answer is /mnt/disk. A path without a parent ends the loop as it stands.
    while (LocalPath::hasEscapedBytes(candidate)) {
        const auto parent = ProviderPath::parent(candidate);
        if (!parent)
            break;
        candidate = *parent;
    }
    return candidate;
}

QString PaneFolderNames::volumeTitle(const QString& path)
{
    // Symbolic links are resolved, so a link to a folder on another disk gives that disk's volume.
    // The result is empty when the path does not exist, and then there is no title.
    const QString canonical = QFileInfo(volumeQueryPath(path)).canonicalFilePath();
    if (canonical.isEmpty())
        return {};
    const auto volume = VolumeList::holding(canonical);
    return volume ? volume->name : QString();
}

void PaneFolderNames::refreshFolderTitle()
{
    // Counted up before the provider check, so that a lookup still running for a local folder is
    // dropped once the pane shows a server; it would otherwise refill the title cleared below.
    const quint64 generation = ++m_folderTitleGeneration;
    if (!m_pane.provider()->isLocal()) {
        m_volumeTitle.clear();
        return;
    }
    Jobs::run(
        &m_pane, [folder = m_pane.currentPath()] { return volumeTitle(folder); },
        [this, generation](JobResult<QString>& result) {
            // A failed lookup leaves the old title in place.
            if (generation != m_folderTitleGeneration || m_pane.isTornDown() || !result.hasValue())
                return;
            const QString title = result.get();
            if (title == m_volumeTitle)
                return;
            m_volumeTitle = title;
            Q_EMIT m_pane.tabAppearanceChanged();
        });
}

} // namespace Pallesk
