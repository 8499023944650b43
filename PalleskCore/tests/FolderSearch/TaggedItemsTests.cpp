#include "TaggedItemsProvider.h"
#include "TaggedItemsSearch.h"

#include "CancellationToken.h"
#include "Error.h"
#include "ExtendedAttributes.h"
#include "FileSystemChange.h"
#include "FileSystemProviderError.h"
#include "FileTags.h"
#include "FolderIndex.h"
#include "SettledJobs.h"
#include "TemporaryFolder.h"
#include "ThreadWatch.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

const QString work = QStringLiteral("Work");

class TaggedItemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ExtendedAttributes::supportsUserAttributes(root.path()))
            GTEST_SKIP() << "the build disk refuses user attributes";
        FileTags::setTags({work}, root.write(QStringLiteral("A/one.txt"), "1"));
        FileTags::setTags({QStringLiteral("Red"), work}, root.makeFolder(QStringLiteral("B/Two")));
        root.write(QStringLiteral("B/other.txt"), "x");
        FolderIndex::Options options;
        options.roots = QStringList{root.path()};
        options.cacheFolder = cache.path();
        index = std::make_unique<FolderIndex>(options);
    }

    void crawl()
    {
        QSignalSpy finished(index.get(), &FolderIndex::crawlFinished);
        index->start();
        ASSERT_TRUE(finished.wait(30000));
    }

    std::shared_ptr<TaggedItemsProvider> provider(const QString& tagName, bool flags = true)
    {
        return std::make_shared<TaggedItemsProvider>(FileTag{tagName, FileTagColor::red},
                                                     LocalFileSystemProvider::create(), index->contents(),
                                                     flags, flags);
    }

    // Copies the tag attribute of one file onto another with setfattr, as another program would.
    void setfattrCopy(const QString& from, const QString& to)
    {
        const QByteArray value =
            ExtendedAttributes::get(from, FileTags::attributeName()).value_or(QByteArray());
        ASSERT_FALSE(value.isEmpty());
        int status = -1;
        runProgram(QStringLiteral("setfattr"),
                   {QStringLiteral("-n"), FileTags::attributeName(), QStringLiteral("-v"),
                    QStringLiteral("0x") + QString::fromLatin1(value.toHex()), to},
                   &status);
        ASSERT_EQ(status, 0);
    }

    TemporaryFolder root;
    TemporaryFolder cache;
    std::unique_ptr<FolderIndex> index;
};

QStringList pathsOf(const QList<FileItem>& items)
{
    QStringList paths;
    for (const auto& item : items)
        paths.append(item.path);
    return paths;
}

} // namespace

TEST_F(TaggedItemsTest, TheRootAnswersForItselfAndEverythingElseIsLocal)
{
    const auto tagged = provider(work, false);
    const auto& rootPath = TaggedItemsProvider::taggedItemsRootPath;
    EXPECT_EQ(rootPath, QStringLiteral("/.Pallesk Tagged Items"));
    EXPECT_EQ(tagged->id(), QStringLiteral("local"));
    EXPECT_EQ(provider(QStringLiteral("Red"))->id(), tagged->id())
        << "every tag is this computer's file system";
    EXPECT_EQ(tagged->displayName(), work);
    EXPECT_EQ(tagged->rootPath(), rootPath);
    EXPECT_EQ(tagged->homePath(), rootPath);
    EXPECT_FALSE(tagged->isLocal());
    EXPECT_FALSE(tagged->supportsTrash());
    EXPECT_TRUE(provider(work, true)->isLocal());

    FileItem rootItem;
    rootItem.path = rootPath;
    rootItem.name = work;
    rootItem.isDirectory = true;
    EXPECT_EQ(tagged->item(rootPath), rootItem);
    const FileDetails details = tagged->details(rootPath);
    EXPECT_EQ(details, FileDetails{rootItem});
    EXPECT_EQ(details.additionalAttributesTitle, QStringLiteral("Object"));
    EXPECT_FALSE(tagged->availableCapacity(rootPath));
    EXPECT_FALSE(tagged->url(rootPath));
    EXPECT_FALSE(tagged->isReadOnly(rootPath));
    EXPECT_FALSE(tagged->contentType(rootPath));
    EXPECT_EQ(tagged->listColumnTitles(rootPath), ListColumnTitles::standard());

    const QString file = root.filePath("A/one.txt");
    EXPECT_EQ(tagged->url(file), QUrl::fromLocalFile(file));
    EXPECT_EQ(tagged->item(file), LocalFileSystemProvider().item(file));
    EXPECT_EQ(pathsOf(tagged->contentsOfFolder(root.filePath("A"))), QStringList{file});
    try {
        tagged->createFolder(rootPath + QStringLiteral("/New"));
        ADD_FAILURE() << "the root does not exist on disk";
    } catch (const FileSystemProviderError& error) {
        EXPECT_EQ(error.kind(), FileSystemProviderError::Kind::notFound);
    }
}

TEST_F(TaggedItemsTest, ListsTheItemsOfTheTagUnderTheirRealPaths)
{
    crawl();
    const QString one = root.filePath("A/one.txt");
    const QString two = root.filePath("B/Two");
    const auto listed = provider(work)->contentsOfFolder(TaggedItemsProvider::taggedItemsRootPath);
    EXPECT_EQ(pathsOf(listed), (QStringList{one, two}));
    ASSERT_EQ(listed.size(), 2);
    EXPECT_TRUE(listed.at(1).isDirectory);
    EXPECT_EQ(listed.at(0).tags, QList<FileTag>{FileTags::tags(one)});

    ASSERT_TRUE(QFile::remove(one));
    EXPECT_EQ(pathsOf(provider(work)->contentsOfFolder(TaggedItemsProvider::taggedItemsRootPath)),
              QStringList{two})
        << "an item deleted since the index saw it is left out";
    EXPECT_TRUE(provider(QStringLiteral("Nobody"))
                    ->contentsOfFolder(TaggedItemsProvider::taggedItemsRootPath)
                    .isEmpty());
}

TEST_F(TaggedItemsTest, AListingThatWaitsForTheIndexEndsWhenCancelled)
{
    // The index has not crawled: the listing waits, and the cancel ends the wait long before the index's
    // own limit (firstCrawlWait) would.
    const auto tagged = provider(work);
    CancellationToken token;
    ThreadWatch watch;
    auto listing = std::async(std::launch::async, [&] {
        const CurrentCancellation::Scope scope(token);
        watch.mark();
        try {
            (void)tagged->contentsOfFolder(TaggedItemsProvider::taggedItemsRootPath);
        } catch (const CancellationError&) {
            return true;
        }
        return false;
    });
    ASSERT_TRUE(watch.waitUntilAsleep());
    token.cancel();
    ASSERT_EQ(listing.wait_for(FolderIndexContents::firstCrawlWait / 2), std::future_status::ready)
        << "the cancel did not end the wait";
    EXPECT_TRUE(listing.get());
}

TEST_F(TaggedItemsTest, TheLiveSearchFollowsRetaggingAndAttributesSetInListedFolders)
{
    crawl();
    index->followFileSystemChanges();
    TaggedItemsSearch search(*index, work);
    int updates = 0;
    search.onUpdate = [&] { ++updates; };
    bool gathered = false;
    search.start([&] { gathered = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return gathered; }, 30000));
    EXPECT_EQ(search.results(), (QStringList{root.filePath("A/one.txt"), root.filePath("B/Two")}));
    QStringList watched = search.watchedFolders();
    watched.sort();
    EXPECT_EQ(watched, (QStringList{root.filePath("A"), root.filePath("B")}));

    // Tagging through the program posts the change of the item's folder.
    const QString three = root.write(QStringLiteral("C/three.txt"), "3");
    FileTags::setTags({work}, three);
    FileSystemChange{QStringLiteral("local"), {root.filePath("C")}}.post();
    ASSERT_TRUE(QTest::qWaitFor([&] { return updates > 0; }, 30000));
    EXPECT_TRUE(search.results().contains(three));

    // Another program tags a file in a listed folder: nothing is posted.
    updates = 0;
    const QString other = root.filePath("B/other.txt");
    setfattrCopy(three, other);
    ASSERT_TRUE(QTest::qWaitFor([&] { return search.results().contains(other); }, 30000));
    EXPECT_GT(updates, 0);

    // A live search of the same tag sees the next change; once it has, and the rereads it started have
    // ended, the stopped one would have seen it too.
    TaggedItemsSearch witness(*index, work);
    bool witnessed = false;
    witness.start([&] { witnessed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return witnessed; }, 30000));
    search.stop();
    updates = 0;
    ASSERT_EQ(ExtendedAttributes::remove(other, FileTags::attributeName()), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !witness.results().contains(other); }, 30000));
    ASSERT_TRUE(settleJobs());
    EXPECT_EQ(updates, 0) << "a stopped search calls nothing";
    EXPECT_TRUE(search.watchedFolders().isEmpty());
}
