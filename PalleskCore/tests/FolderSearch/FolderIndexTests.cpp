/*
 * Builds folder indexes over a temporary root, with their saved copy in a second temporary folder,
 * and checks what they hold after a crawl, a reload, a reported change, a mount change and a timed
 * refresh. The work ends in signals: a test sets it off, waits with a QSignalSpy for crawlFinished
 * or changed, and then queries index.contents(). The expected contents come from find and getfattr
 * in the first test and from short lists in the rest. The clock is handed in through the options,
 * so a saved copy can be aged without waiting.
 */
#include "FolderIndex.h"
#include "FolderIndexFile.h"

#include "CancellationToken.h"
#include "Error.h"
#include "ExtendedAttributes.h"
#include "FileSystemChange.h"
#include "FileTags.h"
#include "LocalFileSystemProvider.h"
#include "LocalPath.h"
#include "MountTableWatcher.h"
#include "SettledJobs.h"
#include "TemporaryFolder.h"
#include "ThreadWatch.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <thread>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

class FolderIndexTest : public ::testing::Test {
protected:
    // Indexes made within one test share root and cache, so a later one meets the copy an earlier
    // one saved. The clock is captured by value and stands still at the given moment for the life
    // of the index.
    std::unique_ptr<FolderIndex> makeIndex(QDateTime now = QDateTime::currentDateTimeUtc())
    {
        FolderIndex::Options options;
        options.roots = QStringList{root.path()};
        options.cacheFolder = cache.path();
        options.now = [now] { return now; };
        return std::make_unique<FolderIndex>(options);
    }

    static void startAndWaitForCrawl(FolderIndex& index)
    {
        // The spy exists before start(), so the signal is caught however soon it comes. wait()
        // runs the event loop, which lets queued answers reach the index.
        QSignalSpy finished(&index, &FolderIndex::crawlFinished);
        index.start();
        ASSERT_TRUE(finished.wait(30000));
    }

    // The spy is made on entry and sees just what is emitted from then on. Call this straight
    // after the action that causes the change; a step in between that processes events could use
    // up the signal.
    static void waitForChange(FolderIndex& index)
    {
        QSignalSpy changed(&index, &FolderIndex::changed);
        ASSERT_TRUE(changed.wait(30000));
    }

    static QStringList indexedFolders(const FolderIndex& index)
    {
        QStringList folders;
        // The snapshot also holds tagged files, hence the test for folders. Nothing is sorted
        // here, so a comparison with outputLines also requires the snapshot to be in sorted order.
        for (const auto& [path, record] : index.contents()->snapshot()) {
            if (record.isFolder)
                folders.append(path);
        }
        return folders;
    }

    QStringList found(const FolderIndex& index, const QString& text) const
    {
        QStringList names;
        // SkipEmptyParts turns a text of spaces into an empty list of words. The cut removes the
        // root and its slash: with root /tmp/x, "/tmp/x/Work" loses seven characters and becomes
        // "Work".
        for (const auto& path : index.contents()->folders(text.split(' ', Qt::SkipEmptyParts), 1000))
            names.append(path.mid(root.path().size() + 1));
        return names;
    }

    TemporaryFolder root;
    // Kept apart from root, so that writing the saved copy does not change the tree being indexed.
    TemporaryFolder cache;
};

QStringList outputLines(const QString& program, const QStringList& arguments)
{
    QStringList lines = QString::fromUtf8(runProgram(program, arguments)).split('\n', Qt::SkipEmptyParts);
    // find and getfattr report in directory order, which depends on the file system; sorting makes
    // the lists comparable.
    lines.sort();
    return lines;
}

bool isBelowHiddenFolder(const QString& path, const QString& root)
{
    // Looks just at what follows root, so a dot folder in the temporary path itself does not
    // count. For example, "/.config/app/settings" below root contains "/." and is hidden; a hidden
    // file in a plain folder counts too.
    return path.mid(root.size()).contains(QLatin1String("/."));
}

} // namespace

TEST_F(FolderIndexTest, CrawlHoldsTheFoldersFindSeesAndTheTaggedItemsGetfattrSees)
{
    if (!ExtendedAttributes::supportsUserAttributes(root.path()))
        GTEST_SKIP() << "the build disk refuses user attributes";
    for (const char* folder : {"Documents/Old Projects 2019/src", "Documents/Projects", "Music",
                               ".config/app", "Documents/.git/objects"})
        root.makeFolder(QString::fromUtf8(folder));
    root.write(QStringLiteral("Documents/report.txt"), "x");
    root.write(QStringLiteral("Music/song.mp3"), "x");
    root.write(QStringLiteral(".config/app/settings"), "x");
    // One link to a folder and one to a tagged file: the index must neither list the first as a
    // folder nor report the second as tagged.
    ASSERT_EQ(
        ::symlink(qPrintable(root.filePath("Documents")), qPrintable(root.filePath("Link to Documents"))), 0);
    ASSERT_EQ(::symlink(qPrintable(root.filePath("Music/song.mp3")), qPrintable(root.filePath("song link"))),
              0);
    FileTags::setTags({QStringLiteral("Red"), QStringLiteral("Work")}, root.filePath("Documents/report.txt"));
    FileTags::setTags({QStringLiteral("Work")}, root.filePath("Documents/Projects"));
    // A tag below a hidden folder: getfattr will report it and the index must not, which is why
    // its output is filtered below.
    FileTags::setTags({QStringLiteral("Work")}, root.filePath(".config/app/settings"));

    auto index = makeIndex();
    startAndWaitForCrawl(*index);

    // -type d does not match links, and -mindepth 1 leaves out the root, so the index must not
    // list either as a folder.
    const QStringList byFind =
        outputLines(QStringLiteral("find"),
                    {root.path(), QStringLiteral("-mindepth"), QStringLiteral("1"), QStringLiteral("-name"),
                     QStringLiteral(".*"), QStringLiteral("-prune"), QStringLiteral("-o"),
                     QStringLiteral("-type"), QStringLiteral("d"), QStringLiteral("-print")});
    EXPECT_EQ(indexedFolders(*index), byFind);

    QStringList byGetfattr;
    for (const auto& line :
         outputLines(QStringLiteral("getfattr"),
                     {QStringLiteral("-R"), QStringLiteral("-P"), QStringLiteral("--absolute-names"),
                      QStringLiteral("-n"), FileTags::attributeName(), root.path()})) {
        // getfattr opens each entry with "# file: ", eight characters, and the path follows; the
        // lines with the attribute itself are passed over.
        if (line.startsWith(QLatin1String("# file: ")) && !isBelowHiddenFolder(line.mid(8), root.path()))
            byGetfattr.append(line.mid(8));
    }
    // Every tagged item in this tree carries Work, so the list of all items with the attribute is
    // also the list for that tag.
    EXPECT_EQ(index->contents()->taggedPaths(QStringLiteral("Work")), byGetfattr);
    EXPECT_EQ(index->contents()->taggedPaths(QStringLiteral("Red")),
              QStringList{root.filePath("Documents/report.txt")});
    EXPECT_TRUE(index->contents()->taggedPaths(QStringLiteral("work")).isEmpty())
        << "tag names match exactly";
}

TEST_F(FolderIndexTest, FindsFoldersHoldingEveryWordLiterallyAndFolded)
{
    // Several names come in pairs that a wildcard or an escape would confuse: a pattern a*b would
    // also match axb, and what? would also match whatx.
    for (const char* folder : {"Old Projects 2019", "Projects", "Café Menu", "cafe", "a*b", "axb", "what?",
                               "whatx", "back\\slash", "backslash", "Ａｒｔ"})
        root.makeFolder(QString::fromUtf8(folder));
    auto index = makeIndex();
    startAndWaitForCrawl(*index);

    // Several words must all occur in one name, so "old nothing" finds nothing although "old"
    // alone would. Case, accents and full-width letters are folded on both sides. The text
    // "back\\" holds a single backslash. A text without words finds nothing rather than
    // everything.
    const struct {
        const char* text;
        QStringList names;
    } cases[] = {
        {"old proj", {"Old Projects 2019"}},
        {"proj", {"Old Projects 2019", "Projects"}},
        {"café", {"Café Menu", "cafe"}},
        {"CAFE", {"Café Menu", "cafe"}},
        {"a*b", {"a*b"}},
        {"what?", {"what?"}},
        {"back\\", {"back\\slash"}},
        {"art", {"Ａｒｔ"}},
        {"old nothing", {}},
        {"   ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(found(*index, QString::fromUtf8(c.text)), c.names) << c.text;
    // More than two of the names contain an a, so it is the limit that ends the list.
    EXPECT_EQ(index->contents()->folders({QStringLiteral("a")}, 2).size(), 2) << "the limit holds";
}

TEST_F(FolderIndexTest, UsesAFreshSavedCopyAndCrawlsAgainWhenItIsOld)
{
    root.makeFolder(QStringLiteral("First"));
    // One starting moment serves all three indexes, so the age of the copy is exactly the number
    // of seconds added below.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    {
        // The block ends the first index before the test looks for its file or starts another
        // index on the same cache.
        auto index = makeIndex(start);
        startAndWaitForCrawl(*index);
    }
    ASSERT_TRUE(QFile::exists(cache.filePath(QStringLiteral("Pallesk/Folder Index"))));
    // Made after the copy was saved, so finding it tells a new crawl from a loaded copy.
    root.makeFolder(QStringLiteral("Second"));

    auto fresh = makeIndex(start.addSecs(30 * 60));
    QSignalSpy crawls(fresh.get(), &FolderIndex::crawlFinished);
    fresh->start();
    // Loading a copy is announced by changed; crawlFinished does not come, so waiting for that
    // would time out.
    waitForChange(*fresh);
    EXPECT_EQ(found(*fresh, QStringLiteral("first")), QStringList{QStringLiteral("First")});
    EXPECT_TRUE(found(*fresh, QStringLiteral("second")).isEmpty())
        << "a copy under an hour old is used as it is";
    EXPECT_FALSE(fresh->isCrawling());
    EXPECT_EQ(crawls.size(), 0);

    // Two hours after the copy was saved, past the hour for which it is used as it is.
    auto old = makeIndex(start.addSecs(2 * 3600));
    startAndWaitForCrawl(*old);
    EXPECT_EQ(found(*old, QStringLiteral("second")), QStringList{QStringLiteral("Second")});
}

TEST_F(FolderIndexTest, RebuildsAnUnreadableSavedCopy)
{
    root.makeFolder(QStringLiteral("Kept"));
    const QString saved = cache.filePath(QStringLiteral("Pallesk/Folder Index"));
    {
        auto index = makeIndex();
        startAndWaitForCrawl(*index);
    }
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    // The second row is a valid copy without its last three bytes, so a good beginning must not be
    // enough for load() to accept a file.
    const struct {
        const char* name;
        QByteArray contents;
    } cases[] = {
        {"garbage", QByteArray("not an index at all")},
        {"cut short", whole.left(whole.size() - 3)},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases) {
        // The round before left a complete copy behind. Without truncation its tail would stay
        // after the shorter contents.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.contents);
        file.close();
        EXPECT_FALSE(FolderIndexFile::load(saved)) << c.name;
        auto index = makeIndex();
        startAndWaitForCrawl(*index);
        EXPECT_EQ(found(*index, QStringLiteral("kept")), QStringList{QStringLiteral("Kept")}) << c.name;
        // The index is still alive here, so the new copy has to be on disk by the time
        // crawlFinished has been received, not first when the index is destroyed.
        EXPECT_TRUE(FolderIndexFile::load(saved)) << c.name << ": written again";
    }
}

TEST_F(FolderIndexTest, RereadsTheFoldersOfLocalChangesWithoutACrawl)
{
    root.makeFolder(QStringLiteral("Work/Gone/Deep"));
    root.makeFolder(QStringLiteral(".hidden"));
    auto index = makeIndex();
    startAndWaitForCrawl(*index);
    index->followFileSystemChanges();
    // Made after the first crawl, so its count stays at zero if all the updates below come from
    // rereading folders.
    QSignalSpy crawls(index.get(), &FolderIndex::crawlFinished);

    LocalFileSystemProvider provider;
    provider.createFolder(root.filePath("Work/New Folder"));
    const TemporaryFolder outside;
    outside.makeFolder(QStringLiteral("Moved In/Inner"));
    // The rename brings in a folder that already has one inside. The change names just Work, so
    // the index has to go down into what is new there to find Inner.
    ASSERT_TRUE(QDir().rename(outside.filePath("Moved In"), root.filePath("Work/Moved In")));
    ASSERT_TRUE(QDir(root.filePath("Work/Gone")).removeRecursively());
    FileSystemChange{QStringLiteral("local"), {root.filePath("Work")}}.post();
    waitForChange(*index);

    EXPECT_EQ(found(*index, QStringLiteral("new folder")), QStringList{QStringLiteral("Work/New Folder")});
    EXPECT_EQ(found(*index, QStringLiteral("inner")), QStringList{QStringLiteral("Work/Moved In/Inner")});
    EXPECT_TRUE(found(*index, QStringLiteral("deep")).isEmpty()) << "what was below a removed folder goes";

    if (ExtendedAttributes::supportsUserAttributes(root.path())) {
        // write() returns the path of the file it made, which setTags takes. This part asks for
        // the reread directly instead of posting a change.
        FileTags::setTags({QStringLiteral("Blue")}, root.write(QStringLiteral("Work/notes.txt"), "x"));
        index->rereadFolders({root.filePath("Work")});
        waitForChange(*index);
        EXPECT_EQ(index->contents()->taggedPaths(QStringLiteral("Blue")),
                  QStringList{root.filePath("Work/notes.txt")});
    }

    // Changes of other providers, of hidden folders and of folders outside the roots are not read.
    root.makeFolder(QStringLiteral(".hidden/Secret"));
    root.makeFolder(QStringLiteral("Work/Remote"));
    // The path lies inside the roots; it is the provider's id that rules this change out.
    FileSystemChange{QStringLiteral("sftp-1"), {root.filePath("Work")}}.post();
    FileSystemChange{QStringLiteral("local"), {root.filePath(".hidden"), outside.path()}}.post();
    QSignalSpy changed(index.get(), &FolderIndex::changed);
    // Rereads run on the pool: once it is idle and their answers are in, none of these has changed anything.
    ASSERT_TRUE(settleJobs());
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_TRUE(found(*index, QStringLiteral("secret")).isEmpty());
    EXPECT_TRUE(found(*index, QStringLiteral("remote")).isEmpty());
    EXPECT_EQ(crawls.size(), 0);
}

TEST_F(FolderIndexTest, QueriesWaitForTheFirstCrawlAndStopWhenCancelled)
{
    root.makeFolder(QStringLiteral("Waited For"));
    auto index = makeIndex();
    QStringList answer;
    std::thread query(
        [&, contents = index->contents()] { answer = contents->folders({QStringLiteral("waited")}, 10); });
    startAndWaitForCrawl(*index);
    // The answer is written by the other thread, so it may be read only after the join.
    query.join();
    EXPECT_EQ(answer, QStringList{root.filePath("Waited For")});

    // An index that never crawls: the query waits until the cancel, which it sees within a tenth of a
    // second; without it the wait would end by itself only at firstCrawlWait.
    auto idle = makeIndex();
    CancellationToken token;
    ThreadWatch watch;
    auto waiting = std::async(std::launch::async, [&, contents = idle->contents()] {
        // The token is the current one just for the thread that opens the scope, so this has to
        // happen inside the task and before the query.
        const CurrentCancellation::Scope scope(token);
        watch.mark();
        try {
            (void)contents->taggedPaths(QStringLiteral("Red"));
        } catch (const CancellationError&) {
            return true;
        }
        return false;
    });
    // Cancelling once the thread is asleep tests that a wait in progress is ended, not merely that
    // a cancelled query is refused at its start.
    ASSERT_TRUE(watch.waitUntilAsleep());
    token.cancel();
    // Half of firstCrawlWait is the proof: a wait that ran out by itself would need the whole time
    // and would not be ready yet.
    ASSERT_EQ(waiting.wait_for(FolderIndexContents::firstCrawlWait / 2), std::future_status::ready)
        << "the cancel did not end the wait";
    // True stands for CancellationError; a query that returned normally gives false.
    EXPECT_TRUE(waiting.get());
}

TEST_F(FolderIndexTest, ReadsAgainTheFoldersWhereMountsCameOrWent)
{
    root.makeFolder(QStringLiteral("mnt/Disk"));
    root.makeFolder(QStringLiteral("Elsewhere"));
    auto index = makeIndex();
    startAndWaitForCrawl(*index);
    // The test emits the watcher's signal by hand with made-up entries, so no real mount is needed
    // and plain folders play the part of the disk's contents.
    MountTableWatcher watcher;
    index->follow(watcher);

    // What a mount brings shows below its point; a mount outside the roots is not read.
    root.makeFolder(QStringLiteral("mnt/Disk/Inside/Deeper"));
    // Also new on disk, but no mount point is near it: if it were found, the index would have read
    // more than the folder concerned.
    root.makeFolder(QStringLiteral("Elsewhere/Unseen"));
    const MountTableEntry disk{LocalPath::toBytes(root.filePath("mnt/Disk")), "ext4", "/dev/sdz1"};
    const MountTableEntry outside{"/somewhere/else", "ext4", "/dev/sdz2"};
    Q_EMIT watcher.mountsChanged({disk, outside});
    waitForChange(*index);
    EXPECT_EQ(found(*index, QStringLiteral("deeper")), QStringList{QStringLiteral("mnt/Disk/Inside/Deeper")});
    EXPECT_TRUE(found(*index, QStringLiteral("unseen")).isEmpty());

    ASSERT_TRUE(QDir(root.filePath("mnt/Disk/Inside")).removeRecursively());
    // The signal carries the whole table, so a mount that went shows by its absence. The outside
    // entry is in both lists and is no change.
    Q_EMIT watcher.mountsChanged({outside});
    waitForChange(*index);
    EXPECT_TRUE(found(*index, QStringLiteral("inside")).isEmpty()) << "what the unmounted disk held goes";
    // The mount point is a folder of the root and remains; what was below it is gone.
    EXPECT_EQ(found(*index, QStringLiteral("disk")), QStringList{QStringLiteral("mnt/Disk")});
}

TEST_F(FolderIndexTest, CrawlsAgainOnceEveryInterval)
{
    FolderIndex::Options options;
    options.roots = QStringList{root.path()};
    options.cacheFolder = cache.path();
    // Short enough for a second crawl to come within the test. The other tests leave the interval
    // at its default.
    options.refreshInterval = std::chrono::milliseconds(300);
    FolderIndex index(options);
    QSignalSpy crawls(&index, &FolderIndex::crawlFinished);
    index.start();
    ASSERT_TRUE(crawls.wait(30000));
    root.makeFolder(QStringLiteral("Later"));
    // wait() asks for a further signal and is not satisfied by the one already recorded, so this
    // is a second crawl, which nothing but the interval was asked to start.
    ASSERT_TRUE(crawls.wait(30000));
    EXPECT_EQ(found(index, QStringLiteral("later")), QStringList{QStringLiteral("Later")});
}
