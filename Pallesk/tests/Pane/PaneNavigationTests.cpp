/*
 * Checks how a pane moves between folders, using a provider whose listings wait until the test
 * answers or fails them. A typical test brings the pane to "/start" with startAt, calls navigate
 * or sends a command, waits for the request, answers it, and then looks at path, rows, selection,
 * history and signals. Since the answers are given by hand, a test can also look at the pane while
 * a load runs, or let listings arrive in the wrong order. Tests about unmounting, recent folders
 * and folder names use the local provider on temporary folders instead, and there the wait is for
 * isLoading to turn false.
 */
#include "PaneFixture.h"

#include "PaneCommands.h"

#include "FileListModel.h"
#include "FileSystemChange.h"
#include "FileSystemProviderError.h"
#include "LocalFileSystemProvider.h"
#include "NotificationCenter.h"

#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QScopeGuard>

using namespace Pallesk;
using namespace Pallesk::Testing;
namespace C = Pallesk::PaneCommands;

namespace {

// Adds counters for the pane's signals to the fixture. They stay at zero until recordCallbacks is
// called, so a test chooses which navigations count by where it places that call.
class PaneNavigationTest : public PaneFixture {
protected:
    // Records the owner's callbacks.
    void recordCallbacks()
    {
        // Connects to the pane that exists now, so makePane or startAt has to come first. A second
        // call on the same pane would count each signal twice.
        QObject::connect(pane.get(), &PaneController::locationChanged, [this] { ++locationChanges; });
        QObject::connect(pane.get(), &PaneController::browsed,
                         [this](const QString& from, const QString& to) {
                             browses.append({from, to});
                         });
        QObject::connect(pane.get(), &PaneController::scrollToRowRequested,
                         [this](int row) { scrolledRows.append(row); });
    }

    int locationChanges = 0;
    // Pairs of the folder left and the folder entered, in the order the pane reported them.
    QList<std::pair<QString, QString>> browses;
    QList<int> scrolledRows;
};

// Given in the standard order, folders before files and then by name, so row 0 is "a", row 1 is
// "b" and row 2 is "c.txt". Tests that select by row number rely on this.
const QList<FileItem> startItems{folderItem("/start/a"), folderItem("/start/b"), fileItem("/start/c.txt")};

} // namespace

TEST_F(PaneNavigationTest, FirstListingIsAReloadThatAddsNoHistoryAndReportsNothing)
{
    // The trailing slash is deliberate: the pane has to list and report "/start". The callbacks
    // are connected before start(), so a signal sent by the first listing would be counted.
    makePane(QStringLiteral("/start/"));
    recordCallbacks();
    pane->start();
    answer("/start", startItems);

    EXPECT_EQ(pane->currentPath(), QStringLiteral("/start"));
    EXPECT_TRUE(pane->history().backStack.isEmpty());
    EXPECT_EQ(locationChanges, 0);
    EXPECT_TRUE(browses.isEmpty());
    EXPECT_EQ(rowPaths(), (QStringList{"/start/a", "/start/b", "/start/c.txt"}));
    // The deferred provider leaves no trace here, although a first listing does count as a visit
    // with the local provider (see LocalVisitsAreRecordedAsRecentFolders).
    EXPECT_TRUE(recentFolders.visits().isEmpty());
}

TEST_F(PaneNavigationTest, OnlyTheLastOfTwoQuickNavigationsApplies)
{
    startAt("/start", startItems);
    // With cancellation ignored, the request for "/start/a" stays pending after the second
    // navigation replaces it, so the test can still answer it late.
    provider->ignoresCancellation = true;
    pane->navigate("/start/a", NavigationIntent::visit());
    pane->navigate("/start/b", NavigationIntent::visit());
    ASSERT_TRUE(waitForListing("/start/a"));
    ASSERT_TRUE(waitForListing("/start/b"));

    // The overlay names the folder of the navigation that runs.
    ASSERT_TRUE(waitUntil([this] { return pane->overlay().isVisible(); }));
    // The overlay and the status line both show the last path component of "/start/b", the newer
    // target, although both requests are still open.
    EXPECT_EQ(pane->overlay().message, QStringLiteral("Loading “b”…"));
    EXPECT_EQ(pane->status().text, QStringLiteral("Loading “b”…"));

    // The newer listing is answered first and applied before the older one gets its answer. In the
    // opposite order the test would not show that a late result is dropped.
    provider->completeListing("/start/b", {fileItem("/start/b/in-b")});
    ASSERT_TRUE(waitUntil([this] { return !pane->isLoading(); }));
    // The superseded listing arrives last and is dropped.
    provider->completeListing("/start/a", {fileItem("/start/a/in-a")});
    // Lets the work behind the late answer finish. Without this the checks below could pass merely
    // because a wrongly applied listing had not landed yet.
    ASSERT_TRUE(settle());

    EXPECT_EQ(pane->currentPath(), QStringLiteral("/start/b"));
    // The back stack takes the folder that was shown, and "/start/a" never was. Two visits
    // therefore leave a single entry.
    EXPECT_EQ(pane->history().backStack, QStringList{"/start"});
    EXPECT_EQ(rowPaths(), QStringList{"/start/b/in-b"});
    EXPECT_FALSE(pane->overlay().isVisible());
    EXPECT_FALSE(pane->loadingFolderPath());
}

TEST_F(PaneNavigationTest, ANewNavigationCancelsTheRunningLoad)
{
    startAt("/start", startItems);
    pane->navigate("/start/a", NavigationIntent::visit());
    ASSERT_TRUE(waitForListing("/start/a"));
    pane->navigate("/start/b", NavigationIntent::visit());
    // The provider notices the cancellation on its own time, so the count is waited for rather
    // than read at once.
    EXPECT_TRUE(waitUntil([this] { return provider->cancelledListings() == 1; }));
    answer("/start/b", {});
}

TEST_F(PaneNavigationTest, FastListingsNeverShowTheOverlay)
{
    startAt("/start", startItems);
    bool overlayShown = false;
    // Connected for this test's body only: the tear-down hides the overlay too.
    QObject watching;
    // The context object is declared after the flag and so is destroyed before it. The connection
    // is gone by the time the captured reference would dangle.
    QObject::connect(pane.get(), &PaneController::overlayChanged, &watching,
                     [&] { overlayShown = overlayShown || pane->overlay().isVisible(); });
    // Started before navigate, so the measured time covers the whole load. It can come out too
    // long but not too short, which at worst skips the test instead of failing it wrongly.
    QElapsedTimer timer;
    timer.start();
    pane->navigate("/start/a", NavigationIntent::visit());
    answer("/start/a", {});
    const qint64 elapsed = timer.elapsed();
    // An overlay timer left running would show it once its delay is over, and nothing else marks that: the
    // delay passes.
    QTest::qWait(PaneStatusLine::loadingIndicatorDelayMilliseconds + 50);
    // A listing that took as long as the delay may rightly have shown the overlay, so the result
    // would prove nothing. The time was read before the wait above and does not include it.
    if (elapsed >= PaneStatusLine::loadingIndicatorDelayMilliseconds)
        GTEST_SKIP() << "the listing took " << elapsed << " ms on this busy machine";
    EXPECT_FALSE(overlayShown);
}

TEST_F(PaneNavigationTest, AListingErrorKeepsFolderRowsSelectionAndHistory)
{
    startAt("/start", startItems);
    pane->navigate("/start/a", NavigationIntent::visit());
    answer("/start/a", {fileItem("/start/a/x"), fileItem("/start/a/y")});
    pane->selectItem("/start/a/y");
    // Names "x" while "y" is selected, so the checks can tell whether a listing has used up these
    // paths: "y" stays selected after the failure, and "x" takes its place after the reload.
    pane->setPathsToSelectAfterReload(QSet<QString>{"/start/a/x"});

    pane->navigate("/start/a/missing", NavigationIntent::visit());
    ASSERT_TRUE(waitForListing("/start/a/missing"));
    provider->failListing("/start/a/missing",
                          std::make_exception_ptr(FileSystemProviderError::notFound("/start/a/missing")));
    ASSERT_TRUE(waitUntil([this] { return !pane->isLoading(); }));

    EXPECT_EQ(pane->currentPath(), QStringLiteral("/start/a"));
    EXPECT_EQ(pane->history().backStack, QStringList{"/start"});
    EXPECT_TRUE(pane->history().forwardStack.isEmpty());
    EXPECT_EQ(rowPaths(), (QStringList{"/start/a/x", "/start/a/y"}));
    EXPECT_EQ(pane->selectedPaths(), QSet<QString>{"/start/a/y"});
    // Without a window the error shows in the status line, in red, until the next update.
    EXPECT_TRUE(pane->status().isError);
    EXPECT_EQ(pane->status().text, FileSystemProviderError::notFound("/start/a/missing").description());
    // The paths to select wait for the next applied listing.
    EXPECT_EQ(pane->pathsToSelectAfterReload(), QSet<QString>{"/start/a/x"});
    // Puts the pane's ordinary status text back in place of the error. No navigation is needed for
    // that.
    pane->updateStatusBar();
    EXPECT_FALSE(pane->status().isError);

    pane->navigate("/start/a", NavigationIntent::reload());
    answer("/start/a", {fileItem("/start/a/x"), fileItem("/start/a/y")});
    EXPECT_EQ(pane->selectedPaths(), QSet<QString>{"/start/a/x"});
    EXPECT_FALSE(pane->pathsToSelectAfterReload());
}

TEST_F(PaneNavigationTest, ErrorsGoToTheErrorActionOrTheWindowSheet)
{
    startAt("/start", startItems);
    std::exception_ptr handled;
    // The third argument marks a synchronised move and is off here. The last one is an error
    // action, which takes the failure over, so the status line must stay free of it.
    pane->navigate("/bad", NavigationIntent::visit(), false,
                   [&](const std::exception_ptr& error) { handled = error; });
    ASSERT_TRUE(waitForListing("/bad"));
    provider->failListing("/bad", std::make_exception_ptr(FileSystemProviderError::permissionDenied("/bad")));
    ASSERT_TRUE(waitUntil([&] { return bool(handled); }));
    EXPECT_FALSE(pane->status().isError);

    // From here on the pane believes it has a window. The same failure without an error action
    // then goes out through errorPresented, and the status line stays clear again.
    pane->hasWindow = [] { return true; };
    int sheets = 0;
    QObject::connect(pane.get(), &PaneController::errorPresented,
                     [&](const std::exception_ptr&) { ++sheets; });
    pane->navigate("/bad", NavigationIntent::visit());
    ASSERT_TRUE(waitForListing("/bad"));
    provider->failListing("/bad", std::make_exception_ptr(FileSystemProviderError::permissionDenied("/bad")));
    ASSERT_TRUE(waitUntil([&] { return sheets == 1; }));
    EXPECT_FALSE(pane->status().isError);
}

TEST_F(PaneNavigationTest, GoingUpOrBackSelectsTheFolderJustLeft)
{
    startAt("/start", startItems);
    recordCallbacks();
    pane->navigate("/start/b", NavigationIntent::visit());
    answer("/start/b", {folderItem("/start/b/deep")});
    pane->navigate("/start/b/deep", NavigationIntent::visit());
    answer("/start/b/deep", {});

    // Going up is a visit of its own: it puts "/start/b/deep" on the back stack and makes
    // "/start/b" current. The back stack is then "/start", "/start/b", "/start/b/deep".
    send(Command{C::goToEnclosingFolder});
    answer("/start/b", {folderItem("/start/b/deep")});
    EXPECT_EQ(pane->selectedPaths(), QSet<QString>{"/start/b/deep"});
    // The folder just left is the one row of this listing, so the pane asks to scroll to row 0.
    EXPECT_EQ(scrolledRows.last(), 0);

    send(Command{C::goBack});
    answer("/start/b/deep", {});
    send(Command{C::goBack});
    answer("/start/b", {folderItem("/start/b/deep")});
    EXPECT_EQ(pane->selectedPaths(), QSet<QString>{"/start/b/deep"});
    // The first step back moves from "/start/b" to "/start/b/deep" and the second returns to
    // "/start/b". Each puts the folder it leaves at the end of the forward stack, so the nearest
    // step forward is the last entry.
    EXPECT_EQ(pane->history().forwardStack, (QStringList{"/start/b", "/start/b/deep"}));

    // Two visits, one step up and two steps back make five browses. The opening of "/start" is
    // missing because the callbacks were connected after it.
    const std::pair<QString, QString> expected[] = {{"/start", "/start/b"},
                                                    {"/start/b", "/start/b/deep"},
                                                    {"/start/b/deep", "/start/b"},
                                                    {"/start/b", "/start/b/deep"},
                                                    {"/start/b/deep", "/start/b"}};
    const QList<std::pair<QString, QString>> expectedBrowses(std::begin(expected), std::end(expected));
    EXPECT_EQ(browses, expectedBrowses);
}

TEST_F(PaneNavigationTest, KeptListingsHoldTheShownFoldersAndOnlyAFewOthers)
{
    // Returns exactly count items for a count of one or more: the subfolder first, then files
    // numbered from 1 to count - 1.
    const auto files = [](const QString& folder, qsizetype count) {
        QList<FileItem> items{folderItem(folder + "/sub")};
        for (qsizetype index = 1; index < count; ++index)
            items.append(fileItem(QStringLiteral("%1/f%2").arg(folder).arg(index)));
        return items;
    };
    // One folder of this size fits into the budget and two do not, as they come to four thirds of
    // it. The result can therefore show which of the older folders is dropped.
    const qsizetype large = PaneListing::columnListingsBudget * 2 / 3;
    startAt("/start", startItems);
    for (const QString folder : {"/start/a", "/start/b", "/start/c"}) {
        pane->navigate(folder, NavigationIntent::visit());
        answer(folder, files(folder, large));
    }
    // The shown folder and its ancestors stay; of the folders left, the most recent within the budget.
    const auto kept = [this] {
        QStringList folders = pane->columnListings().keys();
        folders.sort();
        return folders;
    };
    // "/start/c" is shown and "/start" is its ancestor, so neither counts against the budget.
    // "/start/b" takes two thirds of it, and "/start/a" would bring the sum to four thirds, so the
    // older one goes.
    EXPECT_EQ(kept(), (QStringList{"/start", "/start/b", "/start/c"}));

    // The one selected folder (the preview column's) stays whatever its size, until another is selected.
    pane->selectRows({*pane->model().rowOfPath("/start/c/sub")});
    // Twice the budget, so size alone would rule this listing out. It stays because its folder is
    // selected, and "/start/b" stays too, which shows that the selected folder is not charged
    // either.
    pane->keepColumnListing("/start/c/sub", files("/start/c/sub", PaneListing::columnListingsBudget * 2));
    EXPECT_EQ(kept(), (QStringList{"/start", "/start/b", "/start/c", "/start/c/sub"}));
    // Row 0 is the subfolder and row 1 a file, so no folder is selected any more. At the next
    // keepColumnListing the oversized "/start/c/sub" loses its place, and the older "/start/b"
    // goes with it.
    pane->selectRows({1});
    pane->keepColumnListing("/start/c/sub/x", files("/start/c/sub/x", 3));
    EXPECT_EQ(kept(), (QStringList{"/start", "/start/c", "/start/c/sub/x"}));
}

TEST_F(PaneNavigationTest, OpenReplacesProviderAndHistoryAndSelectsNothing)
{
    startAt("/start", startItems);
    recordCallbacks();
    pane->navigate("/start/a", NavigationIntent::visit());
    answer("/start/a", {});
    auto other = std::make_shared<DeferredProvider>(QStringLiteral("other"));
    pane->openLocation(other, "/elsewhere");
    // The wait names the new provider because the fixture's own one is still the provider of
    // "/start". For the same reason the listing is completed on it directly, not through answer.
    ASSERT_TRUE(waitForListing("/elsewhere", other.get()));
    other->completeListing("/elsewhere", {fileItem("/elsewhere/start")});
    ASSERT_TRUE(waitUntil([this] { return !pane->isLoading(); }));

    EXPECT_EQ(pane->provider()->id(), QStringLiteral("other"));
    EXPECT_TRUE(pane->history().backStack.isEmpty());
    EXPECT_TRUE(pane->selectedPaths().isEmpty());
    // The visit to "/start/a" and the opening of "/elsewhere" each change the location.
    EXPECT_EQ(locationChanges, 2);
    EXPECT_EQ(browses.size(), 1); // the visit; open is no browse
}

TEST_F(PaneNavigationTest, SynchronisedMovesAndReloadsAreNoBrowse)
{
    startAt("/start", startItems);
    recordCallbacks();
    // The third argument marks a move that follows another pane. It changes the location, which
    // gives the single count below, but is not reported as a browse; the reload and the live
    // refresh do neither.
    pane->navigate("/start/a", NavigationIntent::visit(), true);
    answer("/start/a", {});
    pane->navigate("/start/a", NavigationIntent::reload());
    answer("/start/a", {});
    pane->navigate("/start/a", NavigationIntent::liveRefresh());
    answer("/start/a", {});
    EXPECT_TRUE(browses.isEmpty());
    EXPECT_EQ(locationChanges, 1);
}

TEST_F(PaneNavigationTest, ReloadKeepsFilterSelectionAndSortWhileVisitsRestoreTheFolderOrder)
{
    // Stored before the pane goes to "/start/a", so the later visit finds size descending for that
    // folder. "/start/b" has no stored order and gets the standard one.
    viewOptions.setSortOrder("/start/a", provider->id(), FileSortOrder{FileSortField::size, false});
    startAt("/start", startItems);
    pane->applySortOrder(FileSortOrder{FileSortField::modifiedAt, true});
    // The query is what was typed, and updateFilter turns it into the filter in force. Of the
    // three rows "c" matches "c.txt" alone, which is then selected.
    pane->setFilterQuery(QStringLiteral("c"));
    pane->updateFilter();
    pane->selectItem("/start/c.txt");

    pane->navigate("/start", NavigationIntent::reload());
    answer("/start", startItems);
    EXPECT_EQ(pane->sortOrder(), (FileSortOrder{FileSortField::modifiedAt, true}));
    EXPECT_EQ(pane->filterText(), QStringLiteral("c"));
    EXPECT_EQ(pane->selectedPaths(), QSet<QString>{"/start/c.txt"});

    pane->navigate("/start/a", NavigationIntent::visit());
    answer("/start/a", {});
    EXPECT_EQ(pane->sortOrder(), (FileSortOrder{FileSortField::size, false}));
    EXPECT_TRUE(pane->filterText().isEmpty());
    EXPECT_TRUE(pane->filterQuery().isEmpty());
    pane->navigate("/start/b", NavigationIntent::visit());
    answer("/start/b", {});
    EXPECT_EQ(pane->sortOrder(), FileSortOrder::standard());
}

TEST_F(PaneNavigationTest, BackDuringALoadCancelsItAndStays)
{
    startAt("/start", startItems);
    pane->navigate("/start/a", NavigationIntent::visit());
    ASSERT_TRUE(waitForListing("/start/a"));
    // The back stack is empty at "/start", so the command is enabled just because a load is
    // running. Once that load is cancelled it is disabled again.
    EXPECT_TRUE(browsingEnabled(C::goBack));
    send(Command{C::goBack});
    EXPECT_FALSE(pane->isLoading());
    EXPECT_FALSE(pane->loadingFolderPath());
    EXPECT_TRUE(waitUntil([this] { return provider->cancelledListings() == 1; }));
    EXPECT_EQ(pane->currentPath(), QStringLiteral("/start"));
    EXPECT_FALSE(browsingEnabled(C::goBack));
}

TEST_F(PaneNavigationTest, ChangesOfTheSameProviderReloadOnlyTheShownFolder)
{
    startAt("/start", startItems);
    const int before = int(provider->listingRequests().size());

    // Neither change may cause a listing: the first names the shown folder under another
    // provider's id, the second has the right id but another folder.
    FileSystemChange{QStringLiteral("another"), {QStringLiteral("/start")}}.post();
    FileSystemChange{provider->id(), {QStringLiteral("/elsewhere")}}.post();
    EXPECT_TRUE(settle()) << "a listing waits";
    EXPECT_EQ(provider->listingRequests().size(), before);

    // Two folders in one change, one of them shown, lead to a single listing.
    FileSystemChange{provider->id(), {QStringLiteral("/start"), QStringLiteral("/x")}}.post();
    ASSERT_TRUE(waitForListing("/start"));
    answer("/start", startItems);
    EXPECT_EQ(provider->listingRequests().size(), before + 1);
}

TEST_F(PaneNavigationTest, VolumeUnmountLeavesFoldersOnTheVolumeOnly)
{
    Testing::TemporaryFolder disk;
    const QString volume = disk.makeFolder("Disk");
    const QString inside = disk.makeFolder("Disk/Folder");
    // "Disk2" begins with the same letters as "Disk" but lies outside it. A plain comparison of
    // path beginnings would wrongly move the pane away.
    const QString sibling = disk.makeFolder("Disk2");
    const QByteArray home = qgetenv("HOME");
    // A pane that leaves the volume goes to the home folder. Pointing HOME at the temporary folder
    // makes that target known: disk.path().
    qputenv("HOME", disk.path().toUtf8());
    auto local = LocalFileSystemProvider::create();

    for (const auto& [shown, leaves] : {std::pair{inside, true}, std::pair{sibling, false}}) {
        makePane(shown, local);
        int previewsClosed = 0;
        pane->closeQuickLook = [&previewsClosed] { ++previewsClosed; };
        pane->start();
        ASSERT_TRUE(waitUntil([this] { return !pane->isLoading(); }));
        NotificationCenter::shared().post(Notifications::volumeWillUnmount, nullptr, {{"path", volume}});
        // Work queued by the notification has to run before isLoading is looked at. Otherwise the
        // wait below could end at once, before the pane has begun to leave.
        ASSERT_TRUE(runQueuedCalls());
        ASSERT_TRUE(waitUntil([this] { return !pane->isLoading(); }));
        EXPECT_EQ(pane->currentPath(), leaves ? disk.path() : sibling) << shown.toStdString();
        // The preview closes with a folder that leaves its volume, and only then.
        EXPECT_EQ(previewsClosed, leaves ? 1 : 0) << shown.toStdString();
        pane->tearDown();
        EXPECT_EQ(previewsClosed, leaves ? 2 : 1) << "closing the tab closes the preview";
        // The count goes with this round; the fixture's own tear-down comes later.
        pane->closeQuickLook = nullptr;
    }
    qputenv("HOME", home);
}

TEST_F(PaneNavigationTest, LocalVisitsAreRecordedAsRecentFolders)
{
    Testing::TemporaryFolder disk;
    const QString first = disk.makeFolder("first");
    const QString second = disk.makeFolder("second");
    makePane(first, LocalFileSystemProvider::create());
    pane->start();
    ASSERT_TRUE(waitUntil([this] { return !pane->isLoading(); }));
    // The folder a new pane opens with is shown for the first time: a visit.
    ASSERT_EQ(recentFolders.visits().size(), 1);
    EXPECT_EQ(recentFolders.visits().at(0).path, first);
    // Refreshing it afterwards is none.
    recentFolders.setVisits({});
    pane->navigate(first, NavigationIntent::reload());
    ASSERT_TRUE(waitUntil([this] { return !pane->isLoading(); }));
    EXPECT_TRUE(recentFolders.visits().isEmpty());

    pane->navigate(second, NavigationIntent::visit());
    // The path is checked along with isLoading, so the wait cannot end on the state before the
    // visit.
    ASSERT_TRUE(waitUntil([&] { return !pane->isLoading() && pane->currentPath() == second; }));
    pane->navigate(second, NavigationIntent::reload());
    ASSERT_TRUE(waitUntil([this] { return !pane->isLoading(); }));
    pane->navigate(first, NavigationIntent::back());
    ASSERT_TRUE(waitUntil([&] { return !pane->isLoading() && pane->currentPath() == first; }));

    // Newest first. Since the list was emptied there was a visit to "second", a reload of it and a
    // step back to "first". The reload adds nothing, so "second" keeps a count of 1.
    ASSERT_EQ(recentFolders.visits().size(), 2);
    EXPECT_EQ(recentFolders.visits().at(0).path, first);
    EXPECT_EQ(recentFolders.visits().at(1).path, second);
    EXPECT_EQ(recentFolders.visits().at(1).count, 1);

    // Other providers, local or not, record nothing.
    auto localLooking = std::make_shared<DeferredProvider>(QStringLiteral("tags"), true);
    pane->openLocation(localLooking, "/.Pallesk Tagged Items");
    ASSERT_TRUE(waitForListing("/.Pallesk Tagged Items", localLooking.get()));
    localLooking->completeListing("/.Pallesk Tagged Items", {});
    ASSERT_TRUE(waitUntil([this] { return !pane->isLoading(); }));
    EXPECT_EQ(recentFolders.visits().size(), 2);
}

TEST_F(PaneNavigationTest, AnOnlineAccountsFolderIsNamedByItsService)
{
    Testing::TemporaryFolder runtime;
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // Puts the variable back on every way out of the body, a failed ASSERT included, so later
    // tests see the real runtime folder.
    const auto restore = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", saved); });
    const QString drive = runtime.makeFolder("gvfs/google-drive:host=gmail.com,user=jdoe");
    const QString share = runtime.makeFolder("gvfs/smb-share:server=nas,share=docs");
    makePane(drive, LocalFileSystemProvider::create());
    pane->start();
    ASSERT_TRUE(waitUntil([this] { return !pane->isLoading(); }));
    // The tab and the path control name it by its service; other mounts and folders keep their names.
    EXPECT_EQ(pane->folderName(drive), QStringLiteral("Google Drive"));
    ASSERT_FALSE(pane->folderNames().pathControlItems().isEmpty());
    EXPECT_EQ(pane->folderNames().pathControlItems().last().title, QStringLiteral("Google Drive"));
    // The parent is the last item but one. The value() call yields a default item when the index
    // is out of range, so a short path fails the check instead of ending the program.
    EXPECT_EQ(
        pane->folderNames().pathControlItems().value(pane->folderNames().pathControlItems().size() - 2).title,
        QStringLiteral("gvfs"));
    EXPECT_EQ(pane->folderName(share), QStringLiteral("smb-share:server=nas,share=docs"));
    EXPECT_EQ(pane->folderName(drive + "/Sub"), QStringLiteral("Sub"));
}

TEST_F(PaneNavigationTest, OpeningAFolderRowEntersIt)
{
    startAt("/start", startItems);
    pane->selectItem("/start/b");
    send(Command{C::openSelection});
    answer("/start/b", {});
    EXPECT_EQ(pane->currentPath(), QStringLiteral("/start/b"));

    // Two folders open nothing; a double click below the rows neither.
    send(Command{C::goBack});
    answer("/start", startItems);
    pane->selectRows({0, 1});
    send(Command{C::openSelection});
    pane->selectRows({0});
    // The argument says that the double click fell below the rows. Row 0 is a selected folder and
    // would otherwise be entered.
    pane->openSelectedItems(true);
    // One check covers both attempts: a load started by either would still be running, as nothing
    // here answers it.
    EXPECT_FALSE(pane->isLoading());
}

TEST_F(PaneNavigationTest, OpenInNewTabTakesExactlyOneFolder)
{
    startAt("/start", startItems);
    QStringList opened;
    QObject::connect(pane.get(), &PaneController::openInNewTabRequested,
                     [&](const FileSystemProviderPtr&, const QString& path) { opened.append(path); });
    // Two folders, then a file, then one folder. The first two rounds must ask for nothing, so the
    // list ends with "/start/b" alone.
    for (const QList<int>& rows : {QList<int>{0, 1}, QList<int>{2}, QList<int>{1}}) {
        pane->selectRows(rows);
        send(Command{C::openInNewTab});
    }
    EXPECT_EQ(opened, QStringList{"/start/b"});
}

TEST_F(PaneNavigationTest, TornDownPanesNeitherLoadNorRefresh)
{
    startAt("/start", startItems);
    pane->navigate("/start/a", NavigationIntent::visit());
    ASSERT_TRUE(waitForListing("/start/a"));
    pane->tearDown();
    EXPECT_TRUE(waitUntil([this] { return provider->cancelledListings() == 1; }));
    // After tearDown neither an explicit visit nor a change of the shown folder may start a
    // listing. A request that got through would stay pending, which is what the checks below look
    // for.
    pane->navigate("/start/b", NavigationIntent::visit());
    FileSystemChange{provider->id(), {QStringLiteral("/start")}}.post();
    EXPECT_TRUE(settle()) << "a listing waits";
    EXPECT_TRUE(provider->pendingListings().isEmpty());
    EXPECT_EQ(pane->currentPath(), QStringLiteral("/start"));
}
