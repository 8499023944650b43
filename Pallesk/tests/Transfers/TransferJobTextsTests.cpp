#include "TransferJobTexts.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Pallesk;

TEST(TransferJobTexts, SpeedsAreWholeBytesThroughTheByteCountText)
{
    const struct {
        double speed;
        const char* text;
    } cases[] = {
        {0.0, "Zero KB/s"},        {1.9, "1 byte/s"}, // truncated, not rounded
        {999.99, "999 bytes/s"},                      // still below a kilobyte
        {1'500'000.7, "1.5 MB/s"}, {std::numeric_limits<double>::quiet_NaN(), "Zero KB/s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatBytesPerSecond(c.speed), QString::fromUtf8(c.text)) << c.speed;
    EXPECT_TRUE(formatBytesPerSecond(1e30).endsWith(QStringLiteral("/s")));
}
