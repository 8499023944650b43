// A tag shown as a folder: the pane lists the tagged items from the folder index and keeps them current.
#include "PaneFixture.h"

#include "ExtendedAttributes.h"
#include "FileTags.h"
#include "FolderIndex.h"
#include "SharedFolderIndex.h"
#include "TaggedItemsSearch.h"

#include <QSignalSpy>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

const QString work = QStringLiteral("Work");

// Puts a real index over a temporary disk: A/one.txt and B/two.txt carry the tag, B/other.txt does
// not. The index is published through SharedFolderIndex, which is how the pane code under test
// reaches it.
class PaneTagTest : public PaneFixture {
protected:
    void SetUp() override
    {
        // A skip here still runs TearDown, with index null and nothing published.
        if (!ExtendedAttributes::supportsUserAttributes(disk.path()))
            GTEST_SKIP() << "the build disk refuses user attributes";
        FileTags::setTags({work}, disk.write(QStringLiteral("A/one.txt"), "1"));
        FileTags::setTags({work}, disk.write(QStringLiteral("B/two.txt"), "2"));
        disk.write(QStringLiteral("B/other.txt"), "x");
        FolderIndex::Options options;
        options.roots = QStringList{disk.path()};
        options.cacheFolder = cache.path();
        index = std::make_unique<FolderIndex>(options);
        QSignalSpy finished(index.get(), &FolderIndex::crawlFinished);
        index->start();
        ASSERT_TRUE(finished.wait(30000));
        // Published only once the crawl has ended, so the first listing a test asks for finds both
        // tagged files. The fixture keeps ownership; only a raw pointer is shared.
        SharedFolderIndex::set(index.get());
    }

    void TearDown() override
    {
        PaneFixture::TearDown();
        // Members are destroyed after TearDown, so the shared pointer is cleared while the index
        // still exists.
        SharedFolderIndex::set(nullptr);
    }

    TemporaryFolder disk;
    TemporaryFolder cache;
    // Declared after the two folders, so it is destroyed before the directories it crawls and
    // caches in.
    std::unique_ptr<FolderIndex> index;
};

} // namespace

TEST_F(PaneTagTest, ATagsFolderListsItsItemsAndFollowsTheirTags)
{
    const auto tagged = PaneController::taggedItemsProvider(FileTag{work, FileTagColor::none});
    ASSERT_TRUE(tagged);
    makePane(PaneController::taggedItemsRootPath, tagged);
    pane->start();
    ASSERT_TRUE(waitUntil([&] { return !pane->isLoading() && !rowPaths().isEmpty(); }));
    EXPECT_EQ(rowPaths(), (QStringList{disk.filePath("A/one.txt"), disk.filePath("B/two.txt")}));
    EXPECT_TRUE(pane->isTaggedItemsRoot());
    ASSERT_TRUE(pane->folderWatching().taggedItemsSearch());
    EXPECT_TRUE(recentFolders.visits().isEmpty());

    // A tag set in a listed folder shows by itself.
    ASSERT_TRUE(
        waitUntil([&] { return pane->folderWatching().taggedItemsSearch()->watchedFolders().size() == 2; }));
    // Both A and B are watched by now, so this change lands in a folder already under watch; the
    // rows go from 2 to 3 without a reload by the test.
    FileTags::setTags({work}, disk.filePath("B/other.txt"));
    ASSERT_TRUE(waitUntil([&] { return rowPaths().size() == 3; }, 30000))
        << rowPaths().join(", ").toStdString();
    EXPECT_TRUE(rowPaths().contains(disk.filePath("B/other.txt")));

    // While a row is renamed the refresh waits for its end.
    bool renaming = true;
    pane->isRenamingInline = [&] { return renaming; };
    FileTags::setTags({}, disk.filePath("A/one.txt"));
    ASSERT_TRUE(waitUntil([&] { return pane->folderWatching().hasDeferredLiveRefresh(); }, 30000));
    // The deferred flag shows that the tag's removal has already reached the pane, so 3 rows here
    // means the refresh was held back, not that it is merely late.
    EXPECT_EQ(rowPaths().size(), 3);
    renaming = false;
    // The flag drops first, so a callback asked during this call already answers that no rename is
    // running.
    pane->inlineRenameDidEnd();
    ASSERT_TRUE(waitUntil([&] { return rowPaths().size() == 2; }));
    EXPECT_FALSE(rowPaths().contains(disk.filePath("A/one.txt")));

    // Inside a listed item's folder the pane is an ordinary local pane.
    pane->navigate(disk.filePath("B"), NavigationIntent::visit());
    ASSERT_TRUE(waitUntil([&] { return pane->currentPath() == disk.filePath("B") && !pane->isLoading(); }));
    EXPECT_FALSE(pane->isTaggedItemsRoot());
    EXPECT_FALSE(pane->folderWatching().taggedItemsSearch());
}

TEST(PaneTagWithoutIndexTest, NoTagFolderWithoutAnIndex)
{
    SharedFolderIndex::set(nullptr);
    EXPECT_FALSE(PaneController::taggedItemsProvider(FileTag{work, FileTagColor::none}));
}
