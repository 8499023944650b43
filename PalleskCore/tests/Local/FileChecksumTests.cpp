/*
 * Compares the checksum functions with md5sum, sha1sum and sha256sum run on the same bytes, and
 * with literal digests, refusal texts and formatted lists. The tests that read files make them in
 * a TemporaryFolder of their own and hand the path over together with a provider. One such
 * provider stands for a source elsewhere and counts opens, while the plain local one serves the
 * progress, cancellation and file-kind tests. Progress callbacks double as evidence of how much
 * was read. The last two tests touch no files and check text handling alone.
 */
#include "CancellationToken.h"
#include "Error.h"
#include "FileChecksums.h"
#include "LocalFileSystemProvider.h"
#include "LocalTestSupport.h"
#include "TemporaryFolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>

namespace Pallesk::Testing {

namespace {

using FileChecksum::Algorithm;
constexpr qsizetype mebibyte = 1024 * 1024;

// Counts how often a file is opened, to prove that one computation reads once. It stands for a provider of
// another source: the files of this computer are opened by the checksum code itself.
class CountingProvider : public LocalFileSystemProvider {
public:
    // With true here, the opens would pass by readContents() and the count below would stay 0
    // instead of reaching 1.
    bool isLocal() const override { return false; }
    FileChunkStream readContents(const QString& path) override
    {
        ++opened;
        return LocalFileSystemProvider::readContents(path);
    }
    std::atomic<int> opened{0};
};

// The tools print the digest, then spaces, then the path, so the piece before the first space is
// the digest. A tool that prints nothing yields an empty string, which makes the comparison fail
// rather than pass.
QString toolSum(const QString& tool, const QString& path)
{
    return QString::fromLatin1(shellOutput(tool + QLatin1Char(' ') + shellQuote(path)).split(' ').value(0));
}

} // namespace

TEST(FileChecksums, EqualTheSystemToolsInOneRead)
{
    TemporaryFolder folder;
    // Chunks are one mebibyte long, as the progress test shows, so these sizes give no chunk at
    // all, exactly one, two and a half, and nine with 123 bytes left over.
    for (const qsizetype size : {qsizetype(0), mebibyte, 5 * mebibyte / 2, 9 * mebibyte + 123}) {
        SCOPED_TRACE(size);
        const auto path =
            folder.write(QStringLiteral("file-%1").arg(size), randomBytes(size, quint32(size) + 1));
        CountingProvider provider;
        const auto sums = FileChecksum::checksums(FileChecksum::allCases(), path, provider);
        // This has to come before the loop below, where each single checksum opens the file again
        // through the same provider.
        EXPECT_EQ(provider.opened, 1);
        EXPECT_EQ(sums.value(Algorithm::md5), toolSum(QStringLiteral("md5sum"), path));
        EXPECT_EQ(sums.value(Algorithm::sha1), toolSum(QStringLiteral("sha1sum"), path));
        EXPECT_EQ(sums.value(Algorithm::sha256), toolSum(QStringLiteral("sha256sum"), path));
        // Asking for one algorithm must give the same digest as asking for all of them together.
        for (const auto algorithm : FileChecksum::allCases()) {
            EXPECT_EQ(FileChecksum::checksum(algorithm, path, provider), sums.value(algorithm));
            EXPECT_EQ(sums.value(algorithm).size(), FileChecksum::hexLength(algorithm));
        }
    }
}

TEST(FileChecksums, ReportProgressOncePerChunk)
{
    TemporaryFolder folder;
    LocalFileSystemProvider provider;
    const auto large = folder.write(QStringLiteral("large"), randomBytes(5 * mebibyte / 2, 3));
    const auto empty = folder.write(QStringLiteral("empty"));
    QList<qint64> reports;
    const auto record = [&](qint64 bytes) { reports.append(bytes); };

    (void)FileChecksum::checksums({Algorithm::sha256, Algorithm::md5}, large, provider, record);
    // The callback gets the running total, not the size of the chunk: two full chunks and half a
    // one end at 2.5 * 1048576 = 2621440.
    EXPECT_EQ(reports, (QList<qint64>{1048576, 2097152, 2621440}));

    reports.clear();
    const auto sums = FileChecksum::checksums(FileChecksum::allCases(), empty, provider, record);
    // An empty file has no chunk and so no report, yet it still gets the digests of zero bytes of
    // input.
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_EQ(sums.value(Algorithm::md5), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(sums.value(Algorithm::sha1), QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd80709"));

    reports.clear();
    // With no algorithm asked for, the result is empty, but the file is still read to its end in
    // the same three chunks.
    EXPECT_TRUE(FileChecksum::checksums({}, large, provider, record).isEmpty());
    EXPECT_EQ(reports.size(), 3);
}

TEST(FileChecksums, StopWhenCancelledAndPassReadFailuresOn)
{
    TemporaryFolder folder;
    LocalFileSystemProvider provider;
    const auto path = folder.write(QStringLiteral("large"), randomBytes(8 * mebibyte, 4));
    CancellationToken token;
    int chunksAfterCancel = 0;
    runOnThread([&] {
        // checksums() takes no token as an argument. The scope makes this one current for the
        // thread, and it must be in place before the call.
        CurrentCancellation::Scope scope(token);
        EXPECT_THROW((void)FileChecksum::checksums(FileChecksum::allCases(), path, provider,
                                                   [&](qint64 bytes) {
                                                       // Tested before cancel(), so the report that cancels
                                                       // is not counted itself. With 8 MiB to read and the
                                                       // cancel at 2 MiB, a loop that went on would raise
                                                       // the counter.
                                                       if (token.isCancelled())
                                                           ++chunksAfterCancel;
                                                       if (bytes >= 2 * mebibyte)
                                                           token.cancel();
                                                   }),
                     CancellationError);
    });
    EXPECT_EQ(chunksAfterCancel, 0);
    // This runs outside the scope above, so the cancelled token plays no part and the provider's
    // own error has to come through.
    EXPECT_THROW(
        (void)FileChecksum::checksum(Algorithm::md5, folder.filePath(QStringLiteral("missing")), provider),
        FileSystemProviderError);
}

// Of this computer only regular files are read, links followed: a device, a pipe, a socket or a folder is
// refused before a byte is read (a link to /dev/null too, which would give an empty file's checksums), and
// a pipe's open does not wait for a writer.
TEST(FileChecksums, OnlyRegularFilesOfThisComputerAreRead)
{
    TemporaryFolder folder;
    LocalFileSystemProvider provider;
    const auto text = folder.write(QStringLiteral("text"), "hello\n");
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
    folder.makeFolder(QStringLiteral("folder"));
    // The targets without a leading slash are relative and resolve inside the temporary folder,
    // next to the links.
    for (const auto& [name, target] :
         {std::pair{"toZero", "/dev/zero"}, std::pair{"toRandom", "/dev/urandom"},
          std::pair{"toNull", "/dev/null"}, std::pair{"toPipe", "pipe"}, std::pair{"toFolder", "folder"},
          std::pair{"toText", "text"}})
        ASSERT_TRUE(QFile::link(QString::fromLatin1(target), folder.filePath(QString::fromLatin1(name))));
    struct Case {
        const char* name;
        QString refusal;
    };
    // The text says "leads to" for a link and "is" for the item itself, and it quotes the name
    // that was asked for, not the target's.
    const Case cases[] = {
        {"toZero", "“toZero” leads to a device, not a file, so it has no checksum."},
        {"toRandom", "“toRandom” leads to a device, not a file, so it has no checksum."},
        {"toNull", "“toNull” leads to a device, not a file, so it has no checksum."},
        {"toPipe", "“toPipe” leads to a pipe, not a file, so it has no checksum."},
        {"pipe", "“pipe” is a pipe, not a file, so it has no checksum."},
        {"toFolder", "“toFolder” leads to a folder, not a file, so it has no checksum."},
    };
    for (const auto& c : cases) {
        int reports = 0;
        try {
            (void)FileChecksum::checksums(FileChecksum::allCases(),
                                          folder.filePath(QString::fromLatin1(c.name)), provider,
                                          [&](qint64) { ++reports; });
            ADD_FAILURE() << c.name << " was hashed";
        } catch (const FileChecksum::NotAFileError& error) {
            EXPECT_EQ(error.description(), c.refusal);
        }
        // For toNull this alone would prove little, since an empty file gives no reports either;
        // the exception is what tells the two apart.
        EXPECT_EQ(reports, 0) << c.name;
    }
    // A link to a regular file is read through to its target, so this is the digest of "hello" and
    // a newline.
    EXPECT_EQ(FileChecksum::checksum(Algorithm::md5, folder.filePath(QStringLiteral("toText")), provider),
              QStringLiteral("b1946ac92492d2347c6235b4d2611184"));
}

TEST(FileChecksums, PastedTextsAreCheckedAndTidied)
{
    // 64 hexadecimal digits in capitals with a newline: right for SHA-256 once trimmed and
    // lowered, but too long for MD5, which has 32.
    const auto upper = QString(64, QLatin1Char('A')) + QStringLiteral("\n");
    struct Case {
        QString text;
        Algorithm algorithm;
        std::optional<QString> expected;
    };
    // White space is dropped at the ends only. A space in the middle or a letter beyond f refuses
    // the text, as does a length that does not fit the algorithm.
    const QList<Case> cases{
        {upper, Algorithm::sha256, QString(64, QLatin1Char('a'))},
        {upper, Algorithm::md5, std::nullopt},
        {QStringLiteral("  d41d8cd98f00b204e9800998ecf8427e\t"), Algorithm::md5,
         QStringLiteral("d41d8cd98f00b204e9800998ecf8427e")},
        {QStringLiteral("d41d8cd98f00b204 e9800998ecf8427e"), Algorithm::md5, std::nullopt},
        {QStringLiteral("g41d8cd98f00b204e9800998ecf8427e"), Algorithm::md5, std::nullopt},
        {QString(40, QLatin1Char('0')), Algorithm::sha1, QString(40, QLatin1Char('0'))},
        {QString(), Algorithm::sha1, std::nullopt},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(FileChecksum::normalizedChecksum(entry.text, entry.algorithm), entry.expected)
            << entry.text.toStdString();
}

TEST(FileChecksums, NamesAndPasteboardText)
{
    EXPECT_EQ(FileChecksum::allCases(),
              (QList<Algorithm>{Algorithm::md5, Algorithm::sha1, Algorithm::sha256}));
    EXPECT_EQ(FileChecksum::title(Algorithm::sha1), QStringLiteral("SHA-1"));
    EXPECT_EQ(FileChecksum::title(Algorithm::sha256), QStringLiteral("SHA-256"));
    for (const auto algorithm : FileChecksum::allCases())
        EXPECT_EQ(FileChecksum::fromRawValue(FileChecksum::rawValue(algorithm)), algorithm);
    // Raw values match exactly: neither capitals nor a spelling close to the title is accepted.
    EXPECT_FALSE(FileChecksum::fromRawValue(QStringLiteral("MD5")).has_value());
    EXPECT_FALSE(FileChecksum::fromRawValue(QStringLiteral("sha-1")).has_value());

    // A single checksum is given bare. From two on, each line holds digest, two spaces and name,
    // with a newline between lines but none after the last, and a name with a space is not quoted.
    EXPECT_EQ(FileChecksum::listText({}), QString());
    EXPECT_EQ(FileChecksum::listText({{QStringLiteral("a.txt"), QStringLiteral("abc")}}),
              QStringLiteral("abc"));
    EXPECT_EQ(FileChecksum::listText({{QStringLiteral("a.txt"), QStringLiteral("abc")},
                                      {QStringLiteral("b c.txt"), QStringLiteral("def")}}),
              QStringLiteral("abc  a.txt\ndef  b c.txt"));
}

} // namespace Pallesk::Testing
