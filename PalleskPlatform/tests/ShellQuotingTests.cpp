/*
 * Quotes words for a POSIX shell and proves it with a real one: the text forms go through /bin/sh
 * and printf and must come back unchanged, while the byte form is compared with literal expected
 * text.
 */
#include "ShellQuoting.h"

#include "ProcessRunner.h"

#include <gtest/gtest.h>

using namespace Pallesk;

TEST(ShellQuotingTest, QuotesEveryWordSoShReadsItBack)
{
    EXPECT_EQ(shellQuoted(""), "''");
    // Nothing can be escaped inside single quotes, so the word is closed, \' is added outside, and
    // a new quoted part opens: it's becomes 'it'\''s'.
    EXPECT_EQ(shellQuoted("it's"), "'it'\\''s'");
    const QStringList awkward{"",     "plain",       "a b",         "it's", "''", "$(touch x)", "`id`",
                              "a\"b", "line\nbreak", "back\\slash", "*",    "-e", "ünï"};
    for (const auto& value : awkward) {
        const auto printed =
            ProcessRunner::run("/bin/sh", {"-c", "printf '%s' " + shellQuoted(value).toUtf8()}).output;
        EXPECT_EQ(QString::fromUtf8(printed), value) << value.toStdString();
    }
    EXPECT_EQ(shellCommandLine({"ssh", "--", "it's here"}), "'ssh' '--' 'it'\\''s here'");
}

TEST(ShellQuotingTest, QuotesBytesAsOneSingleQuotedWord)
{
    const struct {
        QByteArray value;
        QByteArray quoted;
    } cases[] = {
        {"", "''"},
        {"plain", "'plain'"},
        {"it's", "'it'\\''s'"},
        {"''", "''\\'''\\'''"},
        {"$HOME `x` \"y\" \\z *", "'$HOME `x` \"y\" \\z *'"},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(shellQuotedBytes(testCase.value), testCase.quoted) << testCase.value.constData();
}
