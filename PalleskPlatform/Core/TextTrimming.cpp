/*
 * Moves two indices inward past the white space at both ends and copies what lies between, so
 * white space inside the text stays.
 */
#include "TextTrimming.h"

namespace Pallesk {

namespace {

bool isTrimmed(QChar character, TrimmedWhitespace rule)
{
    if (character == QLatin1Char('\t'))
        return true;
    if (rule == TrimmedWhitespace::spacesAndTabs)
        return character == QLatin1Char(' ');
    return character.category() == QChar::Separator_Space;
}

} // namespace

QString trimmingWhitespaces(const QString& text, TrimmedWhitespace rule)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimmed(text.at(start), rule))
        ++start;
    // Text of only white space stops with end equal to start, giving an empty result.
    while (end > start && isTrimmed(text.at(end - 1), rule))
        --end;
    return text.mid(start, end - start);
}

} // namespace Pallesk
