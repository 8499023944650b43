#pragma once

#include <QString>

#include <functional>

namespace Pallesk {

class FileSystemProvider;

// Free names for items that commands create or copy in a provider's folder (the names themselves are
// FileNaming's).
namespace FileNaming {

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
