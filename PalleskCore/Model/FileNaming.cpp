/*
 * Checks names and builds numbered ones. The two stricter checks both start from isValidName, and
 * candidatePath joins either the plain or the numbered name to the folder; no disk is touched
 * here.
 */
#include "FileNaming.h"

#include "FileItem.h"
#include "LocalPath.h"
#include "ProviderPath.h"

#include <algorithm>

namespace Pallesk::FileNaming {

bool isValidName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

bool isValidNewName(const QString& name, QStringView refusedCharacters)
{
    // The limit counts bytes, not characters, so a name with accented letters can reach it sooner.
    if (!isValidName(name) || name.contains(QChar(0)) || LocalPath::toBytes(name).size() > maximumNameBytes)
        return false;
    return std::none_of(name.begin(), name.end(), [&](QChar c) { return refusedCharacters.contains(c); });
}

bool isUsableListedName(const QString& name)
{
    return isValidName(name) && !name.contains(QChar(0));
}

QString numberedName(const QString& name, qint64 number, bool keepsExtension)
{
    const auto extension = pathExtensionOf(name);
    const auto numberText = QString::number(number);
    if (keepsExtension && !extension.isEmpty()) {
        // The 1 is the dot: "photo.jpg" has 9 - 3 - 1 = 5 characters of stem, "photo".
        const auto stem = name.left(name.size() - extension.size() - 1);
        return stem + QLatin1Char(' ') + numberText + QLatin1Char('.') + extension;
    }
    return name + QLatin1Char(' ') + numberText;
}

QString candidatePath(const QString& name, const QString& folderPath, bool keepsExtension, qint64 number)
{
    // Attempt 1, and anything lower, is the plain name, so numbering starts at 2.
    if (number < 2)
        return ProviderPath::join(folderPath, name);
    return ProviderPath::join(folderPath, numberedName(name, number, keepsExtension));
}

} // namespace Pallesk::FileNaming
