#include "InlineRename.h"

#include "FileNaming.h"

namespace Pallesk::InlineRename {

namespace {

bool isTrimmed(QChar character)
{
    return character == QLatin1Char('\t') || character.category() == QChar::Separator_Space;
}

} // namespace

qsizetype selectionLength(const FileItem& item)
{
    if (item.isFolder())
        return item.name.size();
    const auto dot = item.name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? item.name.size() : dot;
}

QString trimmed(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimmed(text.at(start)))
        ++start;
    while (end > start && isTrimmed(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

Decision decide(const QString& oldName, const QString& typedText)
{
    const auto name = trimmed(typedText);
    if (name == oldName)
        return {Outcome::unchanged, {}};
    if (FileNaming::isValidName(name) && !name.contains(QChar(0)))
        return {Outcome::rename, name};
    return {Outcome::refused, {}};
}

} // namespace Pallesk::InlineRename
