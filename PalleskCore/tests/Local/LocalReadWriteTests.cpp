/*
 * Tests reading and writing file contents through the provider. A stream hands out chunks until
 * next returns an empty value, and throws if the current token is cancelled. A writer collects its
 * bytes apart from the target name; finish puts the whole file in place, while cancel or
 * destruction without finish leaves the old one as it was. The tests watch the folder's listing as
 * well as the contents, so that leftovers are noticed.
 */
#include "CancellationToken.h"
#include "Error.h"
#include "LocalFileSystemProvider.h"
#include "LocalFileWriter.h"
#include "LocalPath.h"
#include "LocalTestSupport.h"
#include "TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace Pallesk::Testing {

namespace {

using Kind = FileSystemProviderError::Kind;
// The expected size of a full chunk; the table of stream sizes is built on it.
constexpr qsizetype mebibyte = 1024 * 1024;

class LocalReadWrite : public ::testing::Test {
protected:
    QString at(const QString& name) const { return folder.filePath(name); }
    // Lists hidden names too, so a writer's temporary file counts as an entry.
    QStringList entries() const
    {
        return QDir(folder.path())
            .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
    }

    TemporaryFolder folder;
    LocalFileSystemProvider provider;
};

} // namespace

TEST_F(LocalReadWrite, EmptyFilesAreCreatedOnlyWhereNothingHasTheName)
{
    provider.createEmptyFile(at("new.txt"));
    EXPECT_TRUE(QFileInfo(at("new.txt")).isFile());
    EXPECT_EQ(QFileInfo(at("new.txt")).size(), 0);

    const auto taken = folder.write("taken.txt", "kept");
    // The link's target does not exist, so a check that follows links would take the name as free.
    // The name is still in use and must be refused.
    ASSERT_EQ(::symlink("nowhere", at("dangling").toUtf8().constData()), 0);
    // The file new.txt was made by the first call above, so repeating the call must fail as well.
    for (const auto& name :
         {QStringLiteral("taken.txt"), QStringLiteral("dangling"), QStringLiteral("new.txt")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(providerErrorOf([&] { provider.createEmptyFile(at(name)); }).kind(), Kind::alreadyExists);
    }
    QFile kept(taken);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "kept");
    EXPECT_EQ(providerErrorOf([&] { provider.createEmptyFile(at("missing/new.txt")); }).kind(),
              Kind::notFound);
}

TEST_F(LocalReadWrite, StreamsComeInWholeMebibyteChunks)
{
    // An empty file gives no chunk at all, and an exact mebibyte gives one chunk with no empty one
    // after it. The last case is 2621440 bytes: two chunks of 1048576 and one of 524288.
    const QList<QPair<qsizetype, QList<qsizetype>>> cases{
        {0, {}},
        {1, {1}},
        {mebibyte, {mebibyte}},
        {mebibyte + 1, {mebibyte, 1}},
        {5 * mebibyte / 2, {mebibyte, mebibyte, mebibyte / 2}},
    };
    for (const auto& [size, expected] : cases) {
        SCOPED_TRACE(size);
        // The size doubles as the seed, so a failing case has the same bytes on every run.
        const auto contents = randomBytes(size, quint32(size));
        const auto path = folder.write(QStringLiteral("file-%1").arg(size), contents);
        auto stream = provider.readContents(path);
        QList<qsizetype> chunks;
        QByteArray read;
        while (auto chunk = stream->next()) {
            chunks.append(chunk->size());
            read.append(*chunk);
        }
        EXPECT_EQ(chunks, expected);
        EXPECT_EQ(read, contents);
        // Asking again after the end must keep giving the end.
        EXPECT_FALSE(stream->next().has_value());
    }
}

TEST_F(LocalReadWrite, AStreamReadsOnWhenTheFileGrewAfterOpening)
{
    const auto path = folder.write(QStringLiteral("growing"), "first");
    auto stream = provider.readContents(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(" and more");
    // Closing flushes the buffer of QFile, so the added bytes are in the file before the stream
    // reads.
    file.close();
    QByteArray read;
    while (auto chunk = stream->next())
        read.append(*chunk);
    // The file had 5 bytes at opening and has 14 now. A stream that stopped at the size seen at
    // opening would return only "first".
    EXPECT_EQ(read, QByteArray("first and more"));
}

TEST_F(LocalReadWrite, ANewFileAppearsOnlyWhenWhole)
{
    const auto path = at(QStringLiteral("new"));
    auto writer = provider.makeWriter(path);
    writer->write("new contents");
    // The listing includes hidden names, so a file that is new must have no entry of any kind
    // before finish. Replacing an existing file differs: there a second entry is expected
    // meanwhile.
    EXPECT_TRUE(entries().isEmpty());
    writer->finish();
    EXPECT_EQ(fileContents(path), QByteArray("new contents"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("new")});

    // A file made under the name meanwhile is replaced by the whole new one, as an existing file would be.
    auto late = provider.makeWriter(at(QStringLiteral("late")));
    late->write("written");
    folder.write(QStringLiteral("late"), "made meanwhile");
    late->finish();
    EXPECT_EQ(fileContents(at(QStringLiteral("late"))), QByteArray("written"));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("late"), QStringLiteral("new")}));
}

TEST_F(LocalReadWrite, StreamsFailAtOnceForWhatCannotBeRead)
{
    EXPECT_EQ(providerErrorOf([&] { (void)provider.readContents(at(QStringLiteral("missing"))); }),
              FileSystemProviderError::notFound(at(QStringLiteral("missing"))));
    // A pipe would wait for a writer for ever; it is refused instead.
    ::mkfifo(LocalPath::toBytes(at(QStringLiteral("pipe"))).constData(), 0600);
    EXPECT_EQ(providerErrorOf([&] { (void)provider.readContents(at(QStringLiteral("pipe"))); }).kind(),
              Kind::operationFailed);
    folder.makeFolder(QStringLiteral("folder"));
    // Opening and the first read are in one call because either may be where a folder is refused;
    // on Linux a folder can be opened for reading and fails only when read.
    auto error = providerErrorOf([&] {
        auto stream = provider.readContents(at(QStringLiteral("folder")));
        (void)stream->next();
    });
    EXPECT_EQ(error.path(), at(QStringLiteral("folder")));
}

TEST_F(LocalReadWrite, ACancelledStreamThrowsRatherThanEnding)
{
    const auto path = folder.write(QStringLiteral("big"), randomBytes(3 * mebibyte, 5));
    CancellationToken token;
    runOnThread([&] {
        CurrentCancellation::Scope scope(token);
        auto stream = provider.readContents(path);
        ASSERT_TRUE(stream->next().has_value());
        // One of three mebibytes has been read, so the throw below cannot be confused with the
        // normal end.
        token.cancel();
        // An empty value here would look like a complete file to a reader that loops until next
        // returns nothing.
        EXPECT_THROW((void)stream->next(), CancellationError);
    });
}

TEST_F(LocalReadWrite, AWriterReplacesTheOldFileOnlyWhenFinished)
{
    const auto path = folder.write(QStringLiteral("file"), "old contents");
    ::chmod(LocalPath::toBytes(path).constData(), 0750);

    auto writer = provider.makeWriter(path);
    writer->write("new ");
    writer->write("contents");
    EXPECT_EQ(fileContents(path), QByteArray("old contents"));
    // The two entries are the untouched old file and the writer's temporary one.
    EXPECT_EQ(entries().size(), 2);
    writer->finish();

    EXPECT_EQ(fileContents(path), QByteArray("new contents"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("file")});
    struct stat status {};
    ASSERT_EQ(::stat(LocalPath::toBytes(path).constData(), &status), 0);
    // The mask drops the file type bits. The finished file must have the 0750 of the file it
    // replaced, not a default mode.
    EXPECT_EQ(status.st_mode & 07777, 0750u);
}

TEST_F(LocalReadWrite, CancelledOrAbandonedWritersLeaveTheOriginal)
{
    const auto path = folder.write(QStringLiteral("file"), "original");
    {
        auto writer = provider.makeWriter(path);
        writer->write(randomBytes(100000, 7));
        writer->cancel();
        // A second cancel must do no harm and throw nothing.
        writer->cancel();
    }
    {
        // Going out of scope without finish has to count as cancelling.
        auto writer = provider.makeWriter(path);
        writer->write("abandoned");
    }
    {
        // Someone else removed the temporary file: cancelling still reports nothing.
        auto writer = provider.makeWriter(at(QStringLiteral("other")));
        for (const auto& name : QDir(folder.path())
                                    .entryList({QLatin1String(LocalFileWriter::temporaryPrefix) + "*"},
                                               QDir::Files | QDir::Hidden))
            QFile::remove(at(name));
        writer->cancel();
    }
    EXPECT_EQ(fileContents(path), QByteArray("original"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("file")});
}

TEST_F(LocalReadWrite, WritersReportTheRealReasonTheyCannotStart)
{
    const auto missingFolder = at(QStringLiteral("missing"));
    // The error names the folder that is absent, not the file that was to be written in it.
    EXPECT_EQ(providerErrorOf([&] { (void)provider.makeWriter(missingFolder + QStringLiteral("/file")); }),
              FileSystemProviderError::notFound(missingFolder));
    // The announced size is only a hint: 8 bytes are written, finish accepts them, and the file is
    // not extended to 123456789.
    const auto sized = provider.makeSizedWriter(at(QStringLiteral("sized")), 123456789);
    sized->write("any size");
    sized->finish();
    EXPECT_EQ(fileContents(at(QStringLiteral("sized"))), QByteArray("any size"));
}

} // namespace Pallesk::Testing

namespace Pallesk::Testing {

// As cp --sparse=auto, the writer leaves holes where whole blocks are zeros, a hole at the end and a block of
// zeros split between chunks included; zeros inside a block with data are written.
TEST_F(LocalReadWrite, AWriterLeavesHolesForBlocksOfZeros)
{
    const QByteArray zeros(2 * mebibyte, '\0');
    QByteArray partial(8192, '\0');
    partial[5000] = 'x';
    // "head" lands at 2 MiB, and the next zeros, 4 bytes short of a mebibyte, bring the offset to
    // exactly 3 MiB, so partial starts on a block boundary. Its x, at 5000, is in the second
    // 4096-byte block, leaving the first as a hole. The 3000 zeros end inside a block that the
    // last chunk completes.
    const QList<QByteArray> chunks{zeros,   QByteArray("head"), zeros.left(mebibyte - 4),
                                   partial, zeros.left(3000),   zeros};
    const auto path = at(QStringLiteral("sparse"));
    auto writer = provider.makeWriter(path);
    QByteArray expected;
    for (const auto& chunk : chunks) {
        writer->write(chunk);
        expected.append(chunk);
    }
    writer->finish();

    EXPECT_TRUE(fileContents(path) == expected);
    // The data: "head" at 2 MiB and the block holding the x; the rest are holes.
    EXPECT_LE(allocatedBytes(path), 2 * 4096);
    // The spans are the block at 2 MiB and the one at 3 MiB + 4096. A single span would mean that
    // the zeros between them were written.
    EXPECT_EQ(dataSpans(path).size(), 2);
}

} // namespace Pallesk::Testing
