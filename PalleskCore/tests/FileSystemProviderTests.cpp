/*
 * Checks the provider errors and the behaviour a file system provider gets from its base class:
 * default answers, the lookup of an existing item and the recursive search. The search is a walk
 * that lists folders breadth first and hands over one batch for each folder it could list, which
 * the tests read from a stream with next(). Where timing matters, a gate holds one listing open
 * while the test cancels, so that the outcome does not depend on how fast the threads run. The
 * last test calls walkItems() directly, with a listing function and a sink of its own.
 */
#include "CancellationToken.h"
#include "Error.h"
#include "FileSystemProviderError.h"
#include "InMemoryProvider.h"
#include "PlatformWords.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace Pallesk {
namespace {

using Kind = FileSystemProviderError::Kind;
using Testing::InMemoryProvider;

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(FileSystemProviderErrorTests, DescriptionsWordForWord)
{
    // The description names the last path component and ignores a trailing slash, so "/a/b/" is
    // shown as “b”; the root has no component and is shown as “/”. An empty reason still leaves
    // the space that follows the first sentence.
    const struct {
        FileSystemProviderError error;
        const char* description;
    } cases[] = {
        {FileSystemProviderError::notFound(s("/a/b/")), "“b” couldn’t be found."},
        {FileSystemProviderError::notFound(s("/")), "“/” couldn’t be found."},
        {FileSystemProviderError::permissionDenied(s("/etc/shadow")),
         "You don’t have permission to access “shadow”."},
        {FileSystemProviderError::alreadyExists(s("/y/x")), "An item named “x” already exists."},
        {FileSystemProviderError::readOnlyDisk(s("/media/cd")),
         "“cd” is on a read-only disk, so it can’t be changed."},
        {FileSystemProviderError::operationFailed(s("/srv/f"), s("The connection was lost.")),
         "“f” couldn’t be accessed. The connection was lost."},
        {FileSystemProviderError::operationFailed(s("/srv/f"), s("")), "“f” couldn’t be accessed. "},
        {FileSystemProviderError::notFound(s("/%1 and %2")), "“%1 and %2” couldn’t be found."},
    };
    for (const auto& row : cases) {
        // The path with "%1" and "%2" has to come through as written, so placeholders inside a
        // file name must not be filled in.
        EXPECT_EQ(row.error.description(), s(row.description));
        EXPECT_STREQ(row.error.what(), row.description);
    }
}

TEST(FileSystemProviderErrorTests, OnlyPermissionDeniedSuggestsARecovery)
{
    EXPECT_EQ(FileSystemProviderError::permissionDenied(s("/x")).recoverySuggestion(),
              PlatformWords::permissionDeniedSuggestion());
    for (const auto& error :
         {FileSystemProviderError::notFound(s("/x")), FileSystemProviderError::alreadyExists(s("/x")),
          FileSystemProviderError::readOnlyDisk(s("/x")),
          FileSystemProviderError::operationFailed(s("/x"), s("Why."))})
        EXPECT_EQ(error.recoverySuggestion(), std::nullopt) << error.what();
}

TEST(FileSystemProviderErrorTests, EqualityIsKindAndTexts)
{
    const auto x = FileSystemProviderError::alreadyExists(s("/x"));
    const auto yx = FileSystemProviderError::alreadyExists(s("/y/x"));
    // Both paths end in "x" and so read the same to the user, yet the errors differ because the
    // full path takes part in the comparison.
    EXPECT_EQ(x.description(), yx.description());
    EXPECT_FALSE(x == yx);
    EXPECT_TRUE(x == FileSystemProviderError::alreadyExists(s("/x")));
    EXPECT_FALSE(x == FileSystemProviderError::notFound(s("/x")));
    EXPECT_FALSE(FileSystemProviderError::operationFailed(s("/x"), s("A.")) ==
                 FileSystemProviderError::operationFailed(s("/x"), s("B.")));

    EXPECT_TRUE(isProviderError(std::make_exception_ptr(x), Kind::alreadyExists));
    EXPECT_FALSE(isProviderError(std::make_exception_ptr(x), Kind::notFound));
    // An exception of another type, or a null pointer, is answered with false, so a caller can
    // pass on whatever it caught without checking it first.
    EXPECT_FALSE(isProviderError(std::make_exception_ptr(CancellationError()), Kind::notFound));
    EXPECT_FALSE(isProviderError(nullptr, Kind::notFound));
}

// Records what the default functions hand on.
class RecordingProvider : public InMemoryProvider {
public:
    FileWriterPtr makeWriter(const QString& path) override
    {
        // The path is all the test looks at, so no writer has to be made and a null pointer is
        // returned.
        writerPaths.append(path);
        return nullptr;
    }
    QStringList writerPaths;
};

TEST(FileSystemProviderTests, Defaults)
{
    RecordingProvider provider;
    const auto item = Testing::makeItem(s("/a/b"));
    EXPECT_EQ(provider.homePath(), provider.rootPath());
    EXPECT_FALSE(provider.areOnDifferentVolumes(s("/a"), s("/b")));
    EXPECT_EQ(provider.availableCapacity(s("/")), std::nullopt);
    EXPECT_FALSE(provider.isReadOnly(s("/")));
    EXPECT_EQ(provider.url(s("/a")), std::nullopt);
    EXPECT_EQ(provider.contentType(s("/a")), std::nullopt);
    EXPECT_FALSE(provider.forbidsFiles(s("/")));
    EXPECT_FALSE(provider.listsManagedObjects());
    EXPECT_EQ(provider.listColumnTitles(s("/any")), ListColumnTitles::standard());
    EXPECT_EQ(provider.copyablePath(item), s("/a/b"));
    provider.disconnect();

    (void)provider.makeSizedWriter(s("/new.bin"), 1234);
    (void)provider.makeSizedWriter(s("/other.bin"), std::nullopt);
    // The default makeSizedWriter() drops the size and hands the path to makeWriter(), with or
    // without a size given.
    EXPECT_EQ(provider.writerPaths, (QStringList{s("/new.bin"), s("/other.bin")}));
}

TEST(FileSystemProviderTests, ExistingItem)
{
    InMemoryProvider provider;
    provider.addFile(s("/here"), 5);
    provider.failPath(s("/locked"), FileSystemProviderError::permissionDenied(s("/locked")));
    // The error names another path than the one asked for, to show that the kind alone decides.
    provider.failPath(s("/elsewhere"), FileSystemProviderError::notFound(s("/some/other/path")));

    EXPECT_EQ(provider.existingItem(s("/here"))->sizeInBytes, 5);
    EXPECT_EQ(provider.existingItem(s("/missing")), std::nullopt);
    EXPECT_EQ(provider.existingItem(s("/elsewhere")), std::nullopt)
        << "notFound means absent whatever its path";
    try {
        (void)provider.existingItem(s("/locked"));
        FAIL() << "permissionDenied must pass on";
    } catch (const FileSystemProviderError& error) {
        EXPECT_EQ(error, FileSystemProviderError::permissionDenied(s("/locked")));
    }
}

// Reads a walk to its end, one list of paths per batch.
std::vector<QStringList> drain(FileItemBatchStream& stream)
{
    std::vector<QStringList> batches;
    // The loop ends when next() gives no batch. An empty batch is still a batch, so it adds an
    // empty list, and the result can tell an empty folder from the end of the walk.
    while (auto batch = stream->next()) {
        QStringList paths;
        for (const auto& item : *batch)
            paths.append(item.path);
        batches.push_back(paths);
    }
    return batches;
}

TEST(DefaultSearchItemsTests, WalksBreadthFirstInListingOrder)
{
    const auto provider = std::make_shared<InMemoryProvider>();
    provider->addFile(s("/A/f"));
    provider->addFile(s("/A/g"));
    provider->addFolder(s("/A/B"));
    provider->addFolder(s("/A/C"));
    provider->addFolder(s("/A/B/D"));
    provider->addFile(s("/A/C/h"));

    auto stream = provider->searchItems(s("/A"));
    // One batch for each listed folder: /A first, then B and C in the order /A listed them, then
    // D, which was found while listing B and is empty, hence the empty batch at the end.
    const std::vector<QStringList> expected{
        {s("/A/f"), s("/A/g"), s("/A/B"), s("/A/C")}, {s("/A/B/D")}, {s("/A/C/h")}, {}};
    EXPECT_EQ(drain(stream), expected);
    EXPECT_EQ(provider->listedFolders(), (QStringList{s("/A"), s("/A/B"), s("/A/C"), s("/A/B/D")}));
}

TEST(DefaultSearchItemsTests, AnEmptyFolderGivesOneEmptyBatch)
{
    const auto provider = std::make_shared<InMemoryProvider>();
    provider->addFolder(s("/empty"));
    auto stream = provider->searchItems(s("/empty"));
    // The vector holds one empty list; a walk that gave no batch at all would leave the vector
    // itself empty.
    EXPECT_EQ(drain(stream), std::vector<QStringList>{QStringList()});
}

TEST(DefaultSearchItemsTests, HiddenItemsLinksAndPackages)
{
    const auto provider = std::make_shared<InMemoryProvider>();
    provider->addFolder(s("/r/.git"));
    provider->addFile(s("/r/.git/config"));
    provider->addFile(s("/r/.env"));
    // Made as a directory too, so that the link flag is what keeps the walk out of it. The file
    // added below it would show up in a second batch if the walk went in.
    auto link = Testing::makeItem(s("/r/link"), true);
    link.isSymbolicLink = true;
    provider->addItem(link);
    provider->addFile(s("/r/link/inside"));
    auto package = Testing::makeItem(s("/r/App.app"), true);
    package.isPackage = true;
    provider->addItem(package);
    provider->addFile(s("/r/App.app/inside"));

    auto stream = provider->searchItems(s("/r"));
    // Hidden items are left out of the batch altogether, while the link and the package are
    // reported but not entered.
    EXPECT_EQ(drain(stream), std::vector<QStringList>{(QStringList{s("/r/link"), s("/r/App.app")})});
    EXPECT_EQ(provider->listedFolders(), QStringList{s("/r")})
        << "hidden folders, links and packages are not entered";
}

TEST(DefaultSearchItemsTests, AnUnreadableSubfolderIsSkipped)
{
    const auto provider = std::make_shared<InMemoryProvider>();
    provider->addFolder(s("/s/locked"));
    provider->addFile(s("/s/locked/secret"));
    provider->addFolder(s("/s/open"));
    provider->addFile(s("/s/open/file"));
    provider->failPath(s("/s/locked"), FileSystemProviderError::permissionDenied(s("/s/locked")));

    auto stream = provider->searchItems(s("/s"));
    // The locked folder is still reported as an item of /s. Its own failed listing gives no batch,
    // not even an empty one, and the walk goes on with the next folder.
    const std::vector<QStringList> expected{{s("/s/locked"), s("/s/open")}, {s("/s/open/file")}};
    EXPECT_EQ(drain(stream), expected);
}

TEST(DefaultSearchItemsTests, AMissingStartEndsTheStreamWithNotFound)
{
    const auto provider = std::make_shared<InMemoryProvider>();
    // Starting the search does not throw; the error waits in the stream and comes out of the first
    // next().
    auto stream = provider->searchItems(s("/nowhere"));
    try {
        (void)stream->next();
        FAIL() << "no batch may come from a missing folder";
    } catch (const FileSystemProviderError& error) {
        EXPECT_EQ(error, FileSystemProviderError::notFound(s("/nowhere")));
    }
}

// A gate that a listing waits at until the test opens it.
struct Gate {
    // Guards both flags below.
    std::mutex mutex;
    // Carries both signals. Each waiter checks its own flag, so a wake-up meant for the other side
    // does no harm.
    std::condition_variable changed;
    bool reached = false;
    bool open = false;

    // Called from the listing. It announces its arrival before it blocks, so awaitReached() can
    // return while the listing is held here.
    void wait()
    {
        std::unique_lock lock(mutex);
        reached = true;
        changed.notify_all();
        // The flag is checked before sleeping, so a release() that came first is not missed. Once
        // open, the gate stays open and later calls pass straight through.
        changed.wait(lock, [this] { return open; });
    }
    // Returns once a listing stands at the gate, or at once if one has already been there.
    void awaitReached()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return reached; });
    }
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

// Waits (up to 30 s) until the walk has let go of the provider, which it does when it ends.
bool awaitWalkEnd(const std::shared_ptr<InMemoryProvider>& provider)
{
    QElapsedTimer timer;
    timer.start();
    // The test must hold exactly one reference of its own. The count then falls to 1 when the walk
    // drops its share; another copy in the test would make this run into the time limit.
    while (provider.use_count() > 1 && timer.elapsed() < 30'000)
        QThread::msleep(5);
    return provider.use_count() == 1;
}

TEST(DefaultSearchItemsTests, DroppingTheStreamCancelsTheWalk)
{
    auto provider = std::make_shared<InMemoryProvider>();
    for (const char* folder : {"/w/a", "/w/b", "/w/c"})
        provider->addFolder(s(folder));
    // The hook refers to this local gate, so the walk has to be over before the test returns.
    Gate gate;
    // Stops only the listing of /w/a; the one of /w passes, so the first batch can be read.
    provider->setListingHook([&gate](const QString& path) {
        if (path == QLatin1String("/w/a"))
            gate.wait();
    });

    auto stream = provider->searchItems(s("/w"));
    ASSERT_TRUE(stream->next());
    // The order matters: wait until /w/a is being listed, drop the stream, then open the gate.
    // Opened earlier, the walk could reach /w/b before it is cancelled.
    gate.awaitReached();
    stream.reset();
    gate.release();

    ASSERT_TRUE(awaitWalkEnd(provider));
    EXPECT_EQ(provider->listedFolders(), (QStringList{s("/w"), s("/w/a")}))
        << "the listing under way completes, no listing starts after the cancellation";
}

TEST(DefaultSearchItemsTests, ACancelledConsumerGetsCancellationError)
{
    const auto provider = std::make_shared<InMemoryProvider>();
    provider->addFolder(s("/w/a"));
    Gate gate;
    provider->setListingHook([&gate](const QString& path) {
        if (path == QLatin1String("/w/a"))
            gate.wait();
    });
    auto stream = provider->searchItems(s("/w"));
    CancellationToken consumer;
    // Makes the consumer's token the current one until the end of the test. The stream was made
    // before this, so the token concerns the reading and not the start of the walk.
    CurrentCancellation::Scope scope(consumer);
    ASSERT_TRUE(stream->next());
    gate.awaitReached();
    consumer.cancel();
    // The walk is held at the gate and can deliver nothing, so next() can only return by noticing
    // the cancellation.
    EXPECT_THROW((void)stream->next(), CancellationError);
    stream.reset();
    gate.release();
    EXPECT_TRUE(awaitWalkEnd(provider));
}

TEST(WalkItemsTests, CancellationIsNeverSkippedLikeAnUnreadableFolder)
{
    QList<QList<FileItem>> batches;
    const auto sink = [&batches](QList<FileItem> batch) { batches.append(batch); };
    // Two subfolders, so that a walk that wrongly went on after /t/sub would be seen listing
    // /t/next.
    const auto start =
        QList<FileItem>{Testing::makeItem(s("/t/sub"), true), Testing::makeItem(s("/t/next"), true)};

    // A subfolder whose listing reports cancellation ends the walk.
    EXPECT_THROW(walkItems(
                     s("/t"),
                     [&](const QString& path) -> QList<FileItem> {
                         if (path == QLatin1String("/t"))
                             return start;
                         throw CancellationError();
                     },
                     sink),
                 CancellationError);

    // So does a listing that failed otherwise because the walk was cancelled under it.
    CancellationToken token;
    CurrentCancellation::Scope scope(token);
    QStringList listed;
    EXPECT_THROW(walkItems(
                     s("/t"),
                     [&](const QString& path) -> QList<FileItem> {
                         listed.append(path);
                         if (path == QLatin1String("/t"))
                             return start;
                         // The token is cancelled first and an ordinary error thrown after it.
                         // Judged by the error alone, the folder would be skipped and the walk
                         // continued, so the token has to be looked at as well.
                         token.cancel();
                         throw FileSystemProviderError::operationFailed(path, s("Interrupted."));
                     },
                     sink),
                 CancellationError);
    // /t/next is missing because the walk ended at the failure in /t/sub.
    EXPECT_EQ(listed, (QStringList{s("/t"), s("/t/sub")}));
}

} // namespace
} // namespace Pallesk
