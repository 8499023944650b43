/*
 * Tests a file search query in its two forms: the Spotlight query string it builds and the direct
 * test of a file item or its resource values. Both forms take their date limit relative to a given
 * moment, so a fixed Wednesday stands in for the current time and keeps the results repeatable.
 * Further tests cover the options that are saved between searches and the raw values of the filter
 * choices.
 */
#include "FileSearchQuery.h"

#include "Defaults.h"
#include "TemporaryFolder.h"

#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Pallesk;
using Query = FileSearchQuery;

namespace {

// The offset is given in seconds. A zone other than UTC makes a mix-up of local and UTC midnight
// visible.
const QTimeZone oneHourEast(3600);
// Wednesday 6 March 2024, 15:30 in a zone one hour east of UTC.
const QDateTime wednesday(QDate(2024, 3, 6), QTime(15, 30), oneHourEast);

// The defaults describe a 10-byte file modified at the reference time, so a case spells out just
// the property it is about.
FileItem file(const QString& name, std::optional<qint64> size = 10, std::optional<QDateTime> modified = wednesday)
{
    FileItem item;
    item.path = QStringLiteral("/f/") + name;
    item.name = name;
    item.sizeInBytes = size;
    item.modifiedAt = modified;
    return item;
}

FileItem folder(const QString& name)
{
    // A folder carries no size, but it keeps the default modification date.
    FileItem item = file(name, std::nullopt);
    item.isDirectory = true;
    return item;
}

} // namespace

TEST(FileSearchQuery, EmptinessIgnoresScopeAndContents)
{
    Query query;
    EXPECT_TRUE(query.isEmpty());
    // Whitespace counts as no text. Scope and content search say where to look, not what to look
    // for, so they leave the query empty; a size filter alone is enough to fill it.
    query.text = QStringLiteral("   \n");
    query.scope = Query::Scope::thisMac;
    query.searchesContents = true;
    EXPECT_TRUE(query.isEmpty());
    query.size = Query::Size::overOneGigabyte;
    EXPECT_FALSE(query.isEmpty());
}

TEST(FileSearchQuery, EscapesQueryCharacters)
{
    // Quotes, asterisks, question marks and backslashes get a backslash in front, so that typed
    // characters are not read as the end of the string or as wildcards.
    EXPECT_EQ(Query::spotlightEscaped(QStringLiteral("a\"b*")), QStringLiteral("a\\\"b\\*"));
    EXPECT_EQ(Query::spotlightEscaped(QStringLiteral("x\\y?")), QStringLiteral("x\\\\y\\?"));
}

TEST(FileSearchQuery, BuildsTheQueryStringClauseByClause)
{
    struct Case {
        const char* name;
        Query query;
        QString expected;
    };
    Query contents;
    // The outer spaces must be trimmed: the expected clause holds *report* with no blanks.
    contents.text = QStringLiteral(" report ");
    contents.searchesContents = true;
    contents.kind = Query::Kind::pdf;
    contents.size = Query::Size::oneTo100Megabytes;
    Query huge;
    huge.size = Query::Size::overOneGigabyte;
    Query small;
    small.text = QStringLiteral("a\"b*");
    small.size = Query::Size::underOneMegabyte;
    Query today;
    today.modifiedWithin = Query::ModifiedWithin::today;
    today.kind = Query::Kind::folder;

    // Clauses are joined with && in the order text, kind, size, date, and a filter left at its
    // default adds none. The name-or-contents pair needs its parentheses because && binds tighter
    // than ||. Typed characters are escaped before the wildcards are added, so a"b* ends in an
    // escaped asterisk followed by a real one. Sizes are decimal, with 1 MB as 1000000 bytes.
    // Midnight on 6 March, one hour east, is written as 23:00 UTC on 5 March.
    const Case cases[] = {
        {"nothing", Query(), QString()},
        {"contents, kind and size", contents,
         "(kMDItemFSName == \"*report*\"cd || kMDItemTextContent == \"report*\"cdw) && "
         "kMDItemContentTypeTree == \"com.adobe.pdf\" && kMDItemFSSize >= 1000000 && kMDItemFSSize < 100000000"},
        {"over one gigabyte", huge, "kMDItemFSSize >= 1000000000"},
        {"escaped name and small size", small,
         "kMDItemFSName == \"*a\\\"b\\**\"cd && kMDItemFSSize >= 0 && kMDItemFSSize < 1000000"},
        {"only filters", today,
         "kMDItemContentTypeTree == \"public.folder\" && kMDItemFSContentChangeDate >= "
         "$time.iso(2024-03-05T23:00:00Z)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.query.spotlightPredicate(wednesday, oneHourEast), c.expected) << c.name;
}

TEST(FileSearchQuery, CutOffDatesStartAtTheBeginningOfADay)
{
    using D = Query::ModifiedWithin;
    // Without a date filter there is no cut-off at all, rather than a very old one.
    EXPECT_FALSE(FileSearchDates::cutoffDate(D::anyTime, wednesday, oneHourEast));
    // The past week counts today as one of its seven days: 6 March minus six days is 29 February
    // in the leap year 2024. Month and year step back by the calendar to the same day number.
    const std::pair<D, QDate> cases[] = {{D::today, QDate(2024, 3, 6)},
                                         {D::pastWeek, QDate(2024, 2, 29)},
                                         {D::pastMonth, QDate(2024, 2, 6)},
                                         {D::pastYear, QDate(2023, 3, 6)}};
    for (const auto& [choice, day] : cases) {
        EXPECT_EQ(FileSearchDates::cutoffDate(choice, wednesday, oneHourEast),
                  QDateTime(day, QTime(0, 0), oneHourEast))
            << FileSearchDates::rawValue(choice).toStdString();
    }
}

TEST(FileSearchQuery, ItemTestAppliesTextKindDateAndSize)
{
    // Exactly the cut-off of the past week for the reference Wednesday, used to probe both sides
    // of the limit.
    const QDateTime thursdayBefore(QDate(2024, 2, 29), QTime(0, 0), oneHourEast);
    struct Case {
        const char* name;
        Query query;
        FileItem item;
        bool matches;
    };
    // Builds a query that differs from the default in one filter, so a failing row points at that
    // filter.
    auto with = [](auto change) {
        Query query;
        change(query);
        return query;
    };
    const auto pastWeek = with([](Query& q) { q.modifiedWithin = Query::ModifiedWithin::pastWeek; });
    const auto underOne = with([](Query& q) { q.size = Query::Size::underOneMegabyte; });
    const auto oneTo100 = with([](Query& q) { q.size = Query::Size::oneTo100Megabytes; });
    const auto images = with([](Query& q) { q.kind = Query::Kind::image; });
    const auto folders = with([](Query& q) { q.kind = Query::Kind::folder; });
    const auto texts = with([](Query& q) { q.kind = Query::Kind::text; });
    const auto named = with([](Query& q) { q.text = QStringLiteral("resume"); });
    // A package is a directory too, but its kind comes from its extension, so the folder filter
    // must reject it.
    FileItem package = folder(QStringLiteral("Thing.app"));
    package.isPackage = true;

    // Missing data fails a filter that needs it: no date, no size or no extension means no match.
    // The date limit is inclusive, and so is the lower size limit, while the upper one is
    // exclusive: 1'000'000 bytes fall into the 1 to 100 MB range and 100'000'000 do not. Text
    // matching ignores accents as well as letter case, so resume finds Résumé.
    const Case cases[] = {
        {"name contains text, caseless", named, file(QStringLiteral("My Résumé.pdf")), true},
        {"name lacks text", named, file(QStringLiteral("cv.pdf")), false},
        {"modified at the start of the Thursday before", pastWeek, file("a", 1, thursdayBefore), true},
        {"modified a second before it", pastWeek, file("a", 1, thursdayBefore.addSecs(-1)), false},
        {"no date fails a date filter", pastWeek, file("a", 1, std::nullopt), false},
        {"folders never pass a size filter", underOne, folder(QStringLiteral("f")), false},
        {"packages neither", underOne, package, false},
        {"no size fails", underOne, file("a", std::nullopt), false},
        {"lower bound included", oneTo100, file("a", 1'000'000), true},
        {"upper bound excluded", oneTo100, file("a", 100'000'000), false},
        {"image by extension", images, file(QStringLiteral("photo.JPG")), true},
        {"no extension is no type", images, file(QStringLiteral("photo")), false},
        {"folder kind", folders, folder(QStringLiteral("f")), true},
        {"a package is typed by its extension", folders, package, false},
        {"source code is text", texts, file(QStringLiteral("main.cpp")), true},
        {"pdf is not text", texts, file(QStringLiteral("a.pdf")), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.query.matches(c.item, wednesday, oneHourEast), c.matches) << c.name;
}

TEST(FileSearchQuery, ResourceValuesFailSizeOnlyForAKnownFolder)
{
    Query query;
    query.size = Query::Size::underOneMegabyte;
    Query::ResourceValues values;
    values.fileSize = 5;
    EXPECT_TRUE(query.matchesResourceValues(QStringLiteral("a"), values, wednesday));
    // The same 5 bytes that passed above now fail, because a known folder never satisfies a size
    // filter.
    values.isDirectory = true;
    EXPECT_FALSE(query.matchesResourceValues(QStringLiteral("a"), values, wednesday));

    query.size = Query::Size::any;
    query.kind = Query::Kind::music;
    // Clears the directory flag and the size, so that the music check depends on the content type
    // alone.
    values = {};
    values.contentType = QStringLiteral("audio/flac");
    EXPECT_TRUE(query.matchesResourceValues(QStringLiteral("a"), values, wednesday));
    // Here the .flac extension does not replace a missing content type, unlike in matches(), where
    // photo.JPG is recognised by its extension.
    values.contentType.reset();
    EXPECT_FALSE(query.matchesResourceValues(QStringLiteral("a.flac"), values, wednesday));
}

TEST(FileSearchQuery, SavedOptionsKeepOnlyScopeAndContents)
{
    Testing::TemporaryFolder folder;
    Defaults defaults(QStringLiteral("test"), folder.path());
    const QString key = QStringLiteral("SearchOptions");
    struct Case {
        const char* name;
        QJsonObject stored;
        Query::Scope scope;
        bool contents;
    };
    // Both options are stored as strings. An absent searchesContents reads as false, and an
    // unknown scope falls back to folder without affecting the other option. A real boolean,
    // however, invalidates the whole dictionary: the third row loses its valid thisMac as well.
    const Case cases[] = {
        {"only the scope", {{"scope", "thisMac"}}, Query::Scope::thisMac, false},
        {"scope in another case", {{"scope", "ThisMac"}, {"searchesContents", "true"}}, Query::Scope::folder, true},
        {"a value that is no string", {{"scope", "thisMac"}, {"searchesContents", true}}, Query::Scope::folder, false},
    };
    for (const auto& c : cases) {
        // Replaces the dictionary of the previous row, so no key is left over from it.
        defaults.setDictionary(key, c.stored);
        const Query loaded = Query::loadSavedOptions(defaults);
        EXPECT_EQ(loaded.scope, c.scope) << c.name;
        EXPECT_EQ(loaded.searchesContents, c.contents) << c.name;
    }

    Query query;
    query.text = QStringLiteral("kept out");
    query.scope = Query::Scope::thisMac;
    query.kind = Query::Kind::pdf;
    Query::saveOptions(defaults, query);
    // Text and kind must not be written. The extra parentheses are needed because the preprocessor
    // would otherwise split the braced list at its commas into several macro arguments.
    EXPECT_EQ(*defaults.dictionary(key), (QJsonObject{{"scope", "thisMac"}, {"searchesContents", "false"}}));
    // Built from a default query, so the comparison also proves that the text and kind set above
    // do not come back.
    Query expected;
    expected.scope = Query::Scope::thisMac;
    EXPECT_EQ(Query::loadSavedOptions(defaults), expected);
}

TEST(FileSearchQuery, RawValuesRoundTrip)
{
    for (const auto kind : FileSearchKinds::all())
        EXPECT_EQ(FileSearchKinds::fromRawValue(FileSearchKinds::rawValue(kind)), kind);
    for (const auto choice : FileSearchDates::all())
        EXPECT_EQ(FileSearchDates::fromRawValue(FileSearchDates::rawValue(choice)), choice);
    for (const auto size : FileSearchSizes::all())
        EXPECT_EQ(FileSearchSizes::fromRawValue(FileSearchSizes::rawValue(size)), size);
    // Raw values are case-sensitive, and an unknown one gives no value instead of a default.
    EXPECT_FALSE(FileSearchKinds::fromRawValue(QStringLiteral("Image")));
    EXPECT_EQ(FileSearchKinds::title(Query::Kind::text), QStringLiteral("Text and Code"));
    EXPECT_EQ(FileSearchSizes::title(Query::Size::hundredMegabytesToOneGigabyte), QStringLiteral("100 MB to 1 GB"));
}
