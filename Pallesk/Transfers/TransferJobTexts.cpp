#include "TransferJobTexts.h"

#include "ByteCountFormatter.h"

#include <cmath>
#include <limits>

namespace Pallesk {

QString formatBytesPerSecond(double bytesPerSecond)
{
    // Converting a value outside the 64-bit range (or not a number) is undefined, so those are clamped first.
    constexpr auto largest = double(std::numeric_limits<qint64>::max());
    qint64 whole = 0;
    if (std::isnan(bytesPerSecond))
        whole = 0;
    else if (bytesPerSecond >= largest)
        whole = std::numeric_limits<qint64>::max();
    else if (bytesPerSecond <= -largest)
        whole = std::numeric_limits<qint64>::min();
    else
        whole = qint64(std::trunc(bytesPerSecond));
    return ByteCountFormatter::string(whole) + QStringLiteral("/s");
}

} // namespace Pallesk
