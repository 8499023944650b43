#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace Pallesk {

// Unpacks a whole local archive into a local folder. ZIP and every libarchive format go through
// `bsdtar -x -f ARCHIVE -C STAGING --no-same-owner --no-same-permissions` (no owners and no set-id bits,
// as root too; never -P), single .gz and .bz2 files through `gunzip -c` / `bunzip2 -c` into STAGING/<base
// name>. With a password the archive is unpacked in this process by libarchive (the password never reaches
// a command line), with the same protections: no absolute paths, no "..", nothing written through a
// symbolic link, no owners, no set-id bits.
//
// Everything lands first in a staging folder ".pallesk-extracting-<UUID>" made 0700 and exclusively in the
// destination; "__MACOSX" is removed, the archive's origin attributes go onto everything unpacked, and then
// the result is renamed into place without replacing anything: one top-level item keeps its name, several
// (or none) stay together in a folder named after the archive's base name (given the default mode first).
// Taken names become the next " 2", " 3"… name. A failure or cancellation removes the staging folder.
//
// The extraction keeps out of the destination's last few percent (ArchiveSpaceGuard): a ZIP whose directory
// declares more than fits is refused before anything is written, and any extraction is stopped once the
// free space falls that low. An extraction that wrote nothing of an archive that holds members (a ZIP
// whose false end record lists none) fails. A member refused for its name ("..", an absolute path, a path
// through a symbolic link) is named in the failure, and bsdtar's want of a passphrase for an archive
// extracted without a password is ArchiveError::passwordRequired, as is a member of an encrypted ZIP whose
// data does not check out then (bsdtar tried the empty passphrase it read, which passes one member's check
// in 256).
namespace ArchiveExtractor {

// Called with the fraction done (not clamped; 0 when the size cannot be known reports nothing), from the
// extracting thread, every half second or so.
using Progress = std::function<void(double fraction)>;

// True only for a ZIP (by name) that marks a member as encrypted, in its central directory or in the
// member's local header. Never throws; blocking (reads the file).
[[nodiscard]] bool isEncrypted(const QString& archivePath);

// Blocking; never on the main thread. Answers the absolute path of what it placed in the destination.
// A password (an empty one counts) makes the extraction run in process. Throws
// ArchiveError::unsupportedArchive (a name without an archive suffix; nothing is made),
// ArchiveError::toolFailed (the tool's or libarchive's line, or "The archive couldn’t be extracted.";
// a wrong password gives libarchive's "Incorrect passphrase"; too little space; a refused member; nothing
// extracted), ArchiveError::passwordRequired (bsdtar wanted a passphrase that was not given, or a member
// of an encrypted ZIP extracted without one did not check out),
// ProcessLaunchError, FileSystemProviderError
// (a destination that is missing or not writable, a rename that fails), or CancellationError when the
// current job is cancelled.
QString extract(const QString& archivePath, const QString& destinationPath,
                const std::optional<QString>& password, const Progress& progress = {});

// The first free path for a name in a folder: the name, then "photo 2.jpg" (keepsExtension) or "Photos 2".
[[nodiscard]] QString availablePath(const QString& name, const QString& folderPath, bool keepsExtension);
// The total size of the files below a folder, links not followed; 0 for a folder that cannot be walked.
[[nodiscard]] qint64 folderContentSize(const QString& folderPath);
// The byte count of bsdtar's last "In: N bytes" progress line in the text; none without one or when the
// number does not fit.
[[nodiscard]] std::optional<qint64> lastReportedInputBytes(const QString& text);

} // namespace ArchiveExtractor

} // namespace Pallesk
