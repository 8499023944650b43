#include "ShellInput.h"

#include "LocalPath.h"
#include "ShellQuoting.h"

namespace Pallesk::ShellInput {

bool holdsControlCharacter(const QString& path)
{
    // Undecodable bytes of local names are held as U+DC80 + (byte - 0x80); bytes 0x80-0x9F are C1 controls.
    constexpr char16_t escapedC1First = 0xDC80;
    constexpr char16_t escapedC1Last = 0xDC9F;
    for (const QChar character : path) {
        const char16_t unit = character.unicode();
        if (unit < 0x20 || unit == 0x7F || (unit >= 0x80 && unit <= 0x9F))
            return true;
        if (unit >= escapedC1First && unit <= escapedC1Last)
            return true;
    }
    return false;
}

namespace {

// The bytes as a $'…' word, every byte outside printable ASCII written as an octal escape. A line editor
// decodes typed bytes in the terminal's character set and drops or merges a byte that does not decode,
// so a name that is not UTF-8 is typed as plain ASCII that the shell turns back into the same bytes.
QByteArray escapedWord(const QByteArray& bytes)
{
    QByteArray word("$'");
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (byte == '\'' || byte == '\\')
            word.append('\\').append(byte);
        else if (value >= 0x20 && value < 0x7F)
            word.append(byte);
        else
            word.append('\\').append(QByteArray::number(value, 8).rightJustified(3, '0'));
    }
    return word.append('\'');
}

} // namespace

std::optional<QByteArray> directoryChange(const QString& path)
{
    if (holdsControlCharacter(path))
        return std::nullopt;
    const QByteArray bytes = LocalPath::toBytes(path);
    QByteArray input("\x05\x15 cd -- ");
    input.append(LocalPath::hasEscapedBytes(path) ? escapedWord(bytes) : shellQuotedBytes(bytes));
    input.append('\r');
    return input;
}

} // namespace Pallesk::ShellInput
