#pragma once

#include "CompressionFormat.h"

#include <QString>
#include <QStringList>

namespace Pallesk {

// Makes one new archive from items that sit side by side in one local folder, with the command-line tools:
// zip for ZIP ("-q -r -y -MM ARCHIVE -- NAMES", one item too, so the archive holds the item itself), bsdtar
// for the others ("-c -a -f ARCHIVE -- NAMES": the suffix picks the compression, and 7-Zip for ".7z").
// The tool runs in the items' folder, never through a shell, and writes into a hidden staging folder
// created there exclusively; the finished archive is then renamed onto its free name without replacing
// anything (the next numbered name when one appeared meanwhile). A failure or cancellation removes the
// staging folder and leaves nothing else behind. No passwords, no encrypted archives. Before a tool runs,
// the items are walked for what the format cannot store or the tool could not read (ArchiveSourceCheck):
// any such item fails the creation, naming it, and nothing is made. The archive's size is known only once
// it is written, so only a disk that is full already fails it before anything is written; one that fills up
// while the tool writes fails it the same way (ArchiveSpaceGuard): "“Archive.zip” couldn’t be created
// because the disk is full.". Archive names are kept to 255 bytes, the base cut at the end of a character.
namespace ArchiveCompressor {

struct ToolCommand {
    QString executable;
    QStringList arguments;

    friend bool operator==(const ToolCommand&, const ToolCommand&) = default;
};

// The first free archive path in the folder: "<item name>.<extension>" for exactly one item (report.pdf
// gives report.pdf.zip), else "Archive.<extension>"; then "<base> 2.<extension>", "<base> 3…", the base
// shortened where the name would pass 255 bytes. Touches the file system (existence tests) but changes
// nothing.
[[nodiscard]] QString archiveName(const QStringList& itemNames, const QString& folderPath,
                                  CompressionFormat format);

// The tool and its arguments writing the archive at archivePath from the names (relative to the folder that
// the tool runs in), in the order given, after "--".
[[nodiscard]] ToolCommand toolArguments(const QStringList& itemNames, const QString& archivePath,
                                        CompressionFormat format);

// Blocking; never on the main thread. Writes the archive and answers the path it ended at: archivePath
// (normally archiveName's answer), or its next free numbered name when an item appeared there while the
// tool ran. Throws ArchiveError::toolFailed (the items that cannot be stored, a disk too small or full, the
// tool's line without the staging folder's path, or "The archive couldn’t be created."),
// ProcessLaunchError, FileSystemProviderError (the staging folder or the rename), or CancellationError
// when the current job is cancelled (the tool gets SIGTERM).
QString createArchive(const QStringList& itemNames, const QString& folderPath, const QString& archivePath,
                      CompressionFormat format);

} // namespace ArchiveCompressor

} // namespace Pallesk
