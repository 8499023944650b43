/*
 * Drives PaneSearch the way a pane and its search bar would: a test writes query, scope or
 * criteria into a recording host, calls the search, and reads back what the host was told to do.
 * Local searches run over a real temporary folder tree, server searches over an in-memory
 * provider. A search starts only after a delay, so tests that need results run the event loop
 * until the results are marked finished and look at the items afterwards. Each test declares the
 * host before the search that refers to it, so the host is destroyed last.
 */
#include "PaneSearch.h"

#include "Defaults.h"
#include "InMemoryProvider.h"
#include "LocalFileSystemProvider.h"
#include "ProviderPath.h"
#include "TemporaryFolder.h"

#include <QFile>
#include <QLocale>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using Scope = PaneSearch::Scope;

// GoogleTest finds this by argument-dependent lookup, which for QString searches the global
// namespace. Inside the unnamed namespace below it would not be found, and a failed comparison
// would print the string in a generic form that is hard to read.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// An upper bound, not a pause: the wait returns as soon as its condition holds, so a large value
// costs time only when a test fails.
constexpr int timeoutMilliseconds = 30000;

// A pane and its search bar as the search sees them: the state they hold and what was asked of them.
class TestPane final : public PaneSearch::Host {
public:
    TestPane(FileSystemProviderPtr provider, QString path)
        : path(std::move(path)), m_provider(std::move(provider))
    {}

    FileSystemProviderPtr provider() const override { return m_provider; }
    QString currentPath() const override { return path; }
    std::optional<QString> connectingServerName() const override { return std::nullopt; }
    QString folderName(const QString& folder) const override { return ProviderPath::lastComponent(folder); }
    QString filterQuery() const override { return query; }
    void setFilterText(const QString& text) override { filterText = text; }
    void setLoadedItems(const QList<FileItem>& items) override { loadedItems = items; }
    // Counts the two kinds of reload apart, because they tell the tests what happened: a changed
    // name filter keeps the selection, while the start of a search clears it.
    void reloadItems(bool keepsSelection) override
    {
        (keepsSelection ? reloadsKeepingSelection : reloadsClearingSelection)++;
    }
    void reloadFolder() override { ++folderReloads; }
    void updateColumns() override {}
    void focusFilterField() override { ++filterFieldFocused; }
    // Mimics a pane that filters its rows by name, ignoring case. With "misc.txt" and "report
    // 2023.txt" loaded, the filter "rep" gives 1. An empty filter matches every name, so the count
    // is then the number of loaded items.
    qsizetype displayedItemCount() const override
    {
        return std::count_if(loadedItems.begin(), loadedItems.end(), [&](const FileItem& item) {
            return item.name.contains(filterText, Qt::CaseInsensitive);
        });
    }
    void setNoResultsMessage(const std::optional<QString>& message) override { noResultsMessage = message; }

    bool isBarShown() const override { return barShown; }
    void setBarShown(bool shown) override { barShown = shown; }
    Scope barScope() const override { return scope; }
    void setBarScope(Scope value) override { scope = value; }
    // Replaces all criteria with their defaults except the contents choice, which the caller
    // passes in. The typed text in query is left as it is.
    void resetBar(Scope value, bool searchesContents) override
    {
        scope = value;
        criteria = FileSearchQuery();
        criteria.searchesContents = searchesContents;
        spinnerRunning = false;
    }
    // Records what the bar would offer without enforcing it, so a test can still put the bar into
    // a scope that was disabled.
    void configureBarScopes(bool subfolders, bool thisComputer) override
    {
        subfoldersEnabled = subfolders;
        thisComputerEnabled = thisComputer;
    }
    // Holds the chosen criteria. The typed text and the scope reach the search through filterQuery
    // and barScope, so tests set query and scope, not the matching fields in here.
    FileSearchQuery barCriteria() const override { return criteria; }
    void setSpinnerRunning(bool running) override { spinnerRunning = running; }

    // The fields are public so that a test can play the user by writing query, scope and criteria,
    // and can check the others after the search has called the setters.
    QString path;
    QString query;
    QString filterText;
    QList<FileItem> loadedItems;
    int reloadsKeepingSelection = 0;
    int reloadsClearingSelection = 0; // one per search started
    int folderReloads = 0;
    int filterFieldFocused = 0;
    std::optional<QString> noResultsMessage;
    bool barShown = false;
    Scope scope = Scope::thisFolder;
    FileSearchQuery criteria;
    bool subfoldersEnabled = false;
    bool thisComputerEnabled = false;
    bool spinnerRunning = false;

private:
    FileSystemProviderPtr m_provider;
};

class PaneSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default locale decides digit grouping, and the expected texts contain numbers such
        // as "5,000".
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        documents = folder.makeFolder(QStringLiteral("Documents"));
        // The names cover the cases that matter for "repo": different letter case, several depths,
        // a folder that matches itself, a match inside a hidden folder, and names that don't
        // match.
        for (const char* file : {"report 2023.txt", "Reports/summary report.pdf", "Reports/notes.txt",
                                 "archive/old/REPORT.md", ".private/report.txt", "misc.txt"})
            folder.write(QStringLiteral("Documents/") + QString::fromUtf8(file), "text");
    }
    // The default locale belongs to the whole process, so it is put back for the tests that
    // follow.
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // Runs the event loop, which the delayed start needs in order to fire. The checks go in this
    // order because there is no search object until the delay has passed, and then no results
    // until the first ones arrive. Returns false on timeout; callers assert on it before they use
    // fileSearch().
    bool waitForFinishedSearch(const PaneSearch& search)
    {
        return QTest::qWaitFor(
            [&] {
                return search.fileSearch() && search.fileSearch()->results() &&
                       search.fileSearch()->results()->isFinished;
            },
            timeoutMilliseconds);
    }

    // A set lets tests compare results without depending on the order in which the search delivers
    // them.
    static QSet<QString> pathsOf(const QList<FileItem>& items)
    {
        QSet<QString> paths;
        for (const FileItem& item : items)
            paths.insert(item.path);
        return paths;
    }

    // Must stay ahead of defaults, whose initializer creates a folder in it; members are
    // initialized in the order of declaration.
    Testing::TemporaryFolder folder;
    QString documents;
    // Settings live beside Documents, not in it, so a search there can't come across them. Every
    // test gets its own fixture, so a remembered scope doesn't carry over to the next test.
    Defaults defaults{QStringLiteral("pane-search-tests"), folder.makeFolder(QStringLiteral("settings"))};
    FileSystemProviderPtr disk = LocalFileSystemProvider::create();
};

} // namespace

TEST_F(PaneSearchTest, TypingWithTheBarClosedFiltersThisFolderWithoutASearch)
{
    TestPane pane(disk, documents);
    PaneSearch search(pane, defaults);

    // White space around the text is dropped: "  rep\t" has to reach the filter as "rep". No event
    // loop runs before the checks, so the filter must take effect within the call.
    pane.query = QStringLiteral("  rep\t");
    search.updateFilter();
    EXPECT_TRUE(pane.barShown);
    EXPECT_EQ(pane.scope, Scope::thisFolder);
    EXPECT_EQ(pane.filterText, QStringLiteral("rep"));
    EXPECT_TRUE(pane.subfoldersEnabled);
    EXPECT_TRUE(pane.thisComputerEnabled);
    EXPECT_EQ(pane.reloadsKeepingSelection, 1);
    EXPECT_FALSE(search.fileSearch());
    EXPECT_FALSE(search.hasPendingStart());
    EXPECT_FALSE(search.searchStatusText().has_value());
    EXPECT_FALSE(search.isShowingSearchResults());

    // Clearing the field closes the bar and shows the whole folder again.
    pane.query.clear();
    // The loaded items were only filtered, never replaced by results, so another item reload is
    // enough and folderReloads stays at 0.
    search.updateFilter();
    EXPECT_FALSE(pane.barShown);
    EXPECT_EQ(pane.filterText, QString());
    EXPECT_EQ(pane.reloadsKeepingSelection, 2);
    EXPECT_EQ(pane.folderReloads, 0);
}

TEST_F(PaneSearchTest, OnlyTheLastChangeWithinTheDelayStartsASearch)
{
    TestPane pane(disk, documents);
    PaneSearch search(pane, defaults);
    search.showSearch();
    EXPECT_EQ(pane.scope, Scope::subfolders);
    EXPECT_EQ(pane.filterFieldFocused, 1);

    // Both changes happen without the event loop running in between, so the first can't start its
    // search before the second replaces it.
    pane.query = QStringLiteral("rep");
    search.updateFilter();
    pane.query = QStringLiteral("repo");
    search.updateFilter();
    EXPECT_TRUE(search.hasPendingStart());
    EXPECT_FALSE(search.fileSearch());

    ASSERT_TRUE(waitForFinishedSearch(search));
    EXPECT_EQ(pane.reloadsClearingSelection, 1); // one search started
    EXPECT_EQ(search.fileSearch()->query().text, QStringLiteral("repo"));
    // The bar and the query have separate scope types: subfolders in the bar becomes folder in the
    // query.
    EXPECT_EQ(search.fileSearch()->query().scope, FileSearchQuery::Scope::folder);
    // The name filter stays empty during a search, so that it doesn't hide results a second time
    // and every loaded item counts as displayed.
    EXPECT_EQ(pane.filterText, QString());
    EXPECT_FALSE(pane.spinnerRunning);
    EXPECT_TRUE(search.isShowingSearchResults());

    // What find(1) finds below the folder, hidden folders left out.
    const QByteArray found = Testing::runProgram(
        QStringLiteral("find"),
        {documents, QStringLiteral("-mindepth"), QStringLiteral("1"), QStringLiteral("-name"),
         QStringLiteral(".*"), QStringLiteral("-prune"), QStringLiteral("-o"), QStringLiteral("-iname"),
         QStringLiteral("*repo*"), QStringLiteral("-print")});
    QSet<QString> expected;
    for (const QByteArray& line : found.split('\n'))
        if (!line.isEmpty())
            expected.insert(QString::fromUtf8(line));
    EXPECT_EQ(pathsOf(pane.loadedItems), expected);
    EXPECT_EQ(search.searchStatusText(), QStringLiteral("%1 found").arg(expected.size()));
    EXPECT_FALSE(pane.noResultsMessage.has_value());

    const FileItem deep =
        *std::find_if(pane.loadedItems.begin(), pane.loadedItems.end(),
                      [](const FileItem& item) { return item.name == QStringLiteral("REPORT.md"); });
    // The location is the containing folder, written from the searched folder's name downwards,
    // without the name of the item itself.
    EXPECT_EQ(search.searchResultLocation(deep), QStringLiteral("Documents/archive/old"));
}

TEST_F(PaneSearchTest, AFinishedSearchThatFindsNothingSaysSo)
{
    TestPane pane(disk, documents);
    PaneSearch search(pane, defaults);
    search.showSearch();
    pane.query = QStringLiteral("nowhere to be found");
    search.updateFilter();
    ASSERT_TRUE(waitForFinishedSearch(search));
    EXPECT_TRUE(pane.loadedItems.isEmpty());
    // Both hints appear because the search covered one folder and looked at names only.
    EXPECT_EQ(pane.noResultsMessage,
              QStringLiteral("Nothing in “Documents” matches “nowhere to be found”.\nTry to "
                             "search This Computer, or match Name & Contents instead."));
    EXPECT_EQ(search.searchStatusText(), QStringLiteral("0 found"));
}

TEST_F(PaneSearchTest, ResultsStopAtTheCap)
{
    const QString many = folder.makeFolder(QStringLiteral("Documents/many"));
    // One file more than the cap of 5,000, so the cap has to take effect. Opening each temporary
    // QFile creates an empty file, and its destruction closes it at once, so open handles don't
    // pile up.
    for (int index = 0; index < 5001; ++index)
        QFile(many + QStringLiteral("/hit %1").arg(index)).open(QIODevice::WriteOnly);
    TestPane pane(disk, documents);
    PaneSearch search(pane, defaults);
    search.showSearch();
    pane.query = QStringLiteral("hit");
    search.updateFilter();
    ASSERT_TRUE(waitForFinishedSearch(search));
    EXPECT_EQ(pane.loadedItems.size(), 5000);
    EXPECT_EQ(search.searchStatusText(), QStringLiteral("Showing the first 5,000"));
}

TEST_F(PaneSearchTest, ClosingTheSearchShowsTheFolderAgainEvenWithCriteria)
{
    TestPane pane(disk, documents);
    PaneSearch search(pane, defaults);
    search.showSearch();
    // A criterion is enough to start a search without any text, so this one checks that clearing
    // the text still closes the bar while a kind remains chosen.
    pane.criteria.kind = FileSearchQuery::Kind::pdf;
    pane.query = QStringLiteral("report");
    search.updateFilter();
    ASSERT_TRUE(waitForFinishedSearch(search));
    EXPECT_EQ(pane.loadedItems.size(), 1);

    pane.query.clear();
    search.updateFilter();
    EXPECT_FALSE(pane.barShown);
    EXPECT_FALSE(search.fileSearch());
    // Here results had replaced the pane's items, so the folder itself has to be loaded again,
    // unlike after plain filtering.
    EXPECT_EQ(pane.folderReloads, 1);
    EXPECT_FALSE(pane.spinnerRunning);
    EXPECT_FALSE(search.isShowingSearchResults());
}

TEST_F(PaneSearchTest, ACriterionAloneSearchesAndAnEmptyQueryStopsTheSearch)
{
    TestPane pane(disk, documents);
    PaneSearch search(pane, defaults);
    search.showSearch();
    EXPECT_FALSE(search.hasPendingStart()); // nothing typed, nothing chosen

    pane.criteria.kind = FileSearchQuery::Kind::pdf;
    search.searchCriteriaDidChange();
    ASSERT_TRUE(waitForFinishedSearch(search));
    EXPECT_EQ(pathsOf(pane.loadedItems),
              QSet<QString>{documents + QStringLiteral("/Reports/summary report.pdf")});

    // With no text and no criterion left there is nothing to look for: the search ends and the
    // folder comes back.
    pane.criteria.kind = FileSearchQuery::Kind::any;
    search.searchCriteriaDidChange();
    EXPECT_FALSE(search.fileSearch());
    EXPECT_EQ(pane.folderReloads, 1);

    // Back to this folder: the typed text filters it.
    pane.query = QStringLiteral("misc");
    pane.scope = Scope::thisFolder;
    search.searchCriteriaDidChange();
    EXPECT_EQ(pane.filterText, QStringLiteral("misc"));
    EXPECT_FALSE(search.hasPendingStart());
}

TEST_F(PaneSearchTest, TheScopeIsRememberedForThisComputerOnly)
{
    TestPane local(disk, documents);
    PaneSearch localSearch(local, defaults);
    localSearch.showSearch();
    local.scope = Scope::thisMac;
    localSearch.searchCriteriaDidChange();
    // The scope is saved when it is chosen, even though no search starts.
    EXPECT_EQ(FileSearchQuery::loadSavedOptions(defaults).scope, FileSearchQuery::Scope::thisMac);
    EXPECT_FALSE(localSearch.hasPendingStart()); // an empty query starts nothing

    // The next Find on this computer opens in that scope.
    TestPane again(disk, documents);
    PaneSearch againSearch(again, defaults);
    againSearch.showSearch();
    EXPECT_EQ(again.scope, Scope::thisMac);

    // Overwrites the saved thisMac with default options, so the check at the end can tell whether
    // the server pane saved its scope.
    FileSearchQuery::saveOptions(defaults, FileSearchQuery());
    const auto server = std::make_shared<Testing::InMemoryProvider>();
    server->addFolder(QStringLiteral("/srv/www"));
    TestPane remote(server, QStringLiteral("/srv/www"));
    PaneSearch remoteSearch(remote, defaults);
    remoteSearch.showSearch();
    EXPECT_EQ(remote.scope, Scope::subfolders);
    EXPECT_TRUE(remote.subfoldersEnabled);
    EXPECT_FALSE(remote.thisComputerEnabled);
    // Chooses the scope a server pane doesn't offer; the saved options must still say folder
    // afterwards.
    remote.scope = Scope::thisMac;
    remoteSearch.searchCriteriaDidChange();
    EXPECT_EQ(FileSearchQuery::loadSavedOptions(defaults).scope, FileSearchQuery::Scope::folder);
}

TEST_F(PaneSearchTest, AServerFolderIsSearchedThroughItsProvider)
{
    const auto server = std::make_shared<Testing::InMemoryProvider>();
    server->addFile(QStringLiteral("/srv/www/index.html"));
    server->addFile(QStringLiteral("/srv/www/css/site.css"));
    server->addFile(QStringLiteral("/srv/www/css/print.css"));
    TestPane pane(server, QStringLiteral("/srv/www"));
    PaneSearch search(pane, defaults);
    search.showSearch();
    pane.query = QStringLiteral(".css");
    search.updateFilter();
    ASSERT_TRUE(waitForFinishedSearch(search));
    EXPECT_EQ(search.fileSearch()->method(), FileSearch::Method::listing);
    EXPECT_EQ(pathsOf(pane.loadedItems), (QSet<QString>{QStringLiteral("/srv/www/css/site.css"),
                                                        QStringLiteral("/srv/www/css/print.css")}));
    // Four items are examined: three files and the folder css, which was created along with its
    // files. The folder doesn't match, as its name lacks the dot in ".css".
    EXPECT_EQ(search.searchStatusText(), QStringLiteral("2 found of 4 items"));
    // Both results lie in the same folder, so the check holds whichever comes first.
    EXPECT_EQ(search.searchResultLocation(pane.loadedItems.first()), QStringLiteral("www/css"));

    // Navigating away stops it.
    search.stopFileSearch();
    EXPECT_FALSE(search.fileSearch());
    EXPECT_FALSE(search.searchStatusText().has_value());
}

TEST_F(PaneSearchTest, FindIsRefusedWhereSubfoldersCannotBeSearched)
{
    // An in-memory server that differs in this one answer, so the refusal below can be put down to
    // it.
    class ManagedObjectsProvider final : public Testing::InMemoryProvider {
    public:
        bool listsManagedObjects() const override { return true; }
    };
    TestPane pane(std::make_shared<ManagedObjectsProvider>(), QStringLiteral("/"));
    PaneSearch search(pane, defaults);
    search.showSearch();
    EXPECT_FALSE(pane.barShown);

    // Typing still filters the folder, with only this folder offered.
    pane.query = QStringLiteral("web");
    search.updateFilter();
    EXPECT_TRUE(pane.barShown);
    EXPECT_FALSE(pane.subfoldersEnabled);
    EXPECT_FALSE(pane.thisComputerEnabled);
    EXPECT_EQ(pane.filterText, QStringLiteral("web"));
}
