#pragma once

#include "FileItem.h"
#include "FileSystemProvider.h"

#include <QList>
#include <QString>

namespace Pallesk {

class PaneCommandHost;

// When the pane's archive commands can run and on what, read from the pane's present state. Compress takes
// any selection of a writable folder of this computer (not search results); the Extract commands take a
// selection that holds nothing but archives this pane can unpack: any archive of this computer, or on an
// SFTP server one whose suffix the server's tools know (it is then unpacked on the server). Main thread only.
namespace PaneArchiveRules {

// The pane is writable, shows plain files of this computer (no search results) and something is selected.
[[nodiscard]] bool canCompress(const PaneCommandHost& pane);
// The selected items, in order, when every one is an archive the pane can extract; else empty.
[[nodiscard]] QList<FileItem> selectedArchives(const PaneCommandHost& pane);
// The pane is writable, holds plain files and has selected archives.
[[nodiscard]] bool canExtractHere(const PaneCommandHost& pane);
// The other pane takes the selected archives: it shows a writable folder of plain files (no search results)
// on this computer for a pane of this computer, or on the same server for a server pane.
[[nodiscard]] bool canExtractToOtherPane(const PaneCommandHost& pane);
// "Extract “a.zip”" for one archive, "Extract 3 Archives" for any other count.
[[nodiscard]] QString extractMenuTitle(const QList<FileItem>& archives);
// Whether the provider's panes extract on the server (an SFTP server).
[[nodiscard]] bool extractsOnServer(const FileSystemProvider& provider);

} // namespace PaneArchiveRules

} // namespace Pallesk
