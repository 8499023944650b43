#pragma once

#include <QByteArray>

namespace Pallesk {

// rename() that never replaces an existing item: renameat2 with RENAME_NOREPLACE, or, on file systems
// without that flag, an existence check and a plain rename. Answers 0 or the errno (EEXIST when the
// destination exists, EXDEV across mounts).
int renameWithoutReplacing(const QByteArray& from, const QByteArray& to);
// The same with names relative to open folders (or AT_FDCWD).
int renameWithoutReplacingAt(int fromFolderFd, const char* from, int toFolderFd, const char* to);

} // namespace Pallesk
