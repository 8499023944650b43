/*
 * Works out which part of a name to select for editing and whether the typed text leads to a
 * rename.
 */
#include "InlineRename.h"

#include "FileNaming.h"
#include "TextTrimming.h"

namespace Pallesk::InlineRename {

qsizetype selectionLength(const FileItem& item)
{
    if (item.isFolder())
        return item.name.size();
    const auto dot = item.name.lastIndexOf(QLatin1Char('.'));
    // "a.tar.gz" gives 5, selecting "a.tar". ".profile" (dot at 0) and "README" (-1) are selected
    // whole.
    return dot <= 0 ? item.name.size() : dot;
}

QString trimmed(const QString& text)
{
    return trimmingWhitespaces(text);
}

Decision decide(const QString& oldName, const QString& typedText)
{
    const auto name = trimmed(typedText);
    if (name == oldName)
        return {Outcome::unchanged, {}};
    if (FileNaming::isValidNewName(name))
        return {Outcome::rename, name};
    return {Outcome::refused, {}};
}

} // namespace Pallesk::InlineRename
