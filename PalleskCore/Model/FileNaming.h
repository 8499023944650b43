#pragma once

#include <QString>
#include <QStringView>

namespace Pallesk {

// File-name rules shared by every command that creates or renames an item.
namespace FileNaming {

// Not empty, no "/", neither "." nor "..".
[[nodiscard]] bool isValidName(const QString& name);
// The most bytes a name may have (in its local byte form, LocalPath).
constexpr qsizetype maximumNameBytes = 255;
// Whether an item may be given the name: a valid name without NUL, at most maximumNameBytes long, holding
// none of refusedCharacters (what the folder's file system refuses besides, FileSystemProvider::
// refusedNameCharacters).
[[nodiscard]] bool isValidNewName(const QString& name, QStringView refusedCharacters = {});
// Whether a name that another source listed (a server, an archive, another program) may become a path
// component here: a valid name that holds no NUL either.
[[nodiscard]] bool isUsableListedName(const QString& name);
// "photo.jpg", 2, true → "photo 2.jpg"; keepsExtension false (or no extension) → "name 2".
[[nodiscard]] QString numberedName(const QString& name, qint64 number, bool keepsExtension);
// The path tried at attempt number (from 1) for a name in a folder: the name itself, then numbered names
// from 2. Probing for a free one, and claiming it, is in AvailableName.h.
[[nodiscard]] QString candidatePath(const QString& name, const QString& folderPath, bool keepsExtension,
                                    qint64 number);

} // namespace FileNaming

} // namespace Pallesk
