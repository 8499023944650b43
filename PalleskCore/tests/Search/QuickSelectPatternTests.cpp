/*
 * Checks how a typed quick-select pattern is parsed, how the parsed pattern matches file items,
 * and how recent patterns are stored. Commas split the text into alternatives, and the words of
 * one alternative become its conditions; a word that can't be read goes to the problems and takes
 * its whole alternative with it. The helpers build the expected conditions and the items in
 * memory, and tables of rows feed them to the parser and the matcher. The moment and the time zone
 * are passed into each match, so results don't depend on the machine's clock. Only the recent
 * patterns touch the disk, in a temporary folder.
 */
#include "QuickSelectPattern.h"

#include "Defaults.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

using Pattern = QuickSelectPattern;
using Condition = QuickSelectPattern::Condition;
using Type = QuickSelectPattern::Condition::Type;
using DateCriterion = QuickSelectPattern::DateCriterion;
using Kind = FileSearchQuery::Kind;
// The maximum of a size condition whose text gives only a lower bound: "size:10" is expected as
// size(10, top).
constexpr qint64 top = QuickSelectPattern::openUpperEnd;

// The expected texts are spelled in lower case, because parsing folds what was typed: "Report.PDF"
// becomes "report.pdf".
Condition name(Type type, const char* text)
{
    return Condition::name(type, QString::fromUtf8(text));
}
// Covers only kinds decided by content type. The "kind:files" row uses another criterion type and
// so builds its condition by hand.
Condition kind(Kind value)
{
    return Condition::ofKind({QuickSelectPattern::KindCriterion::Type::contentType, value});
}
// Both bounds are inclusive, so strict comparisons shift by one byte: "size:<10" is 0 to 9, and
// "size:>10MB" starts at 10'000'001.
Condition size(qint64 minimum, qint64 maximum)
{
    return Condition::ofSize(minimum, maximum);
}
// The day stays a year, month and day, not an instant, since its start and end depend on the zone
// given at matching. The time span is only filled with anyTime here.
Condition day(DateCriterion::Type type, int year, int month, int dayOfMonth)
{
    return Condition::modified({type, FileSearchQuery::ModifiedWithin::anyTime, {year, month, dayOfMonth}});
}

// Size and date left out stay nullopt, which stands for unknown rather than zero. The tests below
// expect "size:>10MB" and "date:today" to refuse such items.
FileItem file(const QString& fileName, std::optional<qint64> bytes = std::nullopt,
              std::optional<QDateTime> modified = std::nullopt)
{
    FileItem item;
    item.name = fileName;
    item.path = QStringLiteral("/f/") + fileName;
    item.sizeInBytes = bytes;
    item.modifiedAt = modified;
    return item;
}

// The outer list holds the alternatives, the inner ones the conditions of each. The problems keep
// the rejected words as typed, including their case, as in "Size:x".
struct ParseRow {
    QString text;
    QList<QList<Condition>> alternatives;
    QStringList problems;
};

} // namespace

// Name words of one alternative join into a single condition that comes first, even around another
// word: "foo kind:image bar" gives "foo bar", then the kind. A bad word drops the rest of its
// alternative but not the others: "kind:foo bar" leaves nothing, while "kind:foo, x" keeps "x".
TEST(QuickSelectPatternTest, Parsing)
{
    // Units are decimal, so 1.5mb is 1'500'000 bytes, and "size:<0" is held at 0 to 0. 99999999tb
    // is about 10^20 bytes, more than a qint64 can hold, and becomes a problem. The comma
    // separates even inside a number: "size:>1,5mb" is a minimum of 2 bytes or a name containing
    // "5mb".
    const QList<ParseRow> rows{
        {"", {}, {}},
        {",;", {}, {}},
        {"   ", {}, {}},
        {"*.jpg, kind:image size:>10MB",
         {{name(Type::wildcard, "*.jpg")}, {kind(Kind::image), size(10'000'001, top)}},
         {}},
        {"Report.PDF", {{name(Type::contains, "report.pdf")}}, {}},
        {".PDF", {{name(Type::suffix, ".pdf")}}, {}},
        {".", {{name(Type::contains, ".")}}, {}},
        {"a  b", {{name(Type::contains, "a b")}}, {}},
        {"foo kind:image bar", {{name(Type::contains, "foo bar"), kind(Kind::image)}}, {}},
        {"KIND:Photos", {{kind(Kind::image)}}, {}},
        {"kind:files", {{Condition::ofKind({QuickSelectPattern::KindCriterion::Type::file, Kind::any})}}, {}},
        {"foo:bar", {{name(Type::contains, "foo:bar")}}, {}},
        {"kind:", {}, {"kind:"}},
        {"kind:any", {}, {"kind:any"}},
        {"kind:foo bar", {}, {"kind:foo"}},
        {"kind:foo, x", {{name(Type::contains, "x")}}, {"kind:foo"}},
        {"tag:Red", {{name(Type::tag, "red")}}, {}},
        {"tag:", {}, {"tag:"}},
        {"size:10", {{size(10, top)}}, {}},
        {"size:>=1kb", {{size(1000, top)}}, {}},
        {"size:<=2KB", {{size(0, 2000)}}, {}},
        {"size:<1", {{size(0, 0)}}, {}},
        {"size:<0", {{size(0, 0)}}, {}},
        {"size:<10", {{size(0, 9)}}, {}},
        {"size:1.5mb", {{size(1'500'000, top)}}, {}},
        {"size:1e3", {{size(1000, top)}}, {}},
        {"size:mb", {}, {"size:mb"}},
        {"size:>", {}, {"size:>"}},
        {"size:-5", {}, {"size:-5"}},
        {"size:nan", {}, {"size:nan"}},
        {"size:inf", {}, {"size:inf"}},
        {"size:99999999tb", {}, {"size:99999999tb"}},
        {"size:> 10MB", {}, {"size:>"}},
        {"size:>1,5mb", {{size(2, top)}, {name(Type::contains, "5mb")}}, {}},
        {"date:today",
         {{Condition::modified({DateCriterion::Type::since, FileSearchQuery::ModifiedWithin::today, {}})}},
         {}},
        {"date:Yesterday",
         {{Condition::modified(
             {DateCriterion::Type::yesterday, FileSearchQuery::ModifiedWithin::anyTime, {}})}},
         {}},
        {"date:>2024-01-31", {{day(DateCriterion::Type::afterDay, 2024, 1, 31)}}, {}},
        {"date:<2024-1-31", {{day(DateCriterion::Type::beforeDay, 2024, 1, 31)}}, {}},
        {"date:2024-3-7", {{day(DateCriterion::Type::onDay, 2024, 3, 7)}}, {}},
        {"date:2024-x-01-05", {{day(DateCriterion::Type::onDay, 2024, 1, 5)}}, {}},
        {"date:>=2024-01-01", {}, {"date:>=2024-01-01"}},
        {"date:2024-01", {}, {"date:2024-01"}},
        {"date:2024-13-01", {}, {"date:2024-13-01"}},
        {"date:2024-02-31", {}, {"date:2024-02-31"}},
        {"Size:x date:y", {}, {"Size:x", "date:y"}},
    };
    for (const auto& row : rows) {
        const Pattern pattern(row.text);
        // Compares the order too, both of the alternatives and of the conditions in each.
        EXPECT_EQ(pattern.alternatives, row.alternatives) << row.text.toStdString();
        EXPECT_EQ(pattern.problems, row.problems) << row.text.toStdString();
    }
}

TEST(QuickSelectPatternTest, MatchesNamesKindsSizesAndTags)
{
    // A folder with an image's name and a size above the tested limit, so "size:>10MB" can refuse
    // it only for being a folder, not for a missing or small size.
    FileItem folder = file(QStringLiteral("Photos.jpg"), 50'000'000);
    folder.isDirectory = true;
    // A package is a directory that counts as a file for "kind:file", yet a size condition refuses
    // it like a folder.
    FileItem package = file(QStringLiteral("Tool.app"), 50'000'000);
    package.isDirectory = true;
    package.isPackage = true;
    FileItem tagged = file(QStringLiteral("notes.txt"), 10);
    // Upper case on purpose: "tag:Red" has to find it whatever the case on either side.
    tagged.tags = {FileTag{QStringLiteral("RED")}};
    const QDateTime now(QDate(2024, 5, 1), QTime(12, 0), QTimeZone::utc());

    // An empty pattern selects nothing, while "*" selects by name alone. A question mark stands
    // for exactly one character, so "a?c" refuses both "ac" and "abbc". In "kind:foo, a" the
    // unreadable alternative doesn't keep the second one from matching.
    const struct {
        QString pattern;
        FileItem item;
        bool matches;
    } rows[] = {
        {"*", file("anything"), true},
        {"a?c", file("abc"), true},
        {"a?c", file("ac"), false},
        {"a?c", file("abbc"), false},
        {"*.tar.gz", file("x.tar.gz"), true},
        {"*a", file("*ba"), false},
        {"*.JPG", file(QString::fromUtf8("Été.jpg")), true},
        {"ete", file(QString::fromUtf8("Été.jpg")), true},
        {".jpg", file("a.jpg"), true},
        {".jpg", file("a.jpeg"), false},
        {"kind:image", file("a.PNG"), true},
        {"kind:image", file("a.txt"), false},
        {"kind:folder", folder, true},
        {"kind:file", folder, false},
        {"kind:file", package, true},
        {"size:>10MB", file("big.bin", 10'000'001), true},
        {"size:>10MB", file("edge.bin", 10'000'000), false},
        {"size:>10MB", file("unknown.bin"), false},
        {"size:>10MB", folder, false},
        {"size:>10MB", package, false},
        {"size:<1", file("empty", 0), true},
        {"tag:Red", tagged, true},
        {"tag:blue", tagged, false},
        {"", file("a"), false},
        {"kind:foo, a", file("a"), true},
        {"x, kind:text size:<100", tagged, true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Pattern(row.pattern).matches(row.item, now, QTimeZone::utc()), row.matches)
            << row.pattern.toStdString() << " on " << row.item.name.toStdString();
}

// Spans are counted in whole days of the given zone, not back from the current time of day, so
// each boundary is tested at midnight and one minute before.
TEST(QuickSelectPatternTest, DatesCountFromTheStartOfTodayInTheZone)
{
    // Wednesday 1 May 2024, 12:00 in a zone two hours east of UTC.
    const QTimeZone zone(2 * 3600);
    const QDateTime now(QDate(2024, 5, 1), QTime(12, 0), zone);
    // Without a time this is midnight, the first instant of the day in the zone.
    auto at = [&](int year, int month, int dayOfMonth, int hour = 0, int minute = 0) {
        return QDateTime(QDate(year, month, dayOfMonth), QTime(hour, minute), zone);
    };
    // Today counts as one of the days: "date:week" starts six days before 1 May, on 25 April, and
    // "date:month" 29 days before, on 2 April. "date:year" reaches back to 1 May 2023. Yesterday
    // ends where today starts, and "date:>2024-01-31" begins only with the midnight of 1 February.
    const struct {
        QString pattern;
        QDateTime modified;
        bool matches;
    } rows[] = {
        {"date:today", at(2024, 5, 1, 0, 0), true},
        {"date:today", at(2024, 4, 30, 23, 59), false},
        {"date:yesterday", at(2024, 4, 30, 0, 0), true},
        {"date:yesterday", at(2024, 5, 1, 0, 0), false},
        {"date:week", at(2024, 4, 25, 0, 0), true}, // the Thursday before
        {"date:week", at(2024, 4, 24, 23, 59), false},
        {"date:month", at(2024, 4, 2), true},
        {"date:month", at(2024, 4, 1, 23, 59), false},
        {"date:year", at(2023, 5, 1), true},
        {"date:year", at(2023, 4, 30, 23, 59), false},
        {"date:>2024-01-31", at(2024, 2, 1), true},
        {"date:>2024-01-31", at(2024, 1, 31, 23, 59), false},
        {"date:<2024-01-31", at(2024, 1, 30, 23, 59), true},
        {"date:<2024-01-31", at(2024, 1, 31), false},
        {"date:2024-01-31", at(2024, 1, 31), true},
        {"date:2024-01-31", at(2024, 1, 31, 23, 59), true},
        {"date:2024-01-31", at(2024, 2, 1), false},
        // 22:30 UTC on 30 January is already 31 January in the zone.
        {"date:2024-01-31", QDateTime(QDate(2024, 1, 30), QTime(22, 30), QTimeZone::utc()), true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Pattern(row.pattern).matches(file("a", 1, row.modified), now, zone), row.matches)
            << row.pattern.toStdString() << " at " << row.modified.toString(Qt::ISODate).toStdString();
    // An item without a modification date isn't taken as modified today.
    EXPECT_FALSE(Pattern(QStringLiteral("date:today")).matches(file("a"), now, zone));
}

// The list runs from the newest to the oldest, without repeats, and holds ten patterns at most.
TEST(QuickSelectPatternTest, RecentPatterns)
{
    Testing::TemporaryFolder folder;
    Defaults defaults(QStringLiteral("test"), folder.path());
    EXPECT_TRUE(Pattern::recentPatterns(defaults).isEmpty());
    // A value of the wrong type under the key reads as an empty list, not as a failure.
    defaults.setString(Pattern::recentPatternsKey, QStringLiteral("not a list"));
    EXPECT_TRUE(Pattern::recentPatterns(defaults).isEmpty());

    // Spaces and tabs around a pattern are trimmed before it is stored, and the blank one after it
    // isn't recorded at all.
    Pattern::recordRecentPattern(QStringLiteral("  *.jpg \t"), defaults);
    Pattern::recordRecentPattern(QStringLiteral(" \t "), defaults);
    // Differs from the first only in case and is kept as an entry of its own.
    Pattern::recordRecentPattern(QStringLiteral("*.JPG"), defaults);
    EXPECT_EQ(Pattern::recentPatterns(defaults), (QStringList{"*.JPG", "*.jpg"}));
    // A pattern already in the list moves to the front instead of appearing twice.
    Pattern::recordRecentPattern(QStringLiteral("*.jpg"), defaults);
    EXPECT_EQ(Pattern::recentPatterns(defaults), (QStringList{"*.jpg", "*.JPG"}));
    // Two patterns and nine more make eleven, one too many: "*.JPG", by now the oldest, falls out
    // and "*.jpg" becomes the last.
    for (int index = 0; index < 9; ++index)
        Pattern::recordRecentPattern(QString::number(index), defaults);
    const QStringList patterns = Pattern::recentPatterns(defaults);
    EXPECT_EQ(patterns.size(), 10);
    EXPECT_EQ(patterns.first(), QStringLiteral("8"));
    EXPECT_EQ(patterns.last(), QStringLiteral("*.jpg"));
}
