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

std::optional<QByteArray> directoryChange(const QString& path)
{
    if (holdsControlCharacter(path))
        return std::nullopt;
    QByteArray input("\x05\x15 cd -- ");
    input.append(shellQuotedBytes(LocalPath::toBytes(path)));
    input.append('\r');
    return input;
}

} // namespace Pallesk::ShellInput
