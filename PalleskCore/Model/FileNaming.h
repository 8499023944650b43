#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace Pallesk {

class FileSystemProvider;

// File-name rules shared by every command that creates or renames an item.
namespace FileNaming {

// Not empty, no "/", neither "." nor "..".
[[nodiscard]] bool isValidName(const QString& name);
// Whether a name that another source listed (a server, an archive, another program) may become a path
// component here: a valid name that holds no NUL either.
[[nodiscard]] bool isUsableListedName(const QString& name);
// "photo.jpg", 2, true → "photo 2.jpg"; keepsExtension false (or no extension) → "name 2".
[[nodiscard]] QString numberedName(const QString& name, qint64 number, bool keepsExtension);
// The first candidate path in the folder naming no existing item: the name, then numbered names from 2.
// Probing reserves nothing; use createWithAvailableName where the item must not be taken by someone else.
[[nodiscard]] QString availableName(const QString& name, const QString& folderPath, bool keepsExtension,
                                    FileSystemProvider& provider);
// Tries create(candidate) for the name, then numbered names from 2, moving on to the next number while create
// throws alreadyExists; answers the path that create succeeded on. Other errors pass on.
QString createWithAvailableName(const QString& name, const QString& folderPath, bool keepsExtension,
                                const std::function<void(const QString& path)>& create);

} // namespace FileNaming

} // namespace Pallesk
