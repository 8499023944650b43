/*
 * Answers what the archive commands may do in a pane, judging from its provider, its state and its
 * selection without changing anything. The extract rules build on the list of selected archives,
 * where an empty list means that extraction is not possible.
 */
#include "PaneArchiveRules.h"

#include "ArchiveFormat.h"
#include "PaneCommandHost.h"
#include "ServerModules.h"

#ifdef PALLESK_SERVER_ARCHIVE_EXTRACTION
#include "RemoteArchiveExtraction.h"
#endif

#include <algorithm>

namespace Pallesk::PaneArchiveRules {

namespace {

bool serverCanExtract(const QString& name)
{
#ifdef PALLESK_SERVER_ARCHIVE_EXTRACTION
    return RemoteArchiveExtraction::canExtract(name);
#else
    (void)name;
    return false;
#endif
}

// The pane shows a folder that new items can go into.
bool takesNewItems(const PaneCommandHost& pane)
{
    return !pane.isReadOnly() && !pane.isManaged();
}

} // namespace

bool extractsOnServer(const FileSystemProvider& provider)
{
#ifdef PALLESK_SERVER_ARCHIVE_EXTRACTION
    // Only a server of this kind unpacks archives itself; the archives of other servers are not
    // offered for extraction.
    return ServerModules::kindOf(provider) == QStringLiteral("sftp");
#else
    (void)provider;
    return false;
#endif
}

bool canCompress(const PaneCommandHost& pane)
{
    return takesNewItems(pane) && pane.provider()->isLocal() && !pane.isShowingSearchResults() &&
           pane.hasSelection();
}

QList<FileItem> selectedArchives(const PaneCommandHost& pane)
{
    const auto provider = pane.provider();
    const bool local = provider->isLocal();
    if (!local && !extractsOnServer(*provider))
        return {};
    if (pane.isShowingSearchResults())
        return {};
    const auto selection = pane.selectedItems();
    // One folder or one file of another kind rules out the whole selection. Files are judged by
    // name alone, without reading them. An empty selection passes the test but still gives an
    // empty list.
    const bool allArchives = std::all_of(selection.begin(), selection.end(), [local](const FileItem& item) {
        if (item.isFolder())
            return false;
        return local ? ArchiveFormats::of(item.name).has_value() : serverCanExtract(item.name);
    });
    return allArchives ? selection : QList<FileItem>();
}

bool canExtractHere(const PaneCommandHost& pane)
{
    return takesNewItems(pane) && !selectedArchives(pane).isEmpty();
}

bool canExtractToOtherPane(const PaneCommandHost& pane)
{
    const PaneCommandHost* other = pane.otherPane();
    if (!other || selectedArchives(pane).isEmpty())
        return false;
    if (!takesNewItems(*other) || other->isShowingSearchResults())
        return false;
    const auto provider = pane.provider();
    // Local archives need a local folder opposite. A server's archives need the same server there,
    // because they are unpacked where they lie.
    if (provider->isLocal())
        return other->provider()->isLocal();
    return other->provider()->id() == provider->id();
}

QString extractMenuTitle(const QList<FileItem>& archives)
{
    if (archives.size() == 1)
        return QStringLiteral("Extract “") + archives.first().name + QStringLiteral("”");
    return QStringLiteral("Extract %1 Archives").arg(archives.size());
}

} // namespace Pallesk::PaneArchiveRules
