#include "Error.h"
#include "TemporaryFolder.h"
#include "TransferError.h"
#include "TransferTestSupport.h"

#include "LocalFileSystemProvider.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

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

TEST_F(CrossProviderCopyTest, WriteErrorRemovesThePartialFileAndKeepsFinishedOnes)
{
    write(QStringLiteral("src/t/a"), patternBytes(10000, 1));
    write(QStringLiteral("src/t/b"), patternBytes(10000, 2));
    write(QStringLiteral("src/t/c"), patternBytes(10000, 3));
    folder.makeFolder(QStringLiteral("dst"));
    auto source = std::make_shared<DirectoryTestProvider>(QStringLiteral("src"), QString(), true, 4096);
    int writesOfB = 0;
    server->setFault([&](Operation operation, const QString& path) {
        if (operation == Operation::write && path.endsWith(QStringLiteral("/b")) && ++writesOfB == 2)
            throw GenericError(QStringLiteral("The connection was lost."));
    });
    const auto run =
        transfer(TransferKind::copy, {QStringLiteral("src/t")}, QStringLiteral("dst"), source, server);
    EXPECT_EQ(run.errorText(), QStringLiteral("The connection was lost."));
    EXPECT_EQ(names(QStringLiteral("dst/t")), QStringList{QStringLiteral("a")});
    EXPECT_EQ(read(QStringLiteral("dst/t/a")), patternBytes(10000, 1));
    EXPECT_EQ(server->cancelledWriters(), 1);
    EXPECT_TRUE(run.moves.isEmpty());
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

// 20 MiB under 4 MiB/s: each 1 MiB chunk leaves at once and is paid for after, so twenty chunks owe five
// seconds. Loose bounds: never faster than the limit, not grossly slower.
TEST_F(CrossProviderCopyTest, StreamsAtTheLimitAndByteForByte)
{
    auto first = std::make_shared<LocalFileSystemProvider>(QStringLiteral("local"));
    auto second = std::make_shared<LocalFileSystemProvider>(QStringLiteral("local-2"));
    const auto data = patternBytes(20 * 1024 * 1024);
    write(QStringLiteral("src/big.bin"), data);
    folder.makeFolder(QStringLiteral("dst"));
    EngineOptions options;
    options.limiters = {std::make_shared<BandwidthLimiter>(4 * 1024 * 1024)};
    QElapsedTimer timer;
    timer.start();
    const auto run = transfer(TransferKind::copy, {QStringLiteral("src/big.bin")}, QStringLiteral("dst"),
                              first, second, options);
    const auto elapsed = timer.elapsed();
    ASSERT_FALSE(run.error) << run.errorText().toStdString();
    EXPECT_GE(elapsed, 4500);
    EXPECT_LE(elapsed, 8000);
    EXPECT_TRUE(read(QStringLiteral("dst/big.bin")) == data);
    EXPECT_EQ(run.reports.last().completedBytes, data.size());
}
