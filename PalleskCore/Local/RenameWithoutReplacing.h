#pragma once

#include <QByteArray>

namespace Pallesk {

// rename() that never replaces an existing item: renameat2 with RENAME_NOREPLACE, or, on file systems
// without that flag, an existence check and a plain rename. Answers 0 or the errno (EEXIST when the
// destination exists, EXDEV across mounts).
int renameWithoutReplacing(const QByteArray& from, const QByteArray& to);

} // namespace Pallesk
