/*
 * Checks how QuotedNames::list joins quoted names, from no name at all to four names under a limit
 * of 2, where the two left over become "2 more".
 */
#include "QuotedNames.h"

#include <gtest/gtest.h>

using namespace Pallesk;

TEST(QuotedNames, ListsJoinTheLastWithAndAndStopAtTheLimit)
{
    const struct {
        QStringList names;
        qsizetype limit;
        const char* text;
    } cases[] = {
        {{}, 10, ""},
        {{"a"}, 10, "“a”"},
        {{"a", "b"}, 10, "“a” and “b”"},
        {{"a", "b", "c"}, 10, "“a”, “b” and “c”"},
        {{"a", "b", "c", "d"}, 2, "“a”, “b” and 2 more"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(QuotedNames::list(test.names, test.limit), QString::fromUtf8(test.text));
}
