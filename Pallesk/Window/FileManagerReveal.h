#pragma once

#include <QString>

namespace Pallesk {

// Shows a local item selected in the desktop's file manager (org.freedesktop.FileManager1), or opens its
// folder when no file manager answers that interface. Returns at once.
void revealInFileManager(const QString& localPath);

} // namespace Pallesk
