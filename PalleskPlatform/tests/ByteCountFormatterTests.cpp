/*
 * Checks the formatter's text around changes of unit, rounding and wording, from zero to
 * terabytes.
 */
#include "ByteCountFormatter.h"

#include <gtest/gtest.h>

using namespace Pallesk;

TEST(ByteCountFormatter, FormatsDecimalUnitsLikeTheDesktop)
{
    // The pair 999,499 and 999,500 shows that rounding counts in the choice of unit: 999.5 KB
    // would round to 1000 KB, so it reads 1 MB.
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {0, "Zero KB"},
        {1, "1 byte"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {1500, "2 KB"},
        {65536, "66 KB"},
        {999'499, "999 KB"},
        {999'500, "1 MB"},
        {1'048'576, "1 MB"},
        {1'500'000, "1.5 MB"},
        {100'000'000, "100 MB"},
        {1'000'000'000, "1 GB"},
        {5'368'709'120, "5.37 GB"},
        {2'000'000'000'000, "2 TB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ByteCountFormatter::string(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}
