/*
 * Reads members through ArchiveFileSystemProvider and holds the bytes against what bsdtar
 * extracts, so the provider is measured by an independent reader. Each test owns an
 * ArchiveFixtures, whose temporary folder must outlive the archive opened from it. The first two
 * tests drain streams through readAll, varying the format and then the order of reading. The last
 * one checks the provider's description of itself and the error kinds it throws.
 */
#include "ArchiveFileSystemProvider.h"
#include "ArchiveFixtures.h"
#include "FileSystemProviderError.h"
#include "ProviderConformance.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Pallesk::Testing {

namespace {

// Drains one stream to its end, which next() marks with nullopt. When sizes is given it gains one
// entry per chunk, so a caller can check chunk limits that the joined bytes no longer show.
QByteArray readAll(FileSystemProvider& provider, const QString& path, QList<qsizetype>* sizes = nullptr)
{
    QByteArray bytes;
    auto stream = provider.readContents(path);
    while (auto chunk = stream->next()) {
        if (sizes)
            sizes->append(chunk->size());
        bytes += *chunk;
    }
    return bytes;
}

} // namespace

TEST(ArchiveFileSystemProviderTest, MemberBytesEqualBsdtarInChunksOfAtMost256KiB)
{
    ArchiveFixtures fixtures;
    fixtures.makeTree();
    // A name longer than a plain tar header holds: its data follows an extended header.
    const QString longName = QStringLiteral("docs/") + QString(150, u'n') + QStringLiteral(".bin");
    // With a limit of 262144 bytes, 600000 bytes need at least three chunks, and the 300000 of
    // intro.md at least two.
    fixtures.folder.write(QStringLiteral("tree/") + longName, QByteArray(600000, 'L'));
    for (const auto& archive :
         {fixtures.bsdtar(QStringLiteral("t.tar")), fixtures.bsdtar(QStringLiteral("t.tar.xz")),
          fixtures.sevenZip(QStringLiteral("t.7z")), fixtures.zip(QStringLiteral("t.zip"))}) {
        ArchiveFileSystemProvider provider(archive, std::nullopt);
        const bool isZip = archive.endsWith(QStringLiteral(".zip"));
        for (const auto& member :
             {QStringLiteral("docs/guide/intro.md"), longName, QStringLiteral("notes.txt")}) {
            QList<qsizetype> sizes;
            // One member goes by two names: the provider gets "/notes.txt", bsdtar gets
            // "notes.txt" for the ZIP and "./notes.txt" for the other formats.
            const QByteArray bytes = readAll(provider, u'/' + member, &sizes);
            EXPECT_EQ(bytes,
                      fixtures.memberBytes(archive, (isZip ? QString() : QStringLiteral("./")) + member))
                << archive.toStdString() << " " << member.toStdString();
            // memberBytes answers an empty array when bsdtar fails, so equality alone would also
            // pass with nothing read on either side.
            EXPECT_FALSE(bytes.isEmpty());
            for (const auto size : sizes)
                EXPECT_LE(size, 262144);
        }
        auto stream = provider.readContents(QStringLiteral("/notes.txt"));
        EXPECT_EQ(stream->next(), QByteArray("notes\n"));
        EXPECT_EQ(stream->next(), std::nullopt);
        EXPECT_EQ(stream->next(), std::nullopt) << "the end stays the end";
    }
}

TEST(ArchiveFileSystemProviderTest, StreamsOfManyMembersReadTheirOwnBytesInAnyOrder)
{
    // In archive order a stream continues the pass of the one before; in reverse each starts its own.
    ArchiveFixtures fixtures;
    QString body;
    // Sizes grow with i: member 0 is 9 bytes, member 39 is 10 * 38884 = 388840 bytes and so
    // exceeds one chunk. The four leading spaces put each line inside the script's with block.
    for (int i = 0; i < 40; ++i)
        body += QStringLiteral("    add(t, 'f/m%1.txt', b'member %1 ' * %2)\n").arg(i).arg(1 + i * 997);
    const QString archive = fixtures.pythonTar(QStringLiteral("many.tar"), body);
    // -k keeps the plain tar, which bsdtar reads for the expected bytes while the provider reads
    // the .gz.
    mustRun(QStringLiteral("gzip"), {QStringLiteral("-k"), archive});
    ArchiveFileSystemProvider provider(archive + QStringLiteral(".gz"), std::nullopt);
    QList<FileItem> files = provider.contentsOfFolder(QStringLiteral("/f"));
    ASSERT_EQ(files.size(), 40);
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& file : files) {
            const QString member = file.path.mid(1);
            EXPECT_EQ(readAll(provider, file.path), fixtures.memberBytes(archive, member))
                << member.toStdString();
        }
        // The second pass runs last to first on the same provider, so it also meets whatever state
        // the first pass left.
        std::reverse(files.begin(), files.end());
    }
}

TEST(ArchiveFileSystemProviderTest, IdentityDetailsAndTheErrorsOfReadingFolders)
{
    ArchiveFixtures fixtures;
    fixtures.makeTree();
    const QString archive = fixtures.bsdtar(QStringLiteral("t.tar.gz"));
    ArchiveFileSystemProvider provider(archive, std::nullopt);
    EXPECT_EQ(provider.id(), QStringLiteral("archive:") + archive);
    EXPECT_EQ(provider.displayName(), QStringLiteral("t.tar.gz"));
    EXPECT_EQ(provider.containingFolderPath(), fixtures.folder.path());
    EXPECT_FALSE(provider.isLocal());
    EXPECT_FALSE(provider.url(QStringLiteral("/")).has_value());
    EXPECT_TRUE(provider.isReadOnly(QStringLiteral("/docs")));
    // The call itself has to throw; no chunk is requested.
    const auto error = expectProviderError([&] { (void)provider.readContents(QStringLiteral("/")); },
                                           FileSystemProviderError::Kind::operationFailed);
    EXPECT_TRUE(error.description().endsWith(QStringLiteral("It’s a folder.")))
        << error.description().toStdString();
    expectProviderError([&] { (void)provider.readContents(QStringLiteral("/missing")); },
                        FileSystemProviderError::Kind::notFound);
    const auto details = provider.details(QStringLiteral("/docs"));
    // Direct children only: readme.txt, guide, tools and the link latest.
    EXPECT_EQ(details.itemCount, 4);
    EXPECT_EQ(details.additionalAttributesTitle, QStringLiteral("Archive"));
    // Fatal on a mismatch, because first() below needs an element.
    ASSERT_EQ(details.additionalAttributes.size(), 1);
    EXPECT_EQ(details.additionalAttributes.first().value, QStringLiteral("t.tar.gz"));
    // The source exists and the target does not, so neither can account for the error.
    expectProviderError(
        [&] {
            static_cast<FileSystemProvider&>(provider).copyItem(QStringLiteral("/notes.txt"),
                                                                QStringLiteral("/copy.txt"));
        },
        FileSystemProviderError::Kind::readOnlyDisk);
}

} // namespace Pallesk::Testing
