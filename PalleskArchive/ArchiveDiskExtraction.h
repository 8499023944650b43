#pragma once

#include <QString>

#include <functional>

namespace Pallesk {

// Unpacks an archive with a password in this process, so that the password never reaches a command line:
// libarchive reads with the passphrase and archive_write_disk writes into the folder with the protections
// bsdtar applies by default (SECURE_SYMLINKS, SECURE_NODOTDOT, SECURE_NOABSOLUTEPATHS) and the members'
// times; no owners, no set-id bits, no permissions beyond the umask's. Paths are resolved against the
// folder by a thread of its own whose working directory is private (unshare(CLONE_FS)), so that the
// relative names libarchive checks are the members' own. Reading (decompressing, decrypting) and writing run
// on two threads, with at most 16 MiB between them. The targets of ZIP links under the traditional
// encryption, which libarchive leaves encrypted, are decrypted by ZipLinkDecryption.
namespace ArchiveDiskExtraction {

// Blocking. Progress gets the archive bytes read so far about every half second; guard, when given, is
// called on the writing thread before the first write and after every MiB written, and whatever
// ArchiveError it throws ends the extraction. A warning while a member's data is read (ARCHIVE_WARN, of any
// format: a ZIP member's bad CRC, say) fails that member like an error, so nothing is written as if whole.
// Throws ArchiveError::toolFailed with libarchive's text or failureReason, after the member's name for a
// failure of its data ("member: Incorrect passphrase" for an encrypted member whose data or link target
// does not check out), the guard's error, or CancellationError when the current job is cancelled (checked
// between blocks).
void extract(const QString& archivePath, const QString& folderPath, const QByteArray& password,
             const QString& failureReason, const std::function<void(qint64 bytesRead)>& progress,
             const std::function<void()>& guard = {});

} // namespace ArchiveDiskExtraction

} // namespace Pallesk
