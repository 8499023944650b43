// Cases of the provider contract about whole transfers through the engine: a tree copied into the provider
// and back with as many files in flight as the provider takes, and cancellations at several points.
#include "ProviderConformance.h"

#include "BandwidthLimiter.h"
#include "CancellationToken.h"
#include "Error.h"
#include "LocalFileSystemProvider.h"
#include "ProviderPath.h"
#include "TemporaryFolder.h"
#include "TransferEngine.h"
#include "TransferError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

namespace Pallesk::Testing {

namespace {

// Parent folders are made first, so a nested path needs no preparation by the caller. ASSERT_TRUE
// returns only from this helper: after a failed open the test is marked as failed, but the caller
// goes on to its next file.
void writeLocal(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(contents);
}

// A tree of many small files in several folders, one of them nested, with an empty file, an empty folder
// and a file of several chunks.
void writeSampleTree(const QString& root)
{
    for (int f = 0; f < 5; ++f) {
        // The fifth round goes into d3/inner, a folder inside that of the fourth round, so the 40
        // small files lie in d0 to d3 and one level deeper.
        const auto folder =
            f == 4 ? root + QStringLiteral("/d3/inner") : root + QStringLiteral("/d%1").arg(f);
        for (int i = 0; i < 8; ++i) {
            // Each of the 40 files gets a size of its own, from 8192 bytes (f = 0, i = 0) to 8231
            // (f = 4, i = 7), and a shifted byte pattern, so contents that land under the wrong
            // name differ from what is expected.
            QByteArray bytes(8192 + f * 8 + i, Qt::Uninitialized);
            for (qsizetype b = 0; b < bytes.size(); ++b)
                bytes[b] = char((b * 31 + f * 7 + i) & 0xff);
            writeLocal(folder + QStringLiteral("/file%1.bin").arg(i), bytes);
        }
    }
    writeLocal(root + QStringLiteral("/d0/empty.txt"), {});
    // With this file and the empty one the tree holds 42 files; a test that cancels at a given
    // file number has to stay within that.
    writeLocal(root + QStringLiteral("/big.bin"), QByteArray(1300000, 'b'));
    QDir().mkpath(root + QStringLiteral("/nothing"));
}

// A file that cannot be opened reads as empty, just like a file without contents, so only a
// comparison with non-empty bytes shows that it is missing.
QByteArray readLocalFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// This computer as a source that cancels the token when the engine opens its file number cancelAt
// (counted from 1).
class CancellingSource final : public LocalFileSystemProvider {
public:
    CancellingSource(CancellationToken token, int cancelAt)
        : LocalFileSystemProvider(QStringLiteral("suite-computer")), m_token(std::move(token)),
          m_cancelAt(cancelAt)
    {}
    FileChunkStream readContents(const QString& path) override
    {
        // The counter is atomic because the engine may open several files at once: each open gets
        // a number of its own, so exactly one of them equals m_cancelAt. The stream is still
        // opened and returned afterwards, which leaves it to the engine to notice the
        // cancellation. This relies on m_token sharing its state with the token the run was given.
        if (++m_opened == m_cancelAt)
            m_token.cancel();
        return LocalFileSystemProvider::readContents(path);
    }

private:
    CancellationToken m_token;
    int m_cancelAt;
    std::atomic<int> m_opened{0};
};

// Every name below the folder, hidden ones included, as relative paths.
QStringList treeNames(FileSystemProvider& provider, const QString& folder, const QString& prefix = {})
{
    QStringList names;
    for (const auto& item : provider.contentsOfFolder(folder)) {
        names.append(prefix + item.name);
        // Links to folders are listed but not entered, so a link to a folder above cannot make the
        // recursion endless. The prefix grows with each level, giving names such as
        // "d3/inner/file0.bin" when the walk starts at the tree's root.
        if (item.isDirectory && !item.isSymbolicLink)
            names += treeNames(provider, item.path, prefix + item.name + QLatin1Char('/'));
    }
    return names;
}

} // namespace

void runTransferOnThread(const TransferRequest& request, const CancellationToken& token,
                         const TransferEngine::ProgressReporter& report)
{
    std::exception_ptr failure;
    std::thread job([&] {
        // The scope is opened on the job's own thread and encloses both the making and the run of
        // the engine, so the token is current for the whole transfer.
        CurrentCancellation::Scope scope(token);
        TransferEngine engine(request, [](const TransferConflict&) { return ConflictResolution::stop; },
                              report, std::make_shared<TransferPauseGate>(), {});
        try {
            engine.run();
        } catch (...) {
            // An exception that leaves a thread's function ends the whole program, so it is kept
            // here and thrown again on the caller's thread.
            failure = std::current_exception();
        }
    });
    // Joining first makes the plain exception_ptr readable without a lock, and keeps the
    // references captured by the thread valid for as long as it runs.
    job.join();
    if (failure)
        std::rethrow_exception(failure);
}

int expectACutDownloadKeepsWhatArrived(FileSystemProvider& provider, const QString& serverFolder,
                                       const std::function<void()>& cutServer)
{
    constexpr int files = 24;
    // The bytes follow from the file number alone, so the check after the download makes them
    // again instead of keeping 24 arrays. Sizes run from 100,000 to 100,023 bytes, which tells
    // neighbouring files apart.
    const auto contents = [](int index) {
        QByteArray bytes(100000 + index, Qt::Uninitialized);
        for (qsizetype b = 0; b < bytes.size(); ++b)
            bytes[b] = char((b * 13 + index * 7) & 0xff);
        return bytes;
    };
    const auto tree = ProviderPath::join(serverFolder, QStringLiteral("download"));
    provider.createFolder(tree);
    for (int index = 0; index < files; ++index) {
        auto writer = provider.makeWriter(ProviderPath::join(tree, QStringLiteral("file%1.bin").arg(index)));
        writer->write(contents(index));
        writer->finish();
    }

    TemporaryFolder local;
    // The request wants shared ownership, but the provider belongs to the caller, so the deleter
    // does nothing. The provider must outlive the job, which the join below ensures.
    const auto shared = std::shared_ptr<FileSystemProvider>(&provider, [](FileSystemProvider*) {});
    const TransferRequest request{
        TransferKind::copy,
        {tree},
        shared,
        local.path(),
        std::make_shared<LocalFileSystemProvider>(QStringLiteral("suite-computer"))};
    std::atomic<bool> cut{false};
    std::exception_ptr failure;
    qint64 arrived = 0;
    std::thread job([&] {
        // 2.4 MB at 2 MB/s: the cut at twelve files comes long before the last one.
        TransferEngine engine(
            request, [](const TransferConflict&) { return ConflictResolution::stop; },
            [&](const TransferProgress& progress) {
                // Reports go on coming after the twelfth file; exchange lets just the first one
                // that sees 12 completed files cut the server, even if reports come from several
                // threads.
                if (progress.completedFiles >= files / 2 && !cut.exchange(true))
                    cutServer();
            },
            std::make_shared<TransferPauseGate>(), {std::make_shared<BandwidthLimiter>(2'000'000)});
        try {
            engine.run();
        } catch (...) {
            failure = std::current_exception();
        }
        // The count is taken after the run has ended, by failure or not, and inside the thread,
        // because the engine is gone once this function returns.
        arrived = engine.arrivedFiles();
    });
    job.join();
    EXPECT_TRUE(cut);
    EXPECT_TRUE(failure) << "the download ended whole";
    EXPECT_FALSE(isCancellation(failure));

    int whole = 0;
    // Hidden entries are listed too, so a partial file left under a hidden name turns up here and
    // fails the name check below.
    for (const auto& name : QDir(local.filePath(QStringLiteral("download")))
                                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        // Takes off "file" in front and ".bin" at the end, eight characters together: "file17.bin"
        // has ten, so two are read from position 4, giving 17.
        const int index = name.mid(4, name.size() - 8).toInt(&isNumber);
        EXPECT_TRUE(name.startsWith(QStringLiteral("file")) && isNumber) << name.toStdString();
        EXPECT_EQ(readLocalFile(local.filePath(QStringLiteral("download/") + name)), contents(index))
            << name.toStdString();
        ++whole;
    }
    // At least 12 files had arrived when the cut came, and fewer than 24 may be there, or the cut
    // came too late to test anything. The engine's own count has to match the files found on disk.
    EXPECT_GE(whole, files / 2);
    EXPECT_LT(whole, files);
    EXPECT_EQ(arrived, whole);
    return whole;
}

namespace {

void writeServerFile(FileSystemProvider& provider, const QString& path, qint64 size)
{
    // The size is announced before the first byte, and the pieces written add up to exactly that.
    // Writing 1 MiB at a time means the 64 MiB file is never held in memory whole; std::min
    // shortens the last piece when the size is no multiple of it.
    auto writer = provider.makeSizedWriter(path, size);
    constexpr qint64 piece = 1 << 20;
    for (qint64 at = 0; at < size; at += piece) {
        QByteArray bytes(qsizetype(std::min(piece, size - at)), Qt::Uninitialized);
        for (qsizetype b = 0; b < bytes.size(); ++b)
            bytes[b] = char(((at + b) * 7) & 0xff);
        writer->write(bytes);
    }
    writer->finish();
}

// The copy's failure as a readEndedEarly of the named file held to expectedBytes; answers what arrived.
qint64 expectReadEndedEarly(const std::exception_ptr& failure, const QString& name, qint64 expectedBytes)
{
    if (!failure) {
        ADD_FAILURE() << "the copy ended as if it were whole";
        // The answer -1 can't be taken for a byte count, so a caller that expects a certain number
        // of bytes fails as well instead of passing by chance.
        return -1;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const TransferError& error) {
        EXPECT_EQ(error.kind(), TransferError::Kind::readEndedEarly) << error.description().toStdString();
        EXPECT_EQ(error.name(), name);
        EXPECT_EQ(error.expectedBytes(), expectedBytes);
        EXPECT_LT(error.receivedBytes(), expectedBytes);
        return error.receivedBytes();
    } catch (...) {
        ADD_FAILURE() << "not a short read: " << errorDescription(std::current_exception()).toStdString();
    }
    return -1;
}

} // namespace

// The server folder has to be empty at the start, since the last part expects short.bin to be its
// only entry. The same path is used throughout, and each part writes the file whole again because
// the part before left it cut to 300,000 bytes.
void expectAShortReadFailsItsCopy(FileSystemProvider& provider, const QString& serverFolder,
                                  const ServerFileCut& cut)
{
    const auto shared = std::shared_ptr<FileSystemProvider>(&provider, [](FileSystemProvider*) {});
    const auto computer = std::make_shared<LocalFileSystemProvider>(QStringLiteral("suite-computer"));
    const QString name = QStringLiteral("short.bin");
    const QString path = ProviderPath::join(serverFolder, name);
    constexpr qint64 listedSize = 1 << 20;
    // Larger than every read-ahead of a reader and its connection, so that a cut while the first bytes
    // arrive finds most of the file still on the server.
    constexpr qint64 largeSize = 64 << 20;

    const auto download = [&](qint64 size, bool whileReading) {
        SCOPED_TRACE(whileReading ? "cut while the engine reads it" : "cut before the engine reads it");
        writeServerFile(provider, path, size);
        TemporaryFolder local;
        std::atomic<bool> isCut{false};
        std::exception_ptr failure;
        // The limit of 20 MB/s stretches the 64 MiB download over about three seconds, so a cut
        // made at the first bytes comes while most of the file is still to be read.
        std::thread job([&] {
            TransferEngine engine(
                {TransferKind::copy, {path}, shared, local.path(), computer},
                [](const TransferConflict&) { return ConflictResolution::stop; },
                [&](const TransferProgress& progress) {
                    // The forced report as the item begins to arrive comes before its file is opened.
                    const bool due = progress.arrivingItemPath &&
                                     (whileReading ? progress.arrivingItemCompletedBytes > 0
                                                   : progress.arrivingItemCompletedBytes == 0);
                    // Reports that fit the condition can come repeatedly, but the file is cut just
                    // once; a second cut would only repeat work on the server while the copy runs.
                    if (due && !isCut.exchange(true))
                        cut.cut(path, 300000);
                },
                std::make_shared<TransferPauseGate>(), {std::make_shared<BandwidthLimiter>(20'000'000)});
            try {
                engine.run();
            } catch (...) {
                failure = std::current_exception();
            }
        });
        job.join();
        EXPECT_TRUE(isCut);
        const qint64 arrived = expectReadEndedEarly(failure, name, size);
        if (!whileReading) {
            // A file cut before it is opened delivers exactly what is left of it. When the cut
            // comes during the read, the number depends on timing, so that case only requires less
            // than the full size. In the message 1,048,576 bytes read as 1 MB and 300,000 as 300
            // KB.
            EXPECT_EQ(arrived, 300000);
            EXPECT_EQ(
                errorDescription(failure),
                QStringLiteral("“short.bin” couldn’t be copied whole: only 300 KB of its 1 MB arrived."));
        }
        EXPECT_TRUE(
            QDir(local.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
            << "a partial file stayed";
        EXPECT_TRUE(provider.existingItem(path));
    };
    download(listedSize, false);
    if (cut.endsReadsEarly)
        download(largeSize, true);

    if (cut.copiesThroughThisComputer) {
        SCOPED_TRACE("cut while the provider copies it inside the server");
        writeServerFile(provider, path, largeSize);
        const QString copy = ProviderPath::join(serverFolder, QStringLiteral("copy.bin"));
        bool isCut = false;
        std::exception_ptr failure;
        try {
            // The provider's own copy is called directly, without an engine, so the size check has
            // to come from the provider itself. The cut waits for the first copied bytes, which
            // shows that reading has begun.
            provider.copyItem(path, copy, [&](const CopyProgress& progress) {
                if (progress.copiedBytes > 0 && !isCut) {
                    isCut = true;
                    cut.cut(path, 300000);
                }
            });
        } catch (...) {
            failure = std::current_exception();
        }
        EXPECT_TRUE(isCut);
        expectReadEndedEarly(failure, name, largeSize);
        QStringList names;
        for (const auto& item : provider.contentsOfFolder(serverFolder))
            names.append(item.name);
        EXPECT_EQ(names, QStringList{name}) << "the copy, or a part of it, stayed";
    }
}

TEST_P(ProviderConformance, ATreeCopiedInAndBackThroughTheEngineIsEqual)
{
    TemporaryFolder local;
    writeSampleTree(local.filePath(QStringLiteral("tree")));
    // The second copy puts the tree into this folder as back/tree, so the folder has to exist
    // before that transfer starts.
    QDir().mkpath(local.filePath(QStringLiteral("back")));
    const auto computer = std::make_shared<LocalFileSystemProvider>(QStringLiteral("suite-computer"));

    ASSERT_NO_THROW(runTransferOnThread(
        {TransferKind::copy, {local.filePath(QStringLiteral("tree"))}, computer, folder, provider}));
    // The sample tree has no name that begins with a dot, so such a name on the provider's side
    // can only be something the transfer left behind.
    const auto arrived = treeNames(*provider, at(QStringLiteral("tree")));
    for (const auto& name : arrived)
        EXPECT_FALSE(ProviderPath::lastComponent(name).startsWith(QLatin1Char('.'))) << name.toStdString();
    ASSERT_NO_THROW(runTransferOnThread({TransferKind::copy,
                                         {at(QStringLiteral("tree"))},
                                         provider,
                                         local.filePath(QStringLiteral("back")),
                                         computer}));

    int status = -1;
    // A recursive diff ends with status 0 only when both trees hold the same names and bytes. It
    // also reports entries found on one side only, so a lost empty folder fails the test, and its
    // output names the differences.
    const QByteArray differences = runProgram(QStringLiteral("diff"),
                                              {QStringLiteral("-r"), local.filePath(QStringLiteral("tree")),
                                               local.filePath(QStringLiteral("back/tree"))},
                                              &status);
    EXPECT_EQ(status, 0) << differences.toStdString();
}

// Cancelled at the first file, among the first files and further on, while other files are in flight: the
// files that arrived stay, each one whole, and no partial or hidden file is left beside them.
TEST_P(ProviderConformance, ACancelledCopyIntoTheProviderKeepsOnlyWholeFiles)
{
    TemporaryFolder local;
    const auto tree = local.filePath(QStringLiteral("tree"));
    writeSampleTree(tree);
    // All three numbers lie within the tree's 42 files, so the cancelling open is reached in each
    // round unless the copy fails earlier.
    for (const int cancelAt : {1, 4, 30}) {
        SCOPED_TRACE(cancelAt);
        // Each round needs a new token, as the one before has already been cancelled and would
        // stop the next copy at once.
        CancellationToken token;
        const auto computer = std::make_shared<CancellingSource>(token, cancelAt);
        try {
            runTransferOnThread({TransferKind::copy, {tree}, computer, folder, provider}, token);
            ADD_FAILURE() << "the copy was not cancelled";
        } catch (const CancellationError&) {
        } catch (const std::exception& error) {
            ADD_FAILURE() << "the copy failed: " << errorDescription(error).toStdString();
        }
        int wholeFiles = 0;
        for (const auto& name : treeNames(*provider, folder)) {
            EXPECT_FALSE(ProviderPath::lastComponent(name).startsWith(QLatin1Char('.')))
                << name.toStdString();
            // Folders may have been made before the cancellation and say nothing about whole
            // files, so only files are compared.
            if (provider->item(at(name)).isDirectory)
                continue;
            // The names start with "tree/", and the local folder holds its tree under the same
            // name, so one relative path finds both the copy and its source.
            EXPECT_EQ(readFile(at(name)), readLocalFile(local.filePath(name))) << name.toStdString();
            ++wholeFiles;
        }
        // Each stream opens its next file only once the one before has arrived.
        if (cancelAt == 30) {
            EXPECT_GE(wholeFiles, 1);
        }
        // An early cancellation may come before the folder was made, so its absence is accepted.
        // Removing it lets the next round count only files of its own.
        if (provider->existingItem(at(QStringLiteral("tree"))))
            provider->deleteItem(at(QStringLiteral("tree")));
    }
}

} // namespace Pallesk::Testing
