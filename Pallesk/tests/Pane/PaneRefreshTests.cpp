#include "PaneFixture.h"

#include "FolderWatcher.h"

#include <QDir>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// A pane on a real folder of the disk whose listings the test answers (the provider counts as local, so the
// pane watches the folder and tests its existence).
class PaneRefreshTest : public PaneFixture {
protected:
    void SetUp() override
    {
        provider = std::make_shared<DeferredProvider>(QStringLiteral("disk"), true);
        shown = disk.makeFolder("a/b/c");
        startAt(shown, {fileItem(shown + "/one")});
    }

    TemporaryFolder disk;
    QString shown;
};

} // namespace

TEST_F(PaneRefreshTest, AChangeOfTheFolderRefreshesItLive)
{
    ASSERT_TRUE(pane->folderWatching().folderWatcher());
    EXPECT_EQ(pane->folderWatching().folderWatcher()->watchedPath(), shown);
    pane->selectItem(shown + "/one");
    int scrolls = 0;
    QObject::connect(pane.get(), &PaneController::scrollToRowRequested, [&] { ++scrolls; });

    disk.write("a/b/c/two", "2");
    ASSERT_TRUE(waitForListing(shown));
    answer(shown, {fileItem(shown + "/one"), fileItem(shown + "/two")});
    EXPECT_EQ(rowPaths().size(), 2);
    EXPECT_EQ(pane->selectedPaths(), QSet<QString>{shown + "/one"});
    EXPECT_EQ(scrolls, 0); // a live refresh does not scroll
}

TEST_F(PaneRefreshTest, ARefreshDuringAnInlineRenameWaitsForItsEnd)
{
    bool renaming = true;
    pane->isRenamingInline = [&] { return renaming; };
    const int before = int(provider->listingRequests().size());

    pane->folderDidChange();
    pane->folderDidChange();
    EXPECT_TRUE(pane->folderWatching().hasDeferredLiveRefresh());
    ASSERT_TRUE(settle());
    EXPECT_EQ(provider->listingRequests().size(), before);

    renaming = false;
    pane->inlineRenameDidEnd();
    EXPECT_FALSE(pane->folderWatching().hasDeferredLiveRefresh());
    answer(shown, {});
    pane->inlineRenameDidEnd();
    // The deferred refresh lists once, on a worker (answered above); a second one would be waiting for its
    // answer once the pane's work has settled, which it then cannot.
    ASSERT_TRUE(waitUntil([&] { return provider->listingRequests().size() > before; }));
    EXPECT_TRUE(settle()) << "a listing waits";
    EXPECT_EQ(provider->listingRequests().size(), before + 1);
}

TEST_F(PaneRefreshTest, AChangeWhileALoadRunsListsTheFolderAgainWhenItLands)
{
    // The listing read the folder before "two" arrived: once it lands, the folder is listed again.
    pane->navigate(shown, NavigationIntent::reload());
    ASSERT_TRUE(waitForListing(shown));
    pane->folderDidChange();
    pane->folderDidChange();
    const int requests = int(provider->listingRequests().size());
    provider->completeListing(shown, {fileItem(shown + "/one")});
    ASSERT_TRUE(waitUntil([&] { return provider->listingRequests().size() == requests + 1; }));
    ASSERT_TRUE(waitForListing(shown));
    answer(shown, {fileItem(shown + "/one"), fileItem(shown + "/two")});
    EXPECT_EQ(rowPaths().size(), 2);
    EXPECT_TRUE(settle()) << "one more listing, not one per change";
    EXPECT_TRUE(provider->pendingListings().isEmpty()) << "one more listing, not one per change";

    // A change of the folder being left does not list the next one twice.
    const QString next = disk.makeFolder("next");
    pane->navigate(next, NavigationIntent::visit());
    ASSERT_TRUE(waitForListing(next));
    pane->folderDidChange();
    answer(next, {});
    EXPECT_TRUE(settle());
    EXPECT_TRUE(provider->pendingListings().isEmpty());
}

TEST_F(PaneRefreshTest, AVanishedFolderGoesToItsNearestExistingAncestor)
{
    ASSERT_TRUE(QDir(disk.filePath("a/b")).removeRecursively());
    ASSERT_TRUE(waitForListing(disk.filePath("a")));
    answer(disk.filePath("a"), {});
    EXPECT_EQ(pane->currentPath(), disk.filePath("a"));
    EXPECT_EQ(pane->history().backStack, QStringList{shown});
}

TEST(NearestExistingFolder, WalksUpToTheFirstFolderThatExists)
{
    TemporaryFolder disk;
    disk.makeFolder("kept");
    disk.write("kept/file", "x");
    EXPECT_EQ(PaneController::nearestExistingFolder(disk.filePath("kept/gone/deeper/deepest")),
              disk.filePath("kept"));
    EXPECT_EQ(PaneController::nearestExistingFolder(disk.filePath("kept/file")), disk.filePath("kept"));
    EXPECT_EQ(PaneController::nearestExistingFolder(disk.filePath("kept")), disk.filePath("kept"));
    EXPECT_EQ(PaneController::nearestExistingFolder("/no-such-root-folder/x"), QStringLiteral("/"));
    EXPECT_EQ(PaneController::nearestExistingFolder("/"), QStringLiteral("/"));
    // Saved places may carry a trailing slash or doubled separators; the answer is normalized.
    EXPECT_EQ(PaneController::nearestExistingFolder(disk.filePath("kept") + "//gone/"),
              disk.filePath("kept"));
    EXPECT_EQ(PaneController::nearestExistingFolder(disk.filePath("kept") + "/"), disk.filePath("kept"));
}
