/*
 * Checks the parts of PaneSearch that need no pane and no running search: the status line, the
 * message for an empty result, the location shown for each result, and the rules for which
 * providers can be searched and after what delay. Helpers build results and queries by hand, and
 * tables pair them with the exact expected text. Everything is computed directly from the
 * arguments, so nothing here waits. The texts depend on the default locale and use a fixture that
 * sets it; the other tests do without.
 */
#include "PaneSearch.h"

#include "FileSystemProviderError.h"
#include "InMemoryProvider.h"
#include "LocalFileSystemProvider.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace Pallesk;
using Results = FileSearch::Results;

// Being inline, it may be defined identically in several test files that are linked into one
// program.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// TEST_F names the suite after the fixture, so the alias PaneSearchTexts below gives the tests
// their suite name. The US locale yields the commas in texts such as "1,234 found".
class EnglishLocale : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

// Each item gets its own path, "/x/0", "/x/1" and so on. A count of 0 gives an empty list.
QList<FileItem> someItems(int count)
{
    QList<FileItem> items;
    for (int index = 0; index < count; ++index)
        items.append(Testing::makeItem(QStringLiteral("/x/%1").arg(index)));
    return items;
}

// Leaves the examined count, the failure message and the truncated flag at their defaults; the
// tests add those where a case needs them.
Results resultsOf(FileSearch::Method method, bool isFinished, qsizetype count = 0)
{
    Results value;
    value.method = method;
    value.isFinished = isFinished;
    value.items = someItems(int(count));
    return value;
}

FileSearchQuery query(const QString& text, FileSearchQuery::Scope scope, bool searchesContents = false)
{
    FileSearchQuery value;
    value.text = text;
    value.scope = scope;
    value.searchesContents = searchesContents;
    return value;
}

} // namespace

using PaneSearchTexts = EnglishLocale;

TEST_F(PaneSearchTexts, StatusSummary)
{
    using Method = FileSearch::Method;
    const auto folder = query(QStringLiteral("report"), FileSearchQuery::Scope::folder);
    // Asking for contents adds the "by name only" note to finished scan results. The finished
    // listing case uses the same query and expects no note.
    const auto withContents = query(QStringLiteral("report"), FileSearchQuery::Scope::folder, true);
    // These helpers take the results by value and return the changed copy, so they can wrap
    // resultsOf within a table row and no row affects another.
    const auto examined = [](Results value, qint64 count) {
        value.examinedCount = count;
        return value;
    };
    // Failed results also count as finished. With 3 items displayed the text says they were found
    // before the search stopped; with none it is a plain "0 found", and the reason is left to
    // noResultsMessage.
    const auto failed = [](Results value) {
        value.failureMessage = QStringLiteral("The server went away.");
        return value;
    };
    const auto truncated = [](Results value) {
        value.isTruncated = true;
        return value;
    };
    const struct {
        const char* name;
        // No value means that no results have arrived yet, which reads "Searching…" without a
        // number.
        std::optional<Results> results;
        FileSearchQuery query;
        // The number in the text comes from here, not from the results' items, which are empty in
        // every row. An examined count adds the second number: 12 displayed and 25000 examined
        // give "12 found of 25,000 items".
        qsizetype displayed;
        QString text;
    } cases[] = {
        {"nothing yet", std::nullopt, folder, 0, "Searching…"},
        {"under way", resultsOf(Method::scan, false), folder, 1234, "Searching… 1,234 found"},
        {"under way, counted", examined(resultsOf(Method::listing, false), 25000), folder, 12,
         "Searching… 12 found of 25,000 items"},
        {"failed after some", failed(resultsOf(Method::listing, true)), folder, 3,
         "3 found before the search stopped"},
        {"failed with none", failed(resultsOf(Method::listing, true)), folder, 0, "0 found"},
        {"truncated", truncated(resultsOf(Method::scan, true)), folder, 5000, "Showing the first 5,000"},
        {"truncated, contents asked", truncated(resultsOf(Method::scan, true)), withContents, 5000,
         "Showing the first 5,000, by name only: file contents aren’t indexed on this computer"},
        {"done", resultsOf(Method::scan, true), folder, 7, "7 found"},
        {"done, counted", examined(resultsOf(Method::listing, true), 80), withContents, 7,
         "7 found of 80 items"},
        {"done, contents asked", resultsOf(Method::scan, true), withContents, 7,
         "7 found, by name only: file contents aren’t indexed on this computer"},
    };
    // The case name is added to the failure output, since all rows share one expectation.
    for (const auto& testCase : cases)
        EXPECT_EQ(PaneSearch::statusText(testCase.results, testCase.query, testCase.displayed), testCase.text)
            << testCase.name;
}

TEST_F(PaneSearchTexts, MessageWhenNothingWasFound)
{
    using Method = FileSearch::Method;
    // Has a kind but no text, so the message can't quote anything and speaks of "these criteria"
    // instead. The lambda is called on the spot, which allows the finished value to be const.
    const auto criteriaOnly = [] {
        auto value = query(QString(), FileSearchQuery::Scope::folder);
        value.kind = FileSearchQuery::Kind::pdf;
        return value;
    }();
    // Finished and without items, like a search that found nothing, but the failure message takes
    // precedence over "Nothing in…".
    Results failure = resultsOf(Method::listing, true);
    failure.failureMessage = QStringLiteral("The server went away.");
    // The second line of a message offers only what would widen the search: This Computer unless
    // it was already searched, and Name & Contents when there is text and contents weren't asked
    // for. The first row also shows that the quoted text is trimmed: " report\n" becomes “report”.
    const struct {
        const char* name;
        Results results;
        FileSearchQuery query;
        // When false, as for a server, the hint to search This Computer is left out: the same
        // criteria give one line for the server and two lines here.
        bool isThisComputer;
        QString folder;
        // No value means that no message is due, either because the search is still running or
        // because it found something.
        std::optional<QString> message;
    } cases[] = {
        {"in a folder of this computer", resultsOf(Method::scan, true),
         query(QStringLiteral(" report\n"), FileSearchQuery::Scope::folder), true, "Documents",
         QStringLiteral(
             "Nothing in “Documents” matches “report”.\nTry to search This Computer, or match Name & "
             "Contents instead.")},
        {"whole computer with contents", resultsOf(Method::scan, true),
         query(QStringLiteral("report"), FileSearchQuery::Scope::thisMac, true), true, "Documents",
         QStringLiteral("Nothing on this computer matches “report”.")},
        {"whole computer by name", resultsOf(Method::scan, true),
         query(QStringLiteral("report"), FileSearchQuery::Scope::thisMac), true, "Documents",
         QStringLiteral("Nothing on this computer matches “report”.\nTry to match Name & Contents instead.")},
        {"criteria only on a server", resultsOf(Method::listing, true), criteriaOnly, false, "www",
         QStringLiteral("Nothing in “www” matches these criteria.")},
        {"criteria only here", resultsOf(Method::scan, true), criteriaOnly, true, "www",
         QStringLiteral("Nothing in “www” matches these criteria.\nTry to search This Computer instead.")},
        {"failure", failure, query(QStringLiteral("a"), FileSearchQuery::Scope::folder), false, "www",
         QStringLiteral("The search couldn’t finish.\nThe server went away.")},
        {"not finished", resultsOf(Method::scan, false),
         query(QStringLiteral("a"), FileSearchQuery::Scope::folder), true, "www", std::nullopt},
        {"found some", resultsOf(Method::scan, true, 2),
         query(QStringLiteral("a"), FileSearchQuery::Scope::folder), true, "www", std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(PaneSearch::noResultsMessage(testCase.results, testCase.query, testCase.isThisComputer,
                                               testCase.folder),
                  testCase.message)
            << testCase.name;
    }
}

TEST(PaneSearchLocation, ShowsWhereEachResultLies)
{
    using Scope = FileSearchQuery::Scope;
    // The home folder is passed in, so the expected "~" paths don't depend on the account that
    // runs the tests.
    const QString home = QStringLiteral("/Users/me");
    const QString documents = QStringLiteral("/Users/me/Documents");
    const struct {
        const char* name;
        QString path;
        // Only the folder scope shortens paths to the searched folder's name. With thisMac or
        // without a search, the same file shows as "~/Documents/a" instead of "Documents/a".
        std::optional<Scope> scope;
        // When false, "~" isn't used: a server path may begin with the same characters as the home
        // folder here and still be shown in full.
        bool isLocal;
        // Prefixes have to match whole path components: "/Users/me/Documents2" isn't below
        // "/Users/me/Documents" and falls back to "~/Documents2". The root has no containing
        // folder, so its location is empty.
        QString location;
    } cases[] = {
        {"below the searched folder", "/Users/me/Documents/a/b.txt", Scope::folder, true, "Documents/a"},
        {"in the searched folder", "/Users/me/Documents/b.txt", Scope::folder, true, "Documents"},
        {"whole computer, in the home", "/Users/me/Documents/a/b.txt", Scope::thisMac, true, "~/Documents/a"},
        {"the home itself", "/Users/me/b.txt", Scope::thisMac, true, "~"},
        {"outside the home", "/Library/x.txt", Scope::thisMac, true, "/Library"},
        {"a name that only starts like the folder", "/Users/me/Documents2/x.txt", Scope::folder, true,
         "~/Documents2"},
        {"server", "/Users/me/x/y.txt", Scope::thisMac, false, "/Users/me/x"},
        {"the root", "/", Scope::folder, true, ""},
        {"no search", "/Users/me/Documents/a/b.txt", std::nullopt, true, "~/Documents/a"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(PaneSearch::resultLocation(Testing::makeItem(testCase.path), testCase.scope, documents,
                                             QStringLiteral("Documents"), testCase.isLocal, home),
                  testCase.location)
            << testCase.name;
    }
}

TEST(PaneSearchAvailability, WhichProvidersCanBeSearchedAndHowSoon)
{
    // A local provider that is not this computer's own (such as the tagged items).
    class OtherLocalProvider final : public Testing::InMemoryProvider {
    public:
        // Being local isn't enough to be searchable; the real disk provider is accepted below and
        // this one is refused.
        bool isLocal() const override { return true; }
    };
    class ManagedObjectsProvider final : public Testing::InMemoryProvider {
    public:
        bool listsManagedObjects() const override { return true; }
    };
    const LocalFileSystemProvider disk;
    const Testing::InMemoryProvider server;
    EXPECT_TRUE(PaneSearch::canSearchSubfolders(disk));
    EXPECT_TRUE(PaneSearch::canSearchSubfolders(server));
    EXPECT_FALSE(PaneSearch::canSearchSubfolders(OtherLocalProvider()));
    EXPECT_FALSE(PaneSearch::canSearchSubfolders(ManagedObjectsProvider()));
    // Typing again within the delay replaces the pending start, so a server, with twice the delay,
    // gets fewer searches while the user types.
    EXPECT_EQ(PaneSearch::startDelay(disk), std::chrono::milliseconds(300));
    EXPECT_EQ(PaneSearch::startDelay(server), std::chrono::milliseconds(600));
}
