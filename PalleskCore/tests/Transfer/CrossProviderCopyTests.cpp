#include "Error.h"
#include "FileSystemProviderError.h"
#include "ManualClock.h"
#include "TemporaryFolder.h"
#include "TransferError.h"
#include "TransferListingCache.h"
#include "TransferTestSupport.h"

#include "LocalFileSystemProvider.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Pallesk;
using namespace Pallesk::Testing;
using Operation = DirectoryTestProvider::Operation;

namespace {

class CrossProviderCopyTest : public ::testing::Test {
protected:
    QString at(const QString& relative) const { return folder.filePath(relative); }
    void write(const QString& relative, const QByteArray& contents) const
    {
        writeLocalFile(at(relative), contents);
    }
    [[nodiscard]] QByteArray read(const QString& relative) const { return readLocalFile(at(relative)); }
    [[nodiscard]] QStringList names(const QString& relative) const { return localNames(at(relative)); }
    void link(const QString& target, const QString& relative) const { QFile::link(target, at(relative)); }

    EngineRun transfer(TransferKind kind, const QStringList& sources, const QString& destination,
                       const FileSystemProviderPtr& from, const FileSystemProviderPtr& to,
                       const EngineOptions& options = {}) const
    {
        QStringList paths;
        for (const auto& source : sources)
            paths.append(at(source));
        return runEngine(makeRequest(kind, paths, from, at(destination), to), options);
    }

    TemporaryFolder folder;
    std::shared_ptr<DirectoryTestProvider> local =
        std::make_shared<DirectoryTestProvider>(QStringLiteral("local"));
    std::shared_ptr<DirectoryTestProvider> server =
        std::make_shared<DirectoryTestProvider>(QStringLiteral("server"), QString(), false, 4096);
};

} // namespace

TEST_F(CrossProviderCopyTest, EmptyFileAndEmptyFolderArrive)
{
    write(QStringLiteral("src/empty.txt"), {});
    folder.makeFolder(QStringLiteral("src/nothing"));
    folder.makeFolder(QStringLiteral("dst"));
    const auto run =
        transfer(TransferKind::copy, {QStringLiteral("src/empty.txt"), QStringLiteral("src/nothing")},
                 QStringLiteral("dst"), local, server);
    ASSERT_FALSE(run.error) << run.errorText().toStdString();
    EXPECT_EQ(names(QStringLiteral("dst")),
              (QStringList{QStringLiteral("empty.txt"), QStringLiteral("nothing")}));
    EXPECT_EQ(QFile(at(QStringLiteral("dst/empty.txt"))).size(), 0);
    EXPECT_EQ(server->count(Operation::makeWriter), 1);
    EXPECT_EQ(server->count(Operation::finish), 1);
    EXPECT_EQ(run.reports.last().completedFiles, 1);
    EXPECT_EQ(run.reports.last().totalFiles, 1);
}

TEST_F(CrossProviderCopyTest, LinksToFilesArriveAsFilesAndLinksToFoldersStayOut)
{
    write(QStringLiteral("src/t/file.txt"), "content");
    write(QStringLiteral("src/t/sub/x"), "x");
    link(QStringLiteral("file.txt"), QStringLiteral("src/t/toFile"));
    link(QStringLiteral("sub"), QStringLiteral("src/t/toFolder"));
    folder.makeFolder(QStringLiteral("dst"));
    const auto run =
        transfer(TransferKind::copy, {QStringLiteral("src/t")}, QStringLiteral("dst"), local, server);
    ASSERT_FALSE(run.error) << run.errorText().toStdString();
    EXPECT_EQ(names(QStringLiteral("dst/t")),
              (QStringList{QStringLiteral("file.txt"), QStringLiteral("sub"), QStringLiteral("toFile")}));
    EXPECT_FALSE(QFileInfo(at(QStringLiteral("dst/t/toFile"))).isSymLink());
    EXPECT_EQ(read(QStringLiteral("dst/t/toFile")), "content");
}

// A write error in the middle of a folder removes the partial file and keeps what arrived: the item
// finished before, and the files finished before it in the same folder, complete; a move leaves its source
// whole.
TEST_F(CrossProviderCopyTest, AFailedCopyKeepsWhatArrived)
{
    for (const auto kind : {TransferKind::copy, TransferKind::move}) {
        SCOPED_TRACE(kind == TransferKind::copy ? "copy" : "move");
        const auto base = kind == TransferKind::copy ? QStringLiteral("copy/") : QStringLiteral("move/");
        write(base + QStringLiteral("src/first"), "first");
        write(base + QStringLiteral("src/t/a"), patternBytes(10000, 1));
        write(base + QStringLiteral("src/t/b"), patternBytes(10000, 2));
        write(base + QStringLiteral("src/t/sub/c"), patternBytes(10000, 3));
        folder.makeFolder(base + QStringLiteral("dst"));
        auto source = std::make_shared<DirectoryTestProvider>(QStringLiteral("src"), QString(), true, 4096);
        auto destination =
            std::make_shared<DirectoryTestProvider>(QStringLiteral("server"), QString(), false, 4096);
        int writesOfB = 0;
        destination->setFault([&](Operation operation, const QString& path) {
            if (operation == Operation::write && path.endsWith(QStringLiteral("/b")) && ++writesOfB == 2)
                throw GenericError(QStringLiteral("The connection was lost."));
        });
        const auto run = transfer(kind, {base + QStringLiteral("src/first"), base + QStringLiteral("src/t")},
                                  base + QStringLiteral("dst"), source, destination);
        EXPECT_EQ(run.errorText(), QStringLiteral("The connection was lost."));
        EXPECT_EQ(names(base + QStringLiteral("dst")),
                  (QStringList{QStringLiteral("first"), QStringLiteral("t")}));
        EXPECT_EQ(names(base + QStringLiteral("dst/t")), QStringList{QStringLiteral("a")});
        EXPECT_EQ(read(base + QStringLiteral("dst/t/a")), patternBytes(10000, 1));
        EXPECT_EQ(destination->cancelledWriters(), 1);
        EXPECT_EQ(run.arrivedFiles, 2);
        // Undo takes back the items that reached their place, not the one cut short.
        EXPECT_EQ(run.moves.size(), 1);
        if (kind == TransferKind::move) {
            EXPECT_FALSE(QFile::exists(at(base + QStringLiteral("src/first"))));
        }
        EXPECT_EQ(names(base + QStringLiteral("src/t")),
                  (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("sub")}));
        EXPECT_EQ(read(base + QStringLiteral("src/t/sub/c")), patternBytes(10000, 3));
    }
}

// Replacing writes under a hidden name; a failure there is reported with the name the user knows.
TEST_F(CrossProviderCopyTest, ErrorsNameTheUsersItemNotItsHiddenName)
{
    write(QStringLiteral("src/big.bin"), patternBytes(10000));
    write(QStringLiteral("src/t/inner/file"), patternBytes(10000));
    write(QStringLiteral("dst/big.bin"), "old");
    write(QStringLiteral("dst/t/old"), "old");
    server->setFault([](Operation operation, const QString& path) {
        if (operation == Operation::write)
            throw FileSystemProviderError::operationFailed(path, QStringLiteral("No space left on device."));
    });
    EngineOptions replacing;
    replacing.answers = {ConflictResolution::replace};
    for (const auto& [item, named] : {std::pair{QStringLiteral("big.bin"), QStringLiteral("big.bin")},
                                      std::pair{QStringLiteral("t"), QStringLiteral("t/inner/file")}}) {
        const auto run = transfer(TransferKind::copy, {QStringLiteral("src/") + item}, QStringLiteral("dst"),
                                  local, server, replacing);
        EXPECT_EQ(run.errorText(), QStringLiteral("“%1” couldn’t be accessed. No space left on device.")
                                       .arg(QFileInfo(named).fileName()));
        try {
            std::rethrow_exception(run.error);
        } catch (const FileSystemProviderError& error) {
            EXPECT_EQ(error.path(), at(QStringLiteral("dst/") + named));
        } catch (...) {
            ADD_FAILURE() << "not a provider error";
        }
    }
    EXPECT_EQ(names(QStringLiteral("dst")), (QStringList{QStringLiteral("big.bin"), QStringLiteral("t")}));
    EXPECT_EQ(read(QStringLiteral("dst/big.bin")), "old");
}

// A file that grows while it streams brings more bytes than were measured: no report passes the totals.
TEST_F(CrossProviderCopyTest, ProgressNeverPassesItsTotals)
{
    write(QStringLiteral("src/growing"), patternBytes(20000));
    write(QStringLiteral("src/after"), patternBytes(5000));
    folder.makeFolder(QStringLiteral("dst"));
    auto source = std::make_shared<DirectoryTestProvider>(QStringLiteral("src"), QString(), true, 4096);
    EngineOptions options;
    auto clock = std::make_shared<ManualClock>();
    options.clock = clock;
    int reads = 0;
    source->setFault([&](Operation operation, const QString& path) {
        // Every chunk gets its report.
        clock->advanceSeconds(1);
        if (operation == Operation::read && path.endsWith(QStringLiteral("growing")) && ++reads == 2) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write(patternBytes(30000, 9));
        }
    });
    const auto run =
        transfer(TransferKind::copy, {QStringLiteral("src/growing"), QStringLiteral("src/after")},
                 QStringLiteral("dst"), source, server, options);
    ASSERT_FALSE(run.error) << run.errorText().toStdString();
    EXPECT_EQ(QFileInfo(at(QStringLiteral("dst/growing"))).size(), 50000);
    for (const auto& report : run.reports) {
        EXPECT_LE(report.completedBytes, report.totalBytes);
        EXPECT_LE(report.completedFiles, report.totalFiles);
        if (report.arrivingItemPath) {
            EXPECT_LE(report.arrivingItemCompletedBytes, report.arrivingItemTotalBytes);
        }
    }
    EXPECT_EQ(run.reports.last().completedBytes, 25000);
}

// Sibling folders are counted and streamed at once where both providers take several streams: everything
// arrives byte for byte, and the reports, coming from several threads, still only grow up to the totals.
TEST_F(CrossProviderCopyTest, SiblingFoldersStreamAtOnceAndReportInOrder)
{
    qint64 total = 0;
    for (int f = 0; f < 12; ++f) {
        for (int i = 0; i < 4; ++i) {
            const qint64 size = f == 5 && i == 0 ? 3 * 1024 * 1024 + 7 : 700 * f + i;
            write(QStringLiteral("src/t/folder%1/sub/file%2").arg(f).arg(i), patternBytes(size, f * 4 + i));
            total += size;
        }
    }
    folder.makeFolder(QStringLiteral("dst"));
    const auto source = LocalFileSystemProvider::create(QStringLiteral("local"));
    const auto destination = LocalFileSystemProvider::create(QStringLiteral("local-2"));
    const auto run =
        transfer(TransferKind::copy, {QStringLiteral("src/t")}, QStringLiteral("dst"), source, destination);
    ASSERT_FALSE(run.error) << run.errorText().toStdString();
    for (int f = 0; f < 12; ++f) {
        for (int i = 0; i < 4; ++i) {
            const auto file = QStringLiteral("folder%1/sub/file%2").arg(f).arg(i);
            EXPECT_EQ(read(QStringLiteral("dst/t/") + file), read(QStringLiteral("src/t/") + file))
                << file.toStdString();
        }
    }
    ASSERT_FALSE(run.reports.isEmpty());
    for (qsizetype i = 1; i < run.reports.size(); ++i) {
        EXPECT_GE(run.reports[i].completedBytes, run.reports[i - 1].completedBytes) << i;
        EXPECT_GE(run.reports[i].completedFiles, run.reports[i - 1].completedFiles) << i;
        EXPECT_LE(run.reports[i].completedBytes, total) << i;
    }
    // The pre-count, read on several threads too, finds the same totals.
    EXPECT_EQ(run.reports.last().totalBytes, total);
    EXPECT_EQ(run.reports.last().totalFiles, 48);
    EXPECT_EQ(run.reports.last().completedBytes, total);
    EXPECT_EQ(run.reports.last().completedFiles, 48);
}

// The pre-count's listings serve the copy's walk: each folder of the source is listed once.
TEST_F(CrossProviderCopyTest, EachSourceFolderIsListedOnce)
{
    for (const char* file : {"src/t/a/1", "src/t/a/2", "src/t/b/c/3", "src/t/4"})
        write(QString::fromLatin1(file), QByteArray(file));
    folder.makeFolder(QStringLiteral("src/t/empty"));
    folder.makeFolder(QStringLiteral("dst"));
    server->setSimultaneousStreams(3);
    const auto run =
        transfer(TransferKind::copy, {QStringLiteral("src/t")}, QStringLiteral("dst"), server, local);
    ASSERT_FALSE(run.error) << run.errorText().toStdString();
    EXPECT_EQ(server->count(Operation::list), 5); // t, a, b, b/c, empty
    EXPECT_EQ(read(QStringLiteral("dst/t/b/c/3")), "src/t/b/c/3");
    EXPECT_EQ(names(QStringLiteral("dst/t/empty")), QStringList());
    EXPECT_EQ(run.reports.last().completedFiles, 4);
}

TEST(TransferListingCache, KeepsListingsWithinItsBudgetAndHandsEachOutOnce)
{
    const auto items = [](int count) { return QList<FileItem>(count); };
    TransferListingCache cache(3);
    cache.keep(QStringLiteral("/a"), items(2));
    cache.keep(QStringLiteral("/b"), items(2)); // past the budget: not kept
    cache.keep(QStringLiteral("/c"), items(0));
    EXPECT_FALSE(cache.take(QStringLiteral("/b")));
    EXPECT_EQ(cache.take(QStringLiteral("/c"))->size(), 0);
    EXPECT_EQ(cache.take(QStringLiteral("/a"))->size(), 2);
    EXPECT_FALSE(cache.take(QStringLiteral("/a")));
    // What was handed out no longer counts.
    cache.keep(QStringLiteral("/b"), items(3));
    EXPECT_EQ(cache.take(QStringLiteral("/b"))->size(), 3);
}

// A failure in one folder, or a cancellation, while other threads stream theirs: every thread stops, every
// open writer is cancelled, and what arrived stays: the files finished in any folder, complete, and the item
// finished before.
TEST_F(CrossProviderCopyTest, AFailureOrCancellationAmongSiblingFoldersKeepsWhatArrived)
{
    for (int f = 0; f < 10; ++f) {
        for (int i = 0; i < 6; ++i)
            write(QStringLiteral("src/t/folder%1/file%2").arg(f).arg(i), patternBytes(20000, f + i));
    }
    write(QStringLiteral("src/first"), "first");
    folder.makeFolder(QStringLiteral("dst"));
    auto source = std::make_shared<DirectoryTestProvider>(QStringLiteral("src"), QString(), true, 4096);
    auto destination =
        std::make_shared<DirectoryTestProvider>(QStringLiteral("server"), QString(), false, 4096);
    source->setSimultaneousStreams(4);
    destination->setSimultaneousStreams(4);
    std::atomic<int> writes{0};
    // Cancelled, failed, and cancelled with a stream failing because of it (its connection closed by the
    // cancel): a job the user cancelled ends as cancelled.
    enum class End { failed, cancelled, cancelledThenFailed };
    for (const End end : {End::failed, End::cancelled, End::cancelledThenFailed}) {
        const bool cancels = end != End::failed;
        SCOPED_TRACE(int(end));
        EngineOptions options;
        destination->setFault([&](Operation operation, const QString& path) {
            if (operation != Operation::write || ++writes != 40)
                return;
            if (cancels)
                options.token.cancel();
            if (end != End::cancelled)
                throw GenericError(QStringLiteral("The connection was lost in %1.").arg(path));
        });
        const auto run = transfer(TransferKind::copy, {QStringLiteral("src/first"), QStringLiteral("src/t")},
                                  QStringLiteral("dst"), source, destination, options);
        if (cancels)
            EXPECT_TRUE(run.wasCancelled()) << run.errorText().toStdString();
        else
            EXPECT_TRUE(run.errorText().startsWith(QStringLiteral("The connection was lost in")))
                << run.errorText().toStdString();
        EXPECT_EQ(read(QStringLiteral("dst/first")), "first");
        const auto arrived = expectCompleteCopies(at(QStringLiteral("src/t")), at(QStringLiteral("dst/t")));
        EXPECT_GE(arrived, 1);
        EXPECT_LT(arrived, 60);
        EXPECT_EQ(run.arrivedFiles, arrived + 1);
        EXPECT_GE(destination->cancelledWriters(), 1);
        EXPECT_EQ(destination->cancelledWriters() + destination->count(Operation::finish),
                  destination->count(Operation::makeWriter));
        QDir(at(QStringLiteral("dst"))).removeRecursively();
        folder.makeFolder(QStringLiteral("dst"));
        writes = 0;
    }
}

// One stream, whose write fails because the job was cancelled under it (a connection the cancel closed):
// the job ends as cancelled, not with that write's failure.
TEST_F(CrossProviderCopyTest, AWriteFailingOnceTheJobIsCancelledEndsItAsCancelled)
{
    write(QStringLiteral("src/one"), patternBytes(20000, 1));
    folder.makeFolder(QStringLiteral("dst"));
    auto source = std::make_shared<DirectoryTestProvider>(QStringLiteral("src"), QString(), true, 4096);
    auto destination =
        std::make_shared<DirectoryTestProvider>(QStringLiteral("server"), QString(), false, 4096);
    EngineOptions options;
    destination->setFault([&](Operation operation, const QString&) {
        if (operation != Operation::write)
            return;
        options.token.cancel();
        throw GenericError(QStringLiteral("The connection was closed."));
    });
    const auto run = transfer(TransferKind::copy, {QStringLiteral("src/one")}, QStringLiteral("dst"), source,
                              destination, options);
    EXPECT_TRUE(run.wasCancelled()) << run.errorText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("dst/one"))));
}

// The files of one folder stream at once, never more of them than the providers take: every file arrives
// byte for byte, and the reports still only grow.
TEST_F(CrossProviderCopyTest, FilesOfOneFolderStreamAtOnceWithinTheStreamCount)
{
    for (int i = 0; i < 16; ++i)
        write(QStringLiteral("src/flat/file%1").arg(i), patternBytes(9000 + i, i));
    for (const size_t streams : {size_t(1), size_t(3)}) {
        SCOPED_TRACE(streams);
        folder.makeFolder(QStringLiteral("dst"));
        auto source = std::make_shared<DirectoryTestProvider>(QStringLiteral("src"), QString(), true, 4096);
        auto destination =
            std::make_shared<DirectoryTestProvider>(QStringLiteral("server"), QString(), false, 4096);
        source->setSimultaneousStreams(8);
        destination->setSimultaneousStreams(streams);
        std::mutex lock;
        QSet<QString> open;
        size_t mostOpen = 0;
        destination->setFault([&](Operation operation, const QString& path) {
            std::lock_guard guard(lock);
            if (operation == Operation::makeWriter) {
                open.insert(path);
                mostOpen = std::max(mostOpen, size_t(open.size()));
            } else if (operation == Operation::finish) {
                open.remove(path);
            } else if (operation == Operation::write) {
                // Long enough for the other streams to start theirs.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        const auto run = transfer(TransferKind::copy, {QStringLiteral("src/flat")}, QStringLiteral("dst"),
                                  source, destination);
        ASSERT_FALSE(run.error) << run.errorText().toStdString();
        EXPECT_EQ(mostOpen, streams);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(read(QStringLiteral("dst/flat/file%1").arg(i)), patternBytes(9000 + i, i)) << i;
        for (qsizetype i = 1; i < run.reports.size(); ++i) {
            EXPECT_GE(run.reports[i].completedBytes, run.reports[i - 1].completedBytes) << i;
            EXPECT_GE(run.reports[i].completedFiles, run.reports[i - 1].completedFiles) << i;
        }
        EXPECT_EQ(run.reports.last().completedFiles, 16);
        QDir(at(QStringLiteral("dst"))).removeRecursively();
    }
}

// Streams that fail together (a server gone) report the failure of the file first in the folder's order,
// also when a later file failed first.
TEST_F(CrossProviderCopyTest, AmongFailingStreamsTheFirstFileInOrderIsReported)
{
    for (int i = 0; i < 10; ++i)
        write(QStringLiteral("src/flat/file%1").arg(i), patternBytes(5000, i));
    folder.makeFolder(QStringLiteral("dst"));
    auto source = std::make_shared<DirectoryTestProvider>(QStringLiteral("src"), QString(), true, 4096);
    auto destination =
        std::make_shared<DirectoryTestProvider>(QStringLiteral("server"), QString(), false, 4096);
    source->setSimultaneousStreams(4);
    destination->setSimultaneousStreams(4);
    std::atomic<bool> earlierIsWriting{false};
    destination->setFault([&](Operation operation, const QString& path) {
        if (operation != Operation::write)
            return;
        if (path.endsWith(QStringLiteral("/file3"))) {
            earlierIsWriting = true;
            // Fails only once the later file's failure has stopped the streams.
            for (int i = 0; i < 500 && !CurrentCancellation::token().isCancelled(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            throw GenericError(QStringLiteral("The connection to file3 was lost."));
        }
        if (path.endsWith(QStringLiteral("/file7"))) {
            for (int i = 0; i < 500 && !earlierIsWriting; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            throw GenericError(QStringLiteral("The connection to file7 was lost."));
        }
    });
    const auto run = transfer(TransferKind::copy, {QStringLiteral("src/flat")}, QStringLiteral("dst"), source,
                              destination);
    EXPECT_EQ(run.errorText(), QStringLiteral("The connection to file3 was lost."));
    EXPECT_EQ(expectCompleteCopies(at(QStringLiteral("src/flat")), at(QStringLiteral("dst/flat"))),
              run.arrivedFiles);
    EXPECT_EQ(destination->cancelledWriters() + destination->count(Operation::finish),
              destination->count(Operation::makeWriter));
}

TEST_F(CrossProviderCopyTest, ReadErrorCancelsTheWriterToo)
{
    write(QStringLiteral("src/f"), patternBytes(10000));
    folder.makeFolder(QStringLiteral("dst"));
    auto source = std::make_shared<DirectoryTestProvider>(QStringLiteral("src"), QString(), true, 4096);
    int reads = 0;
    source->setFault([&](Operation operation, const QString&) {
        if (operation == Operation::read && ++reads == 3)
            throw GenericError(QStringLiteral("The disk can’t be read."));
    });
    const auto run =
        transfer(TransferKind::copy, {QStringLiteral("src/f")}, QStringLiteral("dst"), source, server);
    EXPECT_EQ(run.errorText(), QStringLiteral("The disk can’t be read."));
    EXPECT_TRUE(names(QStringLiteral("dst")).isEmpty());
    EXPECT_EQ(server->cancelledWriters(), 1);
}

// A source that ends before the size its item was listed with fails the copy, naming the item and both
// sizes, and the partial file goes as every failed copy's does: the writer is cancelled, a move keeps its
// source, Replace keeps the existing item and leaves no hidden one, and in a folder the files before it stay
// complete. The file is cut through the source's own disk, before the copy opens it (it shrank since it was
// listed) or after its first chunk (the server ended it early).
TEST_F(CrossProviderCopyTest, AFileThatEndsBeforeItsListedSizeFailsItsCopy)
{
    struct Case {
        const char* what;
        TransferKind kind;
        const char* source; // below the case's "src/"; its file "t/b" or "a.bin" is the one cut
        qint64 cutTo;
        int cutAtRead; // 1: as the copy opens it; 2: after its first chunk
        bool replacesOld;
        const char* text;
    };
    const Case cases[] = {
        {"cut while it streams", TransferKind::copy, "a.bin", 4096, 2, false,
         "“a.bin” couldn’t be copied whole: only 4 KB of its 10 KB arrived."},
        {"shrunk to nothing since the listing", TransferKind::copy, "a.bin", 0, 1, false,
         "“a.bin” couldn’t be copied whole: none of its 10 KB arrived."},
        {"a move", TransferKind::move, "a.bin", 4096, 2, false,
         "“a.bin” couldn’t be copied whole: only 4 KB of its 10 KB arrived."},
        {"a replace", TransferKind::copy, "a.bin", 6000, 1, true,
         "“a.bin” couldn’t be copied whole: only 6 KB of its 10 KB arrived."},
        {"in a folder", TransferKind::copy, "t", 4096, 2, false,
         "“b” couldn’t be copied whole: only 4 KB of its 10 KB arrived."},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString base = QStringLiteral("case%1/").arg(++round);
        write(base + QStringLiteral("src/a.bin"), patternBytes(10000, 1));
        write(base + QStringLiteral("src/t/a"), patternBytes(5000, 2));
        write(base + QStringLiteral("src/t/b"), patternBytes(10000, 3));
        folder.makeFolder(base + QStringLiteral("dst"));
        if (c.replacesOld)
            write(base + QStringLiteral("dst/a.bin"), "old");
        const QString cut =
            at(base + QStringLiteral("src/") +
               (qstrcmp(c.source, "t") == 0 ? QStringLiteral("t/b") : QStringLiteral("a.bin")));
        auto source = std::make_shared<DirectoryTestProvider>(QStringLiteral("src"), QString(), true, 4096);
        auto destination =
            std::make_shared<DirectoryTestProvider>(QStringLiteral("server"), QString(), false, 4096);
        int reads = 0;
        source->setFault([&](Operation operation, const QString& path) {
            if (operation == Operation::read && path == cut && ++reads == c.cutAtRead) {
                ASSERT_EQ(::truncate(QFile::encodeName(cut).constData(), c.cutTo), 0);
            }
        });
        EngineOptions options;
        options.answers = {ConflictResolution::replace};
        const auto run = transfer(c.kind, {base + QStringLiteral("src/") + QString::fromUtf8(c.source)},
                                  base + QStringLiteral("dst"), source, destination, options);
        ASSERT_TRUE(run.error) << "the copy ended as if it were whole";
        EXPECT_EQ(run.errorText(), QString::fromUtf8(c.text));
        try {
            std::rethrow_exception(run.error);
        } catch (const TransferError& error) {
            EXPECT_EQ(error.kind(), TransferError::Kind::readEndedEarly);
            EXPECT_EQ(error.expectedBytes(), 10000);
            EXPECT_EQ(error.receivedBytes(), c.cutTo);
        } catch (...) {
            ADD_FAILURE() << "not a transfer error";
        }
        EXPECT_EQ(destination->cancelledWriters(), 1);
        const bool inFolder = qstrcmp(c.source, "t") == 0;
        EXPECT_EQ(destination->count(Operation::finish), inFolder ? 1 : 0);
        if (c.replacesOld) {
            EXPECT_EQ(names(base + QStringLiteral("dst")), QStringList{QStringLiteral("a.bin")});
            EXPECT_EQ(read(base + QStringLiteral("dst/a.bin")), "old");
        } else if (inFolder) {
            EXPECT_EQ(names(base + QStringLiteral("dst/t")), QStringList{QStringLiteral("a")});
            EXPECT_EQ(read(base + QStringLiteral("dst/t/a")), patternBytes(5000, 2));
            EXPECT_EQ(run.arrivedFiles, 1);
        } else {
            EXPECT_TRUE(names(base + QStringLiteral("dst")).isEmpty());
            EXPECT_EQ(run.arrivedFiles, 0);
        }
        EXPECT_TRUE(run.moves.isEmpty());
        EXPECT_TRUE(QFile::exists(cut)) << "the source stays";
    }
}

// This computer lists a link with its own size, not its target's: a link to a file shorter than the link's
// target path copies whole, alone and inside a folder.
// A destination that keeps the size each writer was opened with, by file name.
class SizeRecordingProvider final : public DirectoryTestProvider {
public:
    using DirectoryTestProvider::DirectoryTestProvider;
    FileWriterPtr makeSizedWriter(const QString& path, std::optional<qint64> expectedSize) override
    {
        {
            std::lock_guard lock(m_sizesMutex);
            m_sizes.insert(QFileInfo(path).fileName(), expectedSize);
        }
        return makeWriter(path);
    }
    [[nodiscard]] QHash<QString, std::optional<qint64>> sizes() const
    {
        std::lock_guard lock(m_sizesMutex);
        return m_sizes;
    }

private:
    mutable std::mutex m_sizesMutex;
    QHash<QString, std::optional<qint64>> m_sizes;
};

TEST_F(CrossProviderCopyTest, ALinkIsNotHeldToItsOwnListedSize)
{
    const QString target = QStringLiteral("a-name-longer-than-what-the-file-holds");
    write(QStringLiteral("src/") + target, "xyz");
    link(target, QStringLiteral("src/link"));
    write(QStringLiteral("src/t/") + target, "xyz");
    link(target, QStringLiteral("src/t/link"));
    folder.makeFolder(QStringLiteral("dst"));
    const auto computer = LocalFileSystemProvider::create();
    ASSERT_EQ(computer->item(at(QStringLiteral("src/link"))).sizeInBytes, target.size());
    const auto recording =
        std::make_shared<SizeRecordingProvider>(QStringLiteral("server"), QString(), false, 4096);
    const auto run = transfer(TransferKind::copy, {QStringLiteral("src/link"), QStringLiteral("src/t")},
                              QStringLiteral("dst"), computer, recording);
    ASSERT_FALSE(run.error) << run.errorText().toStdString();
    EXPECT_EQ(read(QStringLiteral("dst/link")), "xyz");
    EXPECT_EQ(read(QStringLiteral("dst/t/link")), "xyz");
    // Nor is the writer told the link's size, which a server would take for the length of the upload.
    EXPECT_EQ(recording->sizes().value(QStringLiteral("link"), qint64(-1)), std::nullopt);
    EXPECT_EQ(recording->sizes().value(target, std::nullopt), std::optional<qint64>(3));
}

TEST_F(CrossProviderCopyTest, ExportServesLocalDestinationsOfCopiesOnly)
{
    auto archive = std::make_shared<ExportingTestProvider>(QStringLiteral("archive"));
    write(QStringLiteral("src/t/a"), "a");
    struct Case {
        const char* what;
        TransferKind kind;
        FileSystemProviderPtr destination;
        int exports;
    };
    const Case cases[] = {
        {"copy to local folders", TransferKind::copy, local, 1},
        {"copy to a server", TransferKind::copy, server, 0},
        {"move to local folders", TransferKind::move, local, 0},
    };
    int round = 0;
    for (const auto& c : cases) {
        const auto destination = QStringLiteral("dst%1").arg(++round);
        folder.makeFolder(destination);
        const int before = archive->exports();
        const int readsBefore = archive->count(Operation::read);
        const auto run = transfer(c.kind, {QStringLiteral("src/t")}, destination, archive, c.destination);
        ASSERT_FALSE(run.error) << c.what << ": " << run.errorText().toStdString();
        EXPECT_EQ(archive->exports() - before, c.exports) << c.what;
        EXPECT_EQ(archive->count(Operation::read) > readsBefore, c.exports == 0) << c.what;
        EXPECT_EQ(read(destination + QStringLiteral("/t/a")), "a") << c.what;
        if (c.kind == TransferKind::move) {
            EXPECT_FALSE(QFile::exists(at(QStringLiteral("src/t"))));
        }
    }
}

TEST_F(CrossProviderCopyTest, MoveDeletesOnlyWhatWasRecreated)
{
    write(QStringLiteral("src/t/file.txt"), "content");
    write(QStringLiteral("src/t/sub/x"), "x");
    write(QStringLiteral("src/t/keep/inner/y"), "y");
    link(QStringLiteral("../../sub"), QStringLiteral("src/t/keep/inner/toFolder"));
    write(QStringLiteral("src/plain.txt"), "plain");
    folder.makeFolder(QStringLiteral("dst"));
    const auto run = transfer(TransferKind::move, {QStringLiteral("src/t"), QStringLiteral("src/plain.txt")},
                              QStringLiteral("dst"), local, server);
    ASSERT_TRUE(run.error);
    try {
        std::rethrow_exception(run.error);
    } catch (const TransferError& error) {
        EXPECT_EQ(error.kind(), TransferError::Kind::itemsKeptAtSource);
        EXPECT_EQ(error.names(), QStringList{QStringLiteral("toFolder")});
    }
    // Everything but the link arrived and left the source; the link and the folders holding it stay.
    EXPECT_EQ(read(QStringLiteral("dst/t/keep/inner/y")), "y");
    EXPECT_EQ(read(QStringLiteral("dst/plain.txt")), "plain");
    EXPECT_EQ(names(QStringLiteral("src")), QStringList{QStringLiteral("t")});
    EXPECT_EQ(names(QStringLiteral("src/t")), QStringList{QStringLiteral("keep")});
    EXPECT_EQ(names(QStringLiteral("src/t/keep/inner")), QStringList{QStringLiteral("toFolder")});
    EXPECT_TRUE(QFileInfo(at(QStringLiteral("src/t/keep/inner/toFolder"))).isSymLink());
    EXPECT_EQ(run.moves.size(), 2);
}

TEST_F(CrossProviderCopyTest, MoveWhoseSourceCannotBeDeletedKeepsBoth)
{
    write(QStringLiteral("src/a.txt"), "a");
    folder.makeFolder(QStringLiteral("dst"));
    auto source = std::make_shared<DirectoryTestProvider>(QStringLiteral("src"));
    source->setFault([](Operation operation, const QString&) {
        if (operation == Operation::remove)
            throw GenericError(QStringLiteral("The item is locked."));
    });
    const auto run =
        transfer(TransferKind::move, {QStringLiteral("src/a.txt")}, QStringLiteral("dst"), source, server);
    EXPECT_EQ(run.errorText(), QStringLiteral("The item is locked."));
    EXPECT_EQ(read(QStringLiteral("src/a.txt")), "a");
    EXPECT_EQ(read(QStringLiteral("dst/a.txt")), "a");
}

// Once a move's copy is whole, its source goes whole even when the job is cancelled meanwhile (by the user or
// by quitting): a source cut in the middle of its removal would be taken for one the move never reached, and
// moving it again with Replace would put its rest in place of the whole copy.
TEST_F(CrossProviderCopyTest, AMoveCancelledWhileItsSourceGoesRemovesItWhole)
{
    for (int i = 1; i <= 3; ++i)
        write(QStringLiteral("src/t/f%1").arg(i), "file");
    folder.makeFolder(QStringLiteral("dst"));
    auto source = std::make_shared<DirectoryTestProvider>(QStringLiteral("src"));
    EngineOptions options;
    // A provider whose removal stops at a cancellation, as a server's recursive delete does.
    source->setFault([&](Operation operation, const QString&) {
        if (operation != Operation::remove)
            return;
        options.token.cancel();
        checkCancelled();
    });
    const auto run = transfer(TransferKind::move, {QStringLiteral("src/t")}, QStringLiteral("dst"), source,
                              server, options);
    EXPECT_FALSE(run.error) << run.errorText().toStdString(); // the cancel came too late
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("src/t"))));
    EXPECT_EQ(names(QStringLiteral("dst/t")),
              (QStringList{QStringLiteral("f1"), QStringLiteral("f2"), QStringLiteral("f3")}));
    EXPECT_EQ(run.arrivedFiles, 3);
}

// 20 MiB under 4 MiB/s: each 1 MiB chunk leaves at once and is paid for after, so twenty chunks owe five
// seconds. Loose bounds: never faster than the limit, not grossly slower. A copy that is slower than the
// limit by itself (a loaded machine, a sanitizer's build) is never held back, so the upper bound is the
// longer of the limit's five seconds and the same copy's time without a limit, taken just before and after.
TEST_F(CrossProviderCopyTest, StreamsAtTheLimitAndByteForByte)
{
    auto first = std::make_shared<LocalFileSystemProvider>(QStringLiteral("local"));
    auto second = std::make_shared<LocalFileSystemProvider>(QStringLiteral("local-2"));
    const auto data = patternBytes(20 * 1024 * 1024);
    write(QStringLiteral("src/big.bin"), data);
    folder.makeFolder(QStringLiteral("dst"));
    const auto unlimitedCopy = [&](const QString& into) {
        folder.makeFolder(into);
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(
            transfer(TransferKind::copy, {QStringLiteral("src/big.bin")}, into, first, second).error);
        return timer.elapsed();
    };
    const qint64 unlimitedBefore = unlimitedCopy(QStringLiteral("unlimited-before"));
    EngineOptions options;
    options.limiters = {std::make_shared<BandwidthLimiter>(4 * 1024 * 1024)};
    QElapsedTimer timer;
    timer.start();
    const auto run = transfer(TransferKind::copy, {QStringLiteral("src/big.bin")}, QStringLiteral("dst"),
                              first, second, options);
    const auto elapsed = timer.elapsed();
    const qint64 unlimitedAfter = unlimitedCopy(QStringLiteral("unlimited-after"));
    ASSERT_FALSE(run.error) << run.errorText().toStdString();
    EXPECT_GE(elapsed, 4500);
    EXPECT_LE(elapsed, std::max({qint64(5000), unlimitedBefore, unlimitedAfter}) + 3000)
        << "without a limit: " << unlimitedBefore << " ms before, " << unlimitedAfter << " ms after";
    EXPECT_TRUE(read(QStringLiteral("dst/big.bin")) == data);
    EXPECT_EQ(run.reports.last().completedBytes, data.size());
}
