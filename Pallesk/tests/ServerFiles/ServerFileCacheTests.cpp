/*
 * Checks how local copies of server files are named, downloaded, reused, shared between callers
 * and dropped. The path and freshness rules are tested on their own; the fixture tests put a file
 * on a WebDAV server, hand the resulting item to the cache, then compare the copy on disk, the GET
 * requests the server counted and the files left below the cache folder. The two tests about
 * waiting callers hold a download inside its progress closure with a gate, so that callers join
 * and leave at a known moment. Tests about outdated listings deliberately pass an item that the
 * server has since replaced or deleted.
 */
#include "AppDelegate.h"
#include "PreviewFileSource.h"
#include "ServerFileCache.h"
#include "ServerFilesTestSupport.h"

#include "Error.h"
#include "FileSystemChange.h"
#include "InMemoryProvider.h"
#include "Jobs.h"
#include "NotificationCenter.h"
#include "TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <sys/stat.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// Returns the path with its modification date in UTC and hands the permission bits out through
// mode, which must not be null.
std::pair<QString, QDateTime> fileFacts(const QString& path, mode_t* mode)
{
    struct stat status {};
    // An EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
    // stat the function goes on with the zeroed struct, so mode becomes 0 and the caller's
    // comparison fails as well.
    EXPECT_EQ(::stat(path.toUtf8().constData(), &status), 0) << path.toStdString();
    *mode = status.st_mode & 07777;
    // The mask above drops the file type but keeps the setuid, setgid and sticky bits, so a test
    // for exactly 0444 also proves that none of those is set.
    return {path, QFileInfo(path).lastModified().toUTC()};
}

// Collects the files at any depth by calling itself for each folder. Folders are not listed
// themselves, so a tree of empty folders gives an empty list, and so does a folder that does not
// exist.
QStringList filesBelow(const QString& folder)
{
    QStringList found;
    QDir dir(folder);
    // Hidden entries are included so that a temporary file with a leading dot would be noticed.
    // Without NoDotAndDotDot the recursion would follow "." and ".." and not end.
    for (const auto& entry : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (entry.isDir())
            found += filesBelow(entry.filePath());
        else
            found.append(entry.filePath());
    }
    return found;
}

// A gate that a download's progress closure waits at until the test opens it.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    // Never goes back to false: once the gate is open, all later progress reports pass straight
    // through.
    bool isOpen = false;
    void wait()
    {
        std::unique_lock lock(mutex);
        // The predicate lets a caller through at once if the gate was opened before it arrived.
        // The limit of 20 seconds frees the download's thread when a test fails before it reaches
        // open(); wait() then returns as if the gate were open.
        opened.wait_for(lock, std::chrono::seconds(20), [this] { return isOpen; });
    }
    void open()
    {
        // The flag changes under the same mutex that wait() checks it with, so a waiter cannot
        // read false, miss the notification and then go to sleep.
        std::lock_guard lock(mutex);
        isOpen = true;
        opened.notify_all();
    }
};

} // namespace

// Gives each test an empty cache in a temporary folder of its own. The folder is declared first
// because the cache's path is built from it, and it is therefore also destroyed last.
class ServerFileCacheTest : public ::testing::Test {
protected:
    TemporaryFolder folder;
    ServerFileCache cache{folder.filePath("Server Files")};
    std::shared_ptr<WebDAVFileSystemProvider> server = connectWebDAV(webDAVServer(), WebDAVRealm::anonymous);
};

// Pins down how a server path becomes a local one. The test only compares strings, so it downloads
// nothing.
TEST(ServerFileCachePaths, ServerPathsStayInsideTheProviderFolder)
{
    ServerFileCache cache(QStringLiteral("/cache"));
    InMemoryProvider provider;
    const QString base = cache.providerFolder(provider);
    EXPECT_EQ(QFileInfo(base).fileName().size(), 16);
    EXPECT_EQ(QFileInfo(base).fileName(), QFileInfo(base).fileName().toLower());
    // Each path component is translated by itself. An ordinary name stays as it is, an empty one
    // becomes "%", and "." or ".." becomes "%" plus its percent-encoded form, so "/a/.." gives
    // "a/%%2E%2E" and cannot climb out. A file really named "%2E%2E" has its own percent signs
    // encoded, giving "%%252E%252E", so it does not collide with the escape of "..". Leading
    // slashes are dropped without leaving an empty component.
    struct Case {
        const char* path;
        const char* expected; // below the provider folder
    } cases[] = {
        {"/docs/a.txt", "docs/a.txt"},
        {"///docs/a.txt", "docs/a.txt"},
        {"/a/../../../.bashrc", "a/%%2E%2E/%%2E%2E/%%2E%2E/.bashrc"},
        {"/a//b", "a/%/b"},
        {"/./x", "%%2E/x"},
        {"/%2E%2E/x", "%%252E%252E/x"},
        {"/\xc3\xa9t\xc3\xa9/r\xc3\xa9sum\xc3\xa9 1.txt", "\xc3\xa9t\xc3\xa9/r\xc3\xa9sum\xc3\xa9 1.txt"},
    };
    for (const auto& c : cases) {
        const QString local = cache.localPath(makeItem(QString::fromUtf8(c.path)), provider);
        EXPECT_EQ(local, base + "/" + QString::fromUtf8(c.expected)) << c.path;
        EXPECT_EQ(QDir::cleanPath(local), local) << c.path << ": no component is undone by a clean-up";
    }
    // A name that is "%" plus an escape can never meet the escape of another name.
    EXPECT_NE(cache.localPath(makeItem("/%"), provider), cache.localPath(makeItem("/a//"), provider));
}

// Takes one path through its states in order: no copy, fresh copy, outdated copy. Each step relies
// on what the previous one left in the cache.
TEST_F(ServerFileCacheTest, FetchMakesAReadOnlyCopyWithTheServerDateAndReusesItWhileFresh)
{
    const FileItem item = putFile(*server, "/docs/a.txt", "first version");
    std::vector<qint64> reports;
    // The closure runs during the download, and fetch returns only when the copy is complete, so
    // reports can be read right after it.
    const QString copy = cache.fetch(item, server, [&](qint64 bytes) { reports.push_back(bytes); });

    EXPECT_EQ(copy, cache.providerFolder(*server) + "/docs/a.txt");
    mode_t mode = 0;
    const auto [path, date] = fileFacts(copy, &mode);
    EXPECT_EQ(mode, 0444);
    // Compared in whole seconds because the HTTP dates a WebDAV server gives have no finer
    // resolution.
    EXPECT_EQ(date.toSecsSinceEpoch(), item.modifiedAt->toSecsSinceEpoch());
    // Reports are running totals, not increments: the last one is the full length of "first
    // version", 13 bytes.
    EXPECT_EQ(reports.back(), 13);
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "first version");
    EXPECT_EQ(filesBelow(folder.filePath("Server Files")), QStringList{copy}) << "no temporary file stays";
    mode_t rootMode = 0;
    (void)fileFacts(folder.filePath("Server Files"), &rootMode);
    EXPECT_EQ(rootMode, 0700) << "copies of private files";

    // Fresh: no second request, no report.
    reports.clear();
    // The same item is passed again, so size and date still match the copy. A second download
    // would show up both in reports, which was cleared first, and in the GET count.
    EXPECT_EQ(cache.fetch(item, server, [&](qint64 bytes) { reports.push_back(bytes); }), copy);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(requestCount(webDAVServer(), "GET", "/docs/a.txt"), 1);

    // The server's copy changed: downloaded again over the old one.
    const FileItem changed = putFile(*server, "/docs/a.txt", "second, longer version");
    // The new text has 22 bytes instead of 13, so the copy counts as outdated even if both uploads
    // fall within the same second.
    EXPECT_EQ(cache.fetch(changed, server), copy);
    // A QFile that is already open refuses to open again, and the old handle may still belong to
    // the replaced file, so it is closed before reading the new content.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "second, longer version");

    // An empty file is an empty copy, reported once with 0.
    const FileItem empty = putFile(*server, "/empty.txt", {});
    reports.clear();
    EXPECT_EQ(QFileInfo(cache.fetch(empty, server, [&](qint64 bytes) { reports.push_back(bytes); })).size(),
              0);
    EXPECT_EQ(reports, std::vector<qint64>{0});
}

// Tests the freshness rule alone, with a copy of 5 bytes whose date is set by hand so that the
// differences are exact.
TEST(ServerFileCacheFreshness, SizesAndDatesDecide)
{
    TemporaryFolder folder;
    const QString path = folder.write("copy.txt", "12345");
    const QDateTime stamp = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    QFile file(path);
    // setFileTime works only on an open file, hence the opening although nothing is written.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    file.close();
    // Sizes must be equal and dates less than one second apart: 900 ms later is still fresh, 1000
    // ms in either direction is not. An item with neither size nor date gives nothing to compare,
    // so an existing copy counts as fresh.
    struct Case {
        const char* name;
        std::optional<qint64> size;
        std::optional<QDateTime> date;
        bool fresh;
    } cases[] = {
        {"same size and date", 5, stamp, true},
        {"0.9 s apart", 5, stamp.addMSecs(900), true},
        {"1.0 s apart", 5, stamp.addMSecs(1000), false},
        {"1.0 s earlier", 5, stamp.addMSecs(-1000), false},
        {"other size", 6, stamp, false},
        {"no size, no date", std::nullopt, std::nullopt, true},
    };
    for (const auto& c : cases) {
        FileItem item = makeItem("/copy.txt");
        // Both fields are overwritten for each row, including with nullopt, so only the row
        // decides the result.
        item.sizeInBytes = c.size;
        item.modifiedAt = c.date;
        EXPECT_EQ(ServerFileCache::isFresh(path, item), c.fresh) << c.name;
    }
    // The copy has to exist before size and date matter.
    EXPECT_FALSE(ServerFileCache::isFresh(folder.filePath("missing"), makeItem("/missing")));
}

TEST_F(ServerFileCacheTest, CallersShareOneDownloadThatStopsOnlyWithItsLastWaiter)
{
    // 3 MiB, so that the download has more to report after the gate opens and the second caller
    // can hear some of it.
    const QByteArray bytes(3 << 20, 'x');
    const FileItem item = putFile(*server, "/shared.bin", bytes);
    Gate gate;
    // Atomic because the progress closures run away from the test's own thread, which reads a
    // counter at the end.
    std::atomic<int> firstReports{0};
    std::atomic<int> secondReports{0};
    QObject receiver;
    const auto first = Jobs::runOnThread(
        &receiver, [&] { return cache.fetch(item, server, [&](qint64) { ++firstReports, gate.wait(); }); },
        [](JobResult<QString>&) {});
    // The first caller must be registered before the second starts; otherwise it would not be
    // certain which of them began the download and which joined it.
    ASSERT_TRUE(waitUntil([&] { return cache.waitingCount(item, *server) == 1; }));
    std::optional<QString> secondResult;
    Jobs::runOnThread(
        &receiver, [&] { return cache.fetch(item, server, [&](qint64) { ++secondReports; }); },
        [&](JobResult<QString>& result) {
            secondResult = result.hasValue() ? result.get() : QString("failed");
        });
    ASSERT_TRUE(waitUntil([&] { return cache.waitingCount(item, *server) == 2; }));
    EXPECT_TRUE(cache.isDownloading(item, *server));

    // The first caller leaves; the second still gets the file.
    first.cancel();
    // The gate stays shut until the count is back at 1, so the first caller is known to have left
    // before the progress goes on.
    ASSERT_TRUE(waitUntil([&] { return cache.waitingCount(item, *server) == 1; }));
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return secondResult.has_value(); }));
    EXPECT_EQ(*secondResult, cache.localPath(item, *server));
    EXPECT_EQ(QFileInfo(*secondResult).size(), bytes.size());
    EXPECT_GT(secondReports.load(), 0) << "a waiter that joins hears the progress too";
    EXPECT_FALSE(cache.isDownloading(item, *server));
    // Two callers and one cancellation, yet a single GET: the second neither started a download
    // nor restarted the first one's.
    EXPECT_EQ(requestCount(webDAVServer(), "GET", "/shared.bin"), 1);
}

TEST_F(ServerFileCacheTest, TheLastWaiterLeavingCancelsTheDownloadAndLeavesNothing)
{
    const FileItem item = putFile(*server, "/gone.bin", QByteArray(1 << 20, 'y'));
    Gate gate;
    // Empty until the job has ended, which keeps "still running" apart from "ended without being
    // cancelled".
    std::optional<bool> cancelled;
    QObject receiver;
    const auto job = Jobs::runOnThread(
        &receiver, [&] { return cache.fetch(item, server, [&](qint64) { gate.wait(); }); },
        [&](JobResult<QString>& result) { cancelled = result.isCancelled(); });
    ASSERT_TRUE(waitUntil([&] { return cache.waitingCount(item, *server) == 1; }));
    job.cancel();
    ASSERT_TRUE(waitUntil([&] { return cancelled.has_value(); }));
    EXPECT_TRUE(*cancelled);
    // Checked while the gate is still shut: the abandoned download no longer counts for this item
    // although its progress closure has not been let go.
    EXPECT_FALSE(cache.isDownloading(item, *server)) << "a new request starts a download of its own";
    gate.open();
    // Polled rather than checked once, because the caller gets its cancellation before the held
    // download has had the chance to clean up after itself.
    ASSERT_TRUE(waitUntil([&] { return filesBelow(folder.filePath("Server Files")).isEmpty(); }))
        << filesBelow(folder.filePath("Server Files")).join(", ").toStdString();

    // A missing file fails with the provider's error and leaves nothing either.
    FileItem missing = makeItem("/never-there.txt");
    // Caught by hand instead of with EXPECT_THROW because the error's kind is checked too.
    try {
        (void)cache.fetch(missing, server);
        ADD_FAILURE() << "a missing file was fetched";
    } catch (const FileSystemProviderError& error) {
        EXPECT_EQ(error.kind(), FileSystemProviderError::Kind::notFound);
    }
    EXPECT_TRUE(filesBelow(folder.filePath("Server Files")).isEmpty());
}

// Server panes are not watched, so a listing may be older than the file: a file that shrank since it was
// listed opens as the server holds it now (held to that size), the panes hear that its folder changed, and
// the copy serves the old listing too until the pane lists the folder anew.
TEST_F(ServerFileCacheTest, AFileThatShrankSinceItWasListedOpensAsItIsNow)
{
    // The item is kept as the outdated listing: it says 1048576 bytes, while the second upload
    // leaves 300000 on the server.
    const FileItem listed = putFile(*server, "/docs/app.log", QByteArray(1 << 20, 'r'));
    const FileItem now = putFile(*server, "/docs/app.log", QByteArray(300000, 's'));
    QList<FileSystemChange> changes;
    QObject receiver;
    NotificationCenter::shared().observe(Notifications::fileSystemDidChange, &receiver,
                                         [&](const Notification& notification) {
                                             if (auto change = FileSystemChange::from(notification))
                                                 changes.append(*change);
                                         });
    const ServerFileCache::Copy copy = cache.fetchCopy(listed, server);
    EXPECT_EQ(copy.path, cache.localPath(listed, *server));
    EXPECT_EQ(copy.item.path, listed.path);
    // The returned item describes the server's file as it is now, not the listing that was passed
    // in.
    EXPECT_EQ(copy.item.sizeInBytes, 300000);
    QFile file(copy.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(300000, 's'));
    const FileSystemChange docs{server->id(), {QStringLiteral("/docs")}};
    ASSERT_TRUE(waitUntil([&] { return !changes.isEmpty(); }));
    // Exactly one change, naming the provider and the containing folder rather than the file.
    EXPECT_EQ(changes, QList<FileSystemChange>{docs});
    EXPECT_EQ(cache.cachedPath(now, *server), copy.path) << "fresh for the server's item";

    // Asked again from the old listing: the server is asked, its item matches the copy, nothing is fetched.
    EXPECT_EQ(cache.fetchCopy(listed, server).path, copy.path);
    EXPECT_EQ(requestCount(webDAVServer(), "GET", "/docs/app.log"), 1);
    // The item was outdated again, so the panes are told again, although the copy itself could be
    // reused.
    ASSERT_TRUE(waitUntil([&] { return changes.size() == 2; }));

    // From a listing that is current, the copy is used without a word to the server or the panes.
    const ServerFileCache::Copy again = cache.fetchCopy(now, server);
    EXPECT_EQ(again.path, copy.path);
    EXPECT_EQ(again.item.sizeInBytes, 300000);
    // Runs pending events first, so that a change still waiting for delivery would be counted
    // before the size is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.size(), 2);
    EXPECT_EQ(filesBelow(folder.filePath("Server Files")), QStringList{copy.path});
}

// The failure still announces the folder as changed, so that a pane can drop the entry that led to
// it.
TEST_F(ServerFileCacheTest, AFileGoneFromTheServerSinceItWasListedFailsAndItsFolderIsListedAgain)
{
    const FileItem listed = putFile(*server, "/docs/gone.txt", "gone");
    server->deleteItem(listed.path);
    QList<FileSystemChange> changes;
    QObject receiver;
    NotificationCenter::shared().observe(Notifications::fileSystemDidChange, &receiver,
                                         [&](const Notification& notification) {
                                             if (auto change = FileSystemChange::from(notification))
                                                 changes.append(*change);
                                         });
    EXPECT_ANY_THROW((void)cache.fetchCopy(listed, server));
    ASSERT_TRUE(waitUntil([&] { return !changes.isEmpty(); }));
    EXPECT_EQ(changes, (QList<FileSystemChange>{{server->id(), {QStringLiteral("/docs")}}}));
    EXPECT_EQ(filesBelow(folder.filePath("Server Files")), QStringList{});
}

TEST_F(ServerFileCacheTest, ACopyBeingEditedIsKeptWhateverTheServerHolds)
{
    const FileItem item = putFile(*server, "/edited.txt", "server text");
    const QString copy = cache.fetch(item, server);
    ::chmod(copy.toUtf8().constData(), 0644);
    // The chmod before this is needed because fetch leaves its copies at 0444, which an ordinary
    // user cannot open for writing.
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("my edits, longer than the server's");
    file.close();
    const FileItem changed = putFile(*server, "/edited.txt", "someone else's text");
    // The control case: the copy now has 34 bytes and the server's item 19, so without an editor
    // claiming it the copy is outdated.
    EXPECT_FALSE(cache.cachedPath(changed, *server));
    // The cache asks this closure with the local path. A true answer outranks size and date, so
    // cachedPath and fetch both return the copy and the edits are not overwritten.
    cache.isEditing = [&](const QString& path) { return path == copy; };
    EXPECT_EQ(cache.cachedPath(changed, *server), copy);
    EXPECT_EQ(cache.fetch(changed, server), copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "my edits, longer than the server's");
    // The same path of another provider lives elsewhere.
    InMemoryProvider other;
    EXPECT_NE(cache.localPath(item, other), cache.localPath(item, *server));
}

// Goes through the shared preview source and the shared cache, not through the fixture's cache, so
// the copy lands below the user's generic cache location.
TEST_F(ServerFileCacheTest, ThePreviewShowsServerFilesFromTheSharedCache)
{
    // Must come before the source is used: it connects the preview to the server file cache.
    AppDelegate::installServerFilePreviews();
    const PreviewFileSource& source = PreviewFileSource::shared();
    const FileItem item = putFile(*server, "/preview.txt", "shown in the preview");
    FileSystemProviderPtr provider = server;
    EXPECT_FALSE(source.cachedCopy(item, provider));
    EXPECT_FALSE(source.isDownloading(item, provider));
    std::vector<qint64> reports;
    const QString copy = source.download(item, provider, [&](qint64 bytes) { reports.push_back(bytes); });
    // "shown in the preview" has 20 bytes, and the last report carries the total.
    EXPECT_EQ(reports.back(), 20);
    EXPECT_EQ(copy, ServerFileCache::shared().localPath(item, *server));
    EXPECT_TRUE(copy.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                                "/Pallesk/Server Files/"));
    EXPECT_EQ(source.cachedCopy(item, provider), copy);
}
