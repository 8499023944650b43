/*
 * Sorts out what an open request means and passes it on to a handler, a navigation or an
 * application. The order of the tests in openSelectedItems matters: handlers come first, then a
 * possible alias, then a folder, and whatever remains is opened as files. The alias step answers
 * later from a job, so its result is checked against the state of the pane before it is used.
 */
#include "PaneItemOpening.h"

#include "DesktopApplications.h"
#include "LocalFileSystemProvider.h"
#include "LocalPath.h"
#include "PaneController.h"
#include "ProviderPath.h"

#include <cstdlib>

namespace Pallesk {

PaneItemOpening::PaneItemOpening(PaneController& pane) : m_pane(pane) {}

QString PaneItemOpening::folderPathOfItem(const FileItem& item) const
{
    if (!item.isSymbolicLink || !m_pane.provider()->isLocal())
        return item.path;
    // With a null buffer realpath allocates the result itself, so it has to be freed here. It
    // fails for a broken link, and the link's own path is then used.
    char* resolved = ::realpath(LocalPath::toBytes(item.path).constData(), nullptr);
    if (!resolved)
        return item.path;
    const QString path = ProviderPath::normalize(LocalPath::fromBytes(QByteArray(resolved)));
    std::free(resolved);
    return path;
}

void PaneItemOpening::openSelectedItems(bool fromClickBelowRows)
{
    if (fromClickBelowRows)
        return;
    const QList<FileItem> selected = m_pane.selectedItems();
    // Counted after the return above, so a double click below the rows does not drop an alias read
    // still running, while an open that a handler takes does.
    const quint64 generation = ++m_generation;
    if (selected.size() == 1) {
        for (const auto& open : m_pane.openItemHandlers.hooks()) {
            if (open(selected.first()))
                return;
        }
    }
    const auto& resolveAlias = m_pane.resolveAlias;
    if (selected.size() == 1 && !selected.first().isFolder() && resolveAlias &&
        m_pane.provider()->isLocal()) {
        // An alias file that leads to a folder is entered; reading it is file work, done off the main thread.
        const FileItem item = selected.first();
        // The copied pointer keeps the provider alive for the job and lets the result tell whether
        // the pane has changed its provider.
        auto provider = m_pane.provider();
        const QString folder = m_pane.currentPath();
        Jobs::run(
            &m_pane, [resolve = resolveAlias, item, provider] { return resolve(item, *provider); },
            [this, generation, provider, folder, selected](JobResult<std::optional<QString>>& result) {
                // Dropped when another open, a navigation or a change of source came meanwhile.
                if (generation != m_generation || m_pane.isTornDown() || provider != m_pane.provider() ||
                    folder != m_pane.currentPath())
                    return;
                // A failed read and a file that leads to no folder end alike: the selection is
                // opened as files.
                if (result.hasValue() && result.get())
                    enterFolder(*result.get());
                else
                    openSelectedFiles(selected);
            });
        return;
    }
    if (selected.size() == 1 && selected.first().isFolder()) {
        enterFolder(folderPathOfItem(selected.first()));
        return;
    }
    openSelectedFiles(selected);
}

void PaneItemOpening::enterFolder(const QString& path)
{
    // Items below a tag have paths of this computer, so the pane has to change its provider along
    // with the path.
    if (m_pane.isTaggedItemsRoot())
        m_pane.navigate(path, NavigationIntent::open(LocalFileSystemProvider::thisComputer()));
    else
        m_pane.navigate(path, NavigationIntent::visit());
}

void PaneItemOpening::openSelectedFiles(const QList<FileItem>& selected)
{
    if (m_pane.provider()->listsManagedObjects())
        return;
    QList<FileItem> files;
    for (const auto& item : selected) {
        // Two folders and a file selected together open just the file; several folders alone open
        // nothing.
        if (!item.isFolder())
            files.append(item);
    }
    if (!files.isEmpty())
        openFiles(files);
}

void PaneItemOpening::openFiles(const QList<FileItem>& files)
{
    if (!m_pane.provider()->isLocal()) {
        if (m_pane.openServerFiles)
            m_pane.openServerFiles(files);
        return;
    }
    QStringList paths;
    for (const auto& file : files)
        paths.append(file.path);
    Jobs::run(
        &m_pane, [paths] { DesktopApplications().openFiles(paths); },
        [this](JobResult<void>& result) {
            if (!result.hasValue())
                m_pane.presentError(result.error());
        });
}

} // namespace Pallesk
