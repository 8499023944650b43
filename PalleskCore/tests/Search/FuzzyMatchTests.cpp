/*
 * Checks which characters of a title a fuzzy query matches and how the match is scored. A table of
 * rows drives one loop, in which a row either expects no match or names the exact offsets and, in
 * most rows, the score. Offsets count whole visible characters of the title, so an emoji sequence
 * or a letter with its accent takes up one position.
 */
#include "FuzzyMatch.h"

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

struct Row {
    const char* name;
    QString query;
    QString candidate;
    // No value means the score is not compared, though a match is still required.
    std::optional<qint64> score;
    // An empty list means that no match is expected at all.
    QList<qint64> offsets;
};

} // namespace

TEST(FuzzyMatchTest, ScoresAndOffsets)
{
    // The expected scores add up points per matched character, multiply by 100 and subtract the
    // title length. A plain letter earns 1, the start of the title 13, a later word start or camel
    // hump 9, and continuing a run adds 6. So doc in Documents gives (13 + 7 + 7) * 100 - 9 =
    // 2691, and dl in DownLoads (13 + 9) * 100 - 9 = 2191.
    const QList<Row> rows{
        {"a run from the start", "doc", "Documents", 2691, {0, 1, 2}},
        {"a jump to a plain letter", "dl", "Downloads", 1391, {0, 4}},
        {"a camel hump", "dl", "DownLoads", 2191, {0, 4}},
        {"case and accents are ignored, offsets on the title",
         "resume",
         QString::fromUtf8("RÉSUMÉ"),
         std::nullopt,
         {0, 1, 2, 3, 4, 5}},
        {"inner and outer spaces are dropped", " d  o c ", "Documents", 2691, {0, 1, 2}},
        {"after a space a word starts", "b", "a b", 900 - 3, {2}},
        {"after a hyphen", "b", "a-b", 900 - 3, {2}},
        {"after an underscore", "b", "a_b", 900 - 3, {2}},
        {"after a dot", "b", "a.b", 900 - 3, {2}},
        {"after a slash", "b", "a/b", 900 - 3, {2}},
        {"after a digit no word starts", "b", "1b", 100 - 2, {1}},
        {"after a letter no word starts", "b", "ab", 100 - 2, {1}},
        // The c of «abxbc» continues the run from the b at 3 (14 + 6) or jumps from the b at 1 (20): equal
        // values, and the run wins.
        {"a run beats a jump of equal value", "abc", "abxbc", 2100 - 5, {0, 3, 4}},
        {"a jump comes from the earliest equal position", "ab", "xaxa-b", 1000 - 6, {1, 5}},
        // Two equal alignments: the one that ends first is reported.
        {"ties go to the earliest end", "a", "xaxa", 100 - 4, {1}},
        {"the shorter title scores higher", "a", "xa", 100 - 2, {1}},
        {"an emoji sequence is one character",
         "b",
         QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"
                           "b"),
         900 - 2,
         {1}},
        {"a combining mark is part of its letter",
         "eb",
         QString::fromUtf8("e\xCC\x81"
                           "b"),
         100 * (13 + 1 + 6) - 2,
         {0, 1}},
        {"a ligature folds to its first letter", "f", QString::fromUtf8("\xEF\xAC\x81le"), 1300 - 3, {0}},
        {"so the second letter is gone", "fi", QString::fromUtf8("\xEF\xAC\x81le"), std::nullopt, {}},
        {"empty query", "", "Documents", std::nullopt, {}},
        {"spaces and tabs only", " \t ", "Documents", std::nullopt, {}},
        {"out of order", "cod", "Documents", std::nullopt, {}},
        {"a title shorter than the query", "docs", "doc", std::nullopt, {}},
        {"an empty title", "d", "", std::nullopt, {}},
    };
    for (const auto& row : rows) {
        const auto match = FuzzyMatch::match(row.query, row.candidate);
        if (row.offsets.isEmpty()) {
            EXPECT_FALSE(match.has_value()) << row.name;
            continue;
        }
        // Must be fatal, since the lines below dereference the match.
        ASSERT_TRUE(match.has_value()) << row.name;
        if (row.score) {
            EXPECT_EQ(match->score, *row.score) << row.name;
        }
        EXPECT_EQ(match->matchedOffsets, row.offsets) << row.name;
    }
}

TEST(FuzzyMatchTest, FoldingKeepsOneFoldedCharacterPerCharacter)
{
    // One folded entry per character keeps indexes in the folded list equal to offsets in the
    // title, which is why the ligature gives f and not fi. The literal is split before the e
    // because a hex escape takes in every hex digit that follows it.
    EXPECT_EQ(FuzzyMatch::foldedCharacters(QString::fromUtf8("Ä\xEF\xAC\x81"
                                                             "e\xCC\x81")),
              (QStringList{"a", "f", "e"}));
    // Composed and decomposed forms compare equal.
    EXPECT_TRUE(FuzzyMatch::match(QString::fromUtf8("\xC3\xA9"), QString::fromUtf8("e\xCC\x81")).has_value());
}
