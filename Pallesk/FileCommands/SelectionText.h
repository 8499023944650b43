#pragma once

#include "FileItem.h"
#include "FileSystemProvider.h"

#include <QList>
#include <QString>

namespace Pallesk {

// The plain texts that Copy Path and Copy Name put on the clipboard.
namespace SelectionText {

// One line per selected item (the provider's copyable path), joined by "\n" with none after the last; the
// shown folder's path without a selection.
[[nodiscard]] QString copyPathText(const FileSystemProvider& provider, const QList<FileItem>& selection,
                                   const QString& currentPath);
// The selected items' names, one per line; the shown folder's last component ("/" at the root) without one.
[[nodiscard]] QString copyNameText(const QList<FileItem>& selection, const QString& currentPath);

} // namespace SelectionText

} // namespace Pallesk
