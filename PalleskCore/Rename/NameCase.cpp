/*
 * Rewrites a text in one of eight letter-case styles and maps the styles to their stored and
 * displayed names. apply hands the lowercase, uppercase, title and sentence styles the whole text,
 * so spaces and punctuation stay. The other four go through words, which cuts the text into words
 * by the case facts that charactersOf gathers, and joined, which puts them together again. One
 * constant table feeds the list of styles and both name lookups.
 */
#include "NameCase.h"

#include "UnicodeText.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>

#include <memory>

namespace Pallesk::NameCases {
namespace {

struct Style {
    NameCase style;
    const char* raw;
    const char* title;
};

constexpr Style styles[] = {
    {NameCase::lowercase, "lowercase", "lowercase"},
    {NameCase::uppercase, "uppercase", "UPPERCASE"},
    {NameCase::titleCase, "titleCase", "Title Case"},
    {NameCase::sentenceCase, "sentenceCase", "Sentence case"},
    {NameCase::camelCase, "camelCase", "camelCase"},
    {NameCase::pascalCase, "pascalCase", "PascalCase"},
    {NameCase::snakeCase, "snakeCase", "snake_case"},
    {NameCase::kebabCase, "kebabCase", "kebab-case"},
};

// Indexes by the enum's number, so the table needs one row for each NameCase value, in the order
// of the enum.
const Style& styleOf(NameCase style)
{
    return styles[int(style)];
}

// One user-perceived character with the case facts the word split needs.
struct Character {
    QString text;
    bool isWordPart = false;
    bool isUpper = false;
    bool isLower = false;
};

// Writes the first code point even when it returns false for a longer text, which characterOf
// relies on; only the empty text leaves the output untouched.
bool singleCodePoint(const QString& text, UChar32* codePoint)
{
    const int length = text.size();
    if (length == 0)
        return false;
    const char32_t c = text.at(0).isHighSurrogate() && length > 1
                           ? QChar::surrogateToUcs4(text.at(0), text.at(1))
                           : char32_t(text.at(0).unicode());
    *codePoint = UChar32(c);
    return (c > 0xFFFF ? 2 : 1) == length;
}

Character characterOf(const QString& text)
{
    Character character{text};
    UChar32 first = 0;
    const bool single = singleCodePoint(text, &first);
    // The first code point decides for the whole character, so an e followed by a combining accent
    // still counts as a letter.
    character.isWordPart = (U_GET_GC_MASK(first) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
    const QString upper = UnicodeText::uppercased(text);
    const QString lower = UnicodeText::lowercased(text);
    // The Unicode properties speak for a single code point only. A longer character is judged by
    // whether case mapping changes it: a decomposed é differs from its uppercase and equals its
    // lowercase, so it is lower. A digit changes neither way and is neither upper nor lower.
    const bool cased = (single && u_hasBinaryProperty(first, UCHAR_CASED)) || upper != text || lower != text;
    character.isUpper = (single && u_hasBinaryProperty(first, UCHAR_UPPERCASE)) || (upper == text && cased);
    character.isLower = (single && u_hasBinaryProperty(first, UCHAR_LOWERCASE)) || (lower == text && cased);
    return character;
}

struct BreakIteratorClose {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

QList<Character> charactersOf(const QString& text)
{
    QList<Character> characters;
    UErrorCode status = U_ZERO_ERROR;
    // The iterator works on the text's own UTF-16 buffer, so the text must stay alive and
    // unchanged until the loop ends. Its boundaries are UTF-16 offsets, which mid can use
    // directly.
    std::unique_ptr<UBreakIterator, BreakIteratorClose> iterator(ubrk_open(
        UBRK_CHARACTER, "", reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &status));
    if (U_FAILURE(status))
        return characters;
    int32_t start = ubrk_first(iterator.get());
    for (int32_t end = ubrk_next(iterator.get()); end != UBRK_DONE; end = ubrk_next(iterator.get())) {
        characters.append(characterOf(text.mid(start, end - start)));
        start = end;
    }
    return characters;
}

QString capitalised(const QString& word)
{
    return UnicodeText::titlecased(word);
}

QString joined(const QStringList& words, NameCase style)
{
    // Only camelCase treats the first word differently: "my", "file", "name" become myFileName
    // there, MyFileName in pascalCase, my_file_name in snakeCase.
    QStringList parts;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words.at(i);
        switch (style) {
        case NameCase::camelCase:
            parts.append(i == 0 ? UnicodeText::lowercased(word) : capitalised(word));
            break;
        case NameCase::pascalCase:
            parts.append(capitalised(word));
            break;
        default:
            parts.append(UnicodeText::lowercased(word));
        }
    }
    const QString separator = style == NameCase::snakeCase   ? QStringLiteral("_")
                              : style == NameCase::kebabCase ? QStringLiteral("-")
                                                             : QString();
    return parts.join(separator);
}

QString sentenceCased(const QString& text)
{
    // Everything is lowered first, then the first letter is raised, wherever it stands: "01 HELLO
    // World" becomes "01 Hello world". Without a letter the lowered text is the result.
    QString lower = UnicodeText::lowercased(text);
    for (qsizetype i = 0; i < lower.size();) {
        const char32_t c = lower.at(i).isHighSurrogate() && i + 1 < lower.size()
                               ? QChar::surrogateToUcs4(lower.at(i), lower.at(i + 1))
                               : char32_t(lower.at(i).unicode());
        // A code point above 0xFFFF takes two UTF-16 units; stepping by one would cut a surrogate
        // pair in half.
        const qsizetype width = c > 0xFFFF ? 2 : 1;
        if (U_GET_GC_MASK(UChar32(c)) & U_GC_L_MASK)
            return lower.left(i) + UnicodeText::uppercased(lower.mid(i, width)) + lower.mid(i + width);
        i += width;
    }
    return lower;
}

} // namespace

const QList<NameCase>& all()
{
    static const QList<NameCase> cases = [] {
        QList<NameCase> list;
        for (const Style& style : styles)
            list.append(style.style);
        return list;
    }();
    return cases;
}

QString rawValue(NameCase style)
{
    return QString::fromLatin1(styleOf(style).raw);
}

QString title(NameCase style)
{
    return QString::fromLatin1(styleOf(style).title);
}

std::optional<NameCase> fromRawValue(const QString& raw)
{
    for (const Style& style : styles)
        if (raw == QLatin1String(style.raw))
            return style.style;
    return std::nullopt;
}

QStringList words(const QString& text)
{
    QString stripped = text;
    // Removing both apostrophe forms before the split keeps "don't" one word, "dont", instead of
    // "don" and "t".
    stripped.remove(QChar(u'\'')).remove(QChar(u'\u2019'));
    const QList<Character> characters = charactersOf(stripped);
    QStringList result;
    QString current;
    const Character* previous = nullptr;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const Character& c = characters.at(i);
        if (!c.isWordPart) {
            if (!current.isEmpty())
                result.append(current);
            current.clear();
            previous = nullptr;
            continue;
        }
        if (!current.isEmpty() && previous && c.isUpper) {
            const Character* next = i + 1 < characters.size() ? &characters.at(i + 1) : nullptr;
            // In "XMLHttpRequest" the H follows an upper L and precedes a lower t, so "XML" ends
            // there; the R follows a lower p, so "Http" ends. The M and L are followed by capitals
            // and stay in the run. After a digit neither test holds, so "photo2Go" is one word.
            if (previous->isLower || (previous->isUpper && next && next->isLower)) {
                result.append(current);
                current.clear();
            }
        }
        current += c.text;
        previous = &c;
    }
    if (!current.isEmpty())
        result.append(current);
    return result;
}

QString apply(NameCase style, const QString& text)
{
    switch (style) {
    case NameCase::lowercase:
        return UnicodeText::lowercased(text);
    case NameCase::uppercase:
        return UnicodeText::uppercased(text);
    case NameCase::titleCase:
        return UnicodeText::titlecased(text);
    case NameCase::sentenceCase:
        return sentenceCased(text);
    default:
        break;
    }
    const QStringList parts = words(text);
    // A text without letters or numbers, such as "---", has no words and is returned as it is;
    // joining would give an empty name.
    return parts.isEmpty() ? text : joined(parts, style);
}

} // namespace Pallesk::NameCases
