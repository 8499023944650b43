#include "ArchiveCompressor.h"
#include "ArchiveError.h"
#include "CancellationToken.h"
#include "Error.h"
#include "TemporaryFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <exception>
#include <thread>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace Pallesk::Testing {

namespace {

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

QByteArray head(const QString& path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(size) : QByteArray();
}

// The names a tool of the format's own lists, each line trimmed of a trailing "/".
QStringList listing(const QString& archive)
{
    QStringList names;
    for (const auto& line :
         QString::fromUtf8(runProgram(QStringLiteral("bsdtar"), {QStringLiteral("-tf"), archive}))
             .split(u'\n', Qt::SkipEmptyParts))
        names.append(line.endsWith(u'/') ? line.chopped(1) : line);
    names.sort();
    return names;
}

// Runs body on a thread of its own in a private mount namespace with a small tmpfs at the folder; answers
// false when this process may not mount.
bool onSmallTmpfs(const QString& folder, const std::function<void()>& body)
{
    bool mounted = false;
    std::exception_ptr failure;
    std::thread worker([&] {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=1m") != 0)
            return;
        mounted = true;
        try {
            body();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
    return mounted;
}

} // namespace

TEST(ArchiveCompressorTest, EveryFormatRoundTripsUnderFreeNames)
{
    TemporaryFolder folder;
    folder.write(QStringLiteral("Photos/a.jpg"), "jpeg");
    folder.write(QStringLiteral("report.pdf"), "%PDF");
    folder.write(QStringLiteral("-rf"), "dash");
    const QStringList items{QStringLiteral("Photos"), QStringLiteral("report.pdf"), QStringLiteral("-rf")};
    const QStringList members{QStringLiteral("-rf"), QStringLiteral("Photos"), QStringLiteral("Photos/a.jpg"),
                              QStringLiteral("report.pdf")};
    const struct {
        CompressionFormat format;
        QByteArray magic;
        QString check;
        QStringList checkArguments;
    } cases[] = {
        {CompressionFormat::zip, "PK\x03\x04", QStringLiteral("unzip"), {QStringLiteral("-tq")}},
        {CompressionFormat::tarGzip, "\x1f\x8b", QStringLiteral("bsdtar"), {QStringLiteral("-tzf")}},
        {CompressionFormat::tarXz,
         "\xfd"
         "7zXZ",
         QStringLiteral("bsdtar"),
         {QStringLiteral("-tJf")}},
        {CompressionFormat::tarZstd,
         "\x28\xb5\x2f\xfd",
         QStringLiteral("bsdtar"),
         {QStringLiteral("--zstd"), QStringLiteral("-tf")}},
        {CompressionFormat::sevenZip, "7z\xbc\xaf", QStringLiteral("7zz"), {QStringLiteral("t")}},
    };
    for (const auto& c : cases) {
        const QString extension = CompressionFormats::fileExtension(c.format);
        for (const auto& expected :
             {QStringLiteral("Archive.") + extension, QStringLiteral("Archive 2.") + extension}) {
            const QString path = ArchiveCompressor::archiveName(items, folder.path(), c.format);
            EXPECT_EQ(path, folder.filePath(expected));
            EXPECT_EQ(ArchiveCompressor::createArchive(items, folder.path(), path, c.format), path);
            EXPECT_EQ(head(path, c.magic.size()), c.magic) << expected.toStdString();
            int status = -1;
            (void)runProgram(c.check, c.checkArguments + QStringList{path}, &status);
            EXPECT_EQ(status, 0) << c.check.toStdString() << " " << expected.toStdString();
            EXPECT_EQ(listing(path), members) << expected.toStdString();
        }
    }
    const QString single =
        ArchiveCompressor::archiveName({QStringLiteral("report.pdf")}, folder.path(), CompressionFormat::zip);
    EXPECT_EQ(single, folder.filePath(QStringLiteral("report.pdf.zip")));
    (void)ArchiveCompressor::createArchive({QStringLiteral("report.pdf")}, folder.path(), single,
                                           CompressionFormat::zip);
    EXPECT_EQ(listing(single), QStringList{QStringLiteral("report.pdf")});
    EXPECT_EQ(entriesOf(folder.path()).filter(QStringLiteral(".pallesk")), QStringList{});
}

TEST(ArchiveCompressorTest, AnItemMadeAtTheFreeNameMeanwhileIsKept)
{
    TemporaryFolder folder;
    folder.write(QStringLiteral("a.txt"), "a");
    folder.write(QStringLiteral("b.txt"), "b");
    const QStringList items{QStringLiteral("a.txt"), QStringLiteral("b.txt")};
    for (const auto format : {CompressionFormat::zip, CompressionFormat::tarZstd}) {
        const QString path = ArchiveCompressor::archiveName(items, folder.path(), format);
        folder.write(QFileInfo(path).fileName(), "someone else's");
        const QString written = ArchiveCompressor::createArchive(items, folder.path(), path, format);
        EXPECT_EQ(written,
                  folder.filePath(QStringLiteral("Archive 2.") + CompressionFormats::fileExtension(format)));
        EXPECT_EQ(head(path, 100), QByteArray("someone else's"));
        EXPECT_EQ(listing(written), items);
    }
}

TEST(ArchiveCompressorTest, AFailedOrCancelledCreationLeavesNothing)
{
    TemporaryFolder folder;
    folder.write(QStringLiteral("a.txt"), "a");
    const QStringList missing{QStringLiteral("a.txt"), QStringLiteral("missing.txt")};
    for (const auto format :
         {CompressionFormat::zip, CompressionFormat::tarGzip, CompressionFormat::sevenZip}) {
        const QString path = ArchiveCompressor::archiveName(missing, folder.path(), format);
        try {
            (void)ArchiveCompressor::createArchive(missing, folder.path(), path, format);
            ADD_FAILURE() << "created " << path.toStdString();
        } catch (const ArchiveError& error) {
            EXPECT_EQ(error.kind(), ArchiveError::Kind::toolFailed);
            EXPECT_TRUE(error.description().contains(QStringLiteral("missing.txt")))
                << error.description().toStdString();
        }
    }
    {
        CancellationToken token;
        token.cancel();
        const CurrentCancellation::Scope scope(token);
        EXPECT_THROW((void)ArchiveCompressor::createArchive({QStringLiteral("a.txt")}, folder.path(),
                                                            folder.filePath(QStringLiteral("a.zip")),
                                                            CompressionFormat::zip),
                     CancellationError);
    }
    EXPECT_EQ(entriesOf(folder.path()), QStringList{QStringLiteral("a.txt")});
}

TEST(ArchiveCompressorTest, AFullDiskLeavesNoArchiveAndNoStagingFolder)
{
    TemporaryFolder outer;
    const QString disk = outer.makeFolder(QStringLiteral("disk"));
    QStringList left;
    const bool mounted = onSmallTmpfs(disk, [&] {
        QFile big(disk + QStringLiteral("/big.bin"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        QFile random(QStringLiteral("/dev/urandom"));
        ASSERT_TRUE(random.open(QIODevice::ReadOnly));
        big.write(random.read(700 * 1024));
        big.close();
        for (const auto format : {CompressionFormat::zip, CompressionFormat::tarZstd}) {
            const QStringList items{QStringLiteral("big.bin")};
            const QString path = ArchiveCompressor::archiveName(items, disk, format);
            EXPECT_THROW((void)ArchiveCompressor::createArchive(items, disk, path, format), Error);
        }
        left = entriesOf(disk);
    });
    if (!mounted)
        GTEST_SKIP() << "this process may not mount a tmpfs in a namespace of its own";
    EXPECT_EQ(left, QStringList{QStringLiteral("big.bin")});
}

} // namespace Pallesk::Testing
