/*
 * Helps with paths typed by hand: splitting off the unfinished name, telling a path from other
 * text, resolving it to an absolute path and finding the shared start of several names. All of it
 * is text work that never looks at the disk.
 */
#include "TypedPath.h"

#include "TextTrimming.h"

namespace Pallesk {

namespace {

const QChar separator = QLatin1Char('/');

// Drops the last character, a whole surrogate pair where the text ends in one.
void dropLastCharacter(QString& text)
{
    // Removing half a pair would leave an invalid lone surrogate in the prefix.
    const auto size = text.size();
    if (size >= 2 && text.at(size - 1).isLowSurrogate() && text.at(size - 2).isHighSurrogate())
        text.chop(2);
    else
        text.chop(1);
}

} // namespace

TypedPath::TypedPath(const QString& text)
{
    // "/usr/lo" splits into "/usr/" and "lo". Without a slash the index is -1, so the parent is
    // empty and the whole text is the name.
    const auto slash = text.lastIndexOf(separator);
    parentText = text.left(slash + 1);
    typedName = text.mid(slash + 1);
}

bool TypedPath::looksLikePath(const QString& text)
{
    return text == QLatin1String("~") || text.startsWith(separator) || text.startsWith(QLatin1String("~/")) ||
           text.startsWith(QLatin1String("./")) || text.startsWith(QLatin1String("../"));
}

std::optional<QString> TypedPath::absolutePath(const QString& text, const QString& home,
                                               const QString& current)
{
    const auto trimmed = trimmingWhitespaces(text, TrimmedWhitespace::spacesAndTabs);
    if (trimmed.isEmpty())
        return std::nullopt;
    QString full;
    // Only a lone "~" or "~/" means home; "~x" is taken as a name in the current folder.
    if (trimmed == QLatin1String("~") || trimmed.startsWith(QLatin1String("~/")))
        full = home + trimmed.mid(1);
    else if (trimmed.startsWith(separator))
        full = trimmed;
    else
        full = current + separator + trimmed;

    QStringList stack;
    for (const auto& piece : full.split(separator, Qt::SkipEmptyParts)) {
        if (piece == QLatin1String("."))
            continue;
        if (piece == QLatin1String("..")) {
            // A ".." at the root is dropped, so "/../a" gives "/a". With current /home/x, "../b"
            // gives /home/b.
            if (!stack.isEmpty())
                stack.removeLast();
            continue;
        }
        stack.append(piece);
    }
    return separator + stack.join(separator);
}

std::optional<QString> TypedPath::commonPrefix(const QStringList& names)
{
    if (names.isEmpty())
        return std::nullopt;
    QString candidate = names.first();
    for (qsizetype index = 1; index < names.size(); ++index) {
        const auto name = names.at(index).toLower();
        // Ends at the latest with an empty candidate, which every name starts with. Case is
        // ignored but the first name's spelling is kept: "Documents" and "docs" give "Doc".
        while (!name.startsWith(candidate.toLower()))
            dropLastCharacter(candidate);
    }
    return candidate;
}

} // namespace Pallesk
