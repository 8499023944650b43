/*
 * Converts paths between the file system's bytes and QString without loss, and derives the texts
 * shown to people. fromBytes() turns each undecodable byte into a lone low surrogate, and
 * toBytes() turns it back. The functions that scan a string for such escapes step over real
 * surrogate pairs first, because a pair's low half can have the same value as an escape. The
 * display texts are one-way: once an escape has become U+FFFD, its byte is lost, so open files
 * with the original path.
 */
#include "LocalPath.h"

#include <QDir>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace Pallesk::LocalPath {

namespace {
// The whole byte is added to this base, so byte 0xE9 becomes 0xDCE9. Escapes start at 0xDC80
// because a byte below 0x80 always decodes.
constexpr char16_t escapeBase = 0xDC00;
constexpr char16_t replacement = 0xFFFD;

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Length of the valid UTF-8 sequence starting at bytes[i], or 0 when it is not one (overlong forms, encoded
// surrogates and code points past U+10FFFF are not valid).
int validSequenceLength(const QByteArray& bytes, qsizetype i, char32_t* codePoint)
{
    const auto size = bytes.size();
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    int length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input is invalid, and this test also keeps the loop
    // below within the array.
    if (i + length > size)
        return 0;
    for (int k = 1; k < length; ++k) {
        if (!isContinuation(at(i + k)))
            return 0;
        value = (value << 6) | (at(i + k) & 0x3F);
    }
    // E0 80 AF gives 0x2F, below the minimum 0x800, so it is refused as overlong. ED B3 A9 would
    // give U+DCE9, the escape for byte 0xE9; accepting it would make two different names decode to
    // the same text.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *codePoint = value;
    return length;
}

// Does not check for surrogates: toBytes() must deal with lone ones before it passes a unit on.
void appendUtf8(QByteArray& out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out.append(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.append(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.append(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.append(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.append(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.append(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.append(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.append(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

bool isEscape(char16_t unit)
{
    return unit >= 0xDC80 && unit <= 0xDCFF;
}
} // namespace

QString fromBytes(const QByteArray& bytes)
{
    // Most names are ASCII, which reads the same in every one of the forms.
    if (std::all_of(bytes.cbegin(), bytes.cend(), [](char byte) { return (byte & 0x80) == 0; }))
        return QString::fromLatin1(bytes);
    QString text;
    text.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        char32_t codePoint = 0;
        const int length = validSequenceLength(bytes, i, &codePoint);
        // Only one byte is consumed, so decoding resumes at the very next one: E9 41 becomes
        // U+DCE9 followed by "A".
        if (length == 0) {
            text.append(QChar(static_cast<char16_t>(escapeBase + static_cast<unsigned char>(bytes[i]))));
            ++i;
            continue;
        }
        if (codePoint < 0x10000) {
            text.append(QChar(static_cast<char16_t>(codePoint)));
        } else {
            text.append(QChar(QChar::highSurrogate(codePoint)));
            text.append(QChar(QChar::lowSurrogate(codePoint)));
        }
        i += length;
    }
    return text;
}

QByteArray toBytes(const QString& path)
{
    QByteArray out;
    out.reserve(path.size());
    const auto size = path.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = path[i].unicode();
        // Must come before the escape test. U+1F480 is stored as D83D DC80, and its second half
        // taken alone would be written as the raw byte 0x80.
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(path[i + 1].unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(unit, path[i + 1].unicode()));
            ++i;
        } else if (isEscape(unit)) {
            out.append(static_cast<char>(unit - escapeBase));
        } else if (QChar::isSurrogate(unit)) {
            // A lone surrogate outside the escape range does not come from fromBytes() and stands
            // for no byte, so it is written as U+FFFD.
            appendUtf8(out, replacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

QString displayText(const QString& path)
{
    QString shown = path;
    // Each replacement is one unit for one unit, so the length and the positions in the text stay
    // the same.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const char16_t unit = shown[i].unicode();
        const bool pairStart = QChar::isHighSurrogate(unit) && i + 1 < shown.size() &&
                               QChar::isLowSurrogate(shown[i + 1].unicode());
        if (pairStart) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(unit))
            shown[i] = QChar(replacement);
    }
    return shown;
}

QString visibleText(const QString& path)
{
    const QString shown = displayText(path);
    QString visible;
    visible.reserve(shown.size());
    // Testing single units is enough: every character replaced here lies below the surrogate
    // range, so both halves of a pair pass through unchanged. The result can be longer than the
    // path, since one bidirectional control becomes eight characters.
    for (const QChar character : shown) {
        const char16_t unit = character.unicode();
        const bool isBidiControl = unit == 0x061C || unit == 0x200E || unit == 0x200F ||
                                   (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069);
        if (unit < 0x20)
            visible.append(QChar(char16_t(0x2400 + unit))); // the Control Pictures block
        else if (unit == 0x7F)
            visible.append(QChar(char16_t(0x2421)));
        else if (unit >= 0x80 && unit <= 0x9F)
            visible.append(QChar(char16_t(replacement)));
        else if (isBidiControl)
            visible.append(
                QStringLiteral("\u27E8U+%1\u27E9").arg(int(unit), 4, 16, QLatin1Char('0')).toUpper());
        else
            visible.append(character);
    }
    return visible;
}

QString homeAbbreviated(const QString& path, const QString& home)
{
    if (path == home)
        return QStringLiteral("~");
    // The added slash keeps a sibling such as "/home/ab" from matching the home "/home/a". The cut
    // is made at home's own length, so the slash stays in the result: "/home/a/x" becomes "~/x".
    if (home != u'/' && path.startsWith(home + u'/'))
        return QStringLiteral("~") + path.mid(home.size());
    return path;
}

QString homeAbbreviated(const QString& path)
{
    return homeAbbreviated(path, QDir::homePath());
}

bool hasEscapedBytes(const QString& path)
{
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < path.size() &&
            QChar::isLowSurrogate(path[i + 1].unicode())) {
            // Skips the low half, so that a valid character such as U+1F480 is not reported as an
            // escaped byte.
            ++i;
            continue;
        }
        if (isEscape(unit))
            return true;
    }
    return false;
}

std::optional<QString> resolved(const QString& path)
{
    // Given a null buffer, realpath allocates the result with malloc, hence free as the deleter.
    // Encoding with toBytes() lets names with escaped bytes reach the file system as their
    // original bytes.
    const std::unique_ptr<char, decltype(&std::free)> result(::realpath(toBytes(path).constData(), nullptr),
                                                             &std::free);
    if (!result)
        return std::nullopt;
    return fromBytes(QByteArray(result.get()));
}

} // namespace Pallesk::LocalPath
