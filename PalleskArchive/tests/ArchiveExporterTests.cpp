/*
 * Exports items from archives through ArchiveFileSystemProvider and checks on disk what arrived. A
 * test builds an archive with its own ArchiveFixtures, opens a provider on it, with a password or
 * std::nullopt, and calls exportItem with a path inside the archive and a full target path. The
 * results are then read back with lstat, diff, directory listings and extended attributes, so they
 * don't rest on the provider's own account. The target itself must not exist before the call,
 * which is why tests make the folder around it and name a new item inside.
 */
#include "ArchiveError.h"
#include "ArchiveExporter.h"
#include "ArchiveFileSystemProvider.h"
#include "ArchiveFixtures.h"
#include "CancellationToken.h"
#include "ExtendedAttributes.h"
#include "FileSystemProviderError.h"
#include "ProviderConformance.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace Pallesk::Testing {

namespace {

// lstat looks at a link itself and not at what it points to. A failure gives -1, which equals no
// mode, so a missing file fails the comparison. The mask keeps the set-id and sticky bits: a file
// left at 06755 reads as 06755 and doesn't pass for 0755.
int modeOf(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return static_cast<int>(status.st_mode & 07777);
}

// Paths come back relative with a leading slash: below "/x/out", "/x/out/docs" becomes "/docs".
// The folder must therefore be given without a trailing slash. QDirIterator promises no order,
// hence the sort, and QDir::System makes links with no target show up too. A missing folder gives
// an empty list.
QStringList entriesBelow(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(it.next().mid(folder.size()));
    entries.sort();
    return entries;
}

} // namespace

TEST(ArchiveExporterTest, AFolderExportEqualsBsdtarWithOwnerAccessAndNoSetIdBits)
{
    ArchiveFixtures fixtures;
    fixtures.makeTree();
    const QString archive = fixtures.bsdtar(QStringLiteral("t.tar.xz"));
    const QString reference = fixtures.folder.makeFolder(QStringLiteral("reference"));
    // The tree unpacked by bsdtar is the standard the export is measured against, for contents,
    // entries and times.
    mustRun(QStringLiteral("bsdtar"), {QStringLiteral("-xf"), archive, QStringLiteral("-C"), reference});
    const QString out = fixtures.folder.makeFolder(QStringLiteral("out"));
    ArchiveFileSystemProvider provider(archive, std::nullopt);
    QList<CopyProgress> reports;
    provider.exportItem(QStringLiteral("/docs"), out + QStringLiteral("/docs"),
                        [&](const CopyProgress& progress) { reports.append(progress); });
    // diff -r compares what files hold and follows links, so it doesn't see a link that was copied
    // out as a plain file. The link target and the modes need the separate checks below.
    mustRun(QStringLiteral("diff"),
            {QStringLiteral("-r"), reference + QStringLiteral("/docs"), out + QStringLiteral("/docs")});
    EXPECT_EQ(entriesBelow(out + QStringLiteral("/docs")), entriesBelow(reference + QStringLiteral("/docs")));
    EXPECT_EQ(modeOf(out + QStringLiteral("/docs/guide/intro.md")), 0644);
    EXPECT_EQ(modeOf(out + QStringLiteral("/docs/tools")), 0755);
    EXPECT_EQ(modeOf(out + QStringLiteral("/docs/tools/run.sh")), 0755);
    // symLinkTarget resolves a relative target against the link's folder, so a stored "readme.txt"
    // shows as the path beside the link in the new place.
    EXPECT_EQ(QFile::symLinkTarget(out + QStringLiteral("/docs/latest")),
              out + QStringLiteral("/docs/readme.txt"));
    EXPECT_EQ(QFileInfo(out + QStringLiteral("/docs/readme.txt")).lastModified(),
              QFileInfo(reference + QStringLiteral("/docs/readme.txt")).lastModified());
    ASSERT_FALSE(reports.isEmpty());
    // The last report carries the totals: readme.txt with 15 bytes, guide/intro.md with 300000 and
    // tools/run.sh with 19, together 300034. The link "latest" counts neither as a file nor in
    // bytes.
    EXPECT_EQ(reports.last().copiedFiles, 3);
    EXPECT_EQ(reports.last().copiedBytes, 15 + 300000 + 19);

    // A single file, and a destination that exists already: refused, the older item left alone.
    provider.exportItem(QStringLiteral("/notes.txt"), out + QStringLiteral("/n.txt"), {});
    QFile single(out + QStringLiteral("/n.txt"));
    ASSERT_TRUE(single.open(QIODevice::ReadOnly));
    EXPECT_EQ(single.readAll(), QByteArray("notes\n"));
    expectProviderError(
        [&] { provider.exportItem(QStringLiteral("/docs"), out + QStringLiteral("/docs"), {}); },
        FileSystemProviderError::Kind::alreadyExists);
    expectProviderError(
        [&] { provider.exportItem(QStringLiteral("/notes.txt"), out + QStringLiteral("/n.txt"), {}); },
        FileSystemProviderError::Kind::alreadyExists);
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/docs/readme.txt")));
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/n.txt")));
}

// libarchive gives the link of a password ZIP its encrypted bytes as target: the folder lists and copies
// out the link's own target, and a password that does not decrypt it is asked for again.
TEST(ArchiveExporterTest, AnEncryptedLinkIsListedAndExportedWithItsOwnTarget)
{
    ArchiveFixtures fixtures;
    fixtures.makeTree();
    const QString archive = fixtures.zip(QStringLiteral("secret.zip"), QStringLiteral("pa55"));
    ArchiveFileSystemProvider provider(archive, QStringLiteral("pa55"));
    // details gives the target as it is stored, "readme.txt", whereas symLinkTarget below gives it
    // resolved to a full path.
    EXPECT_EQ(provider.details(QStringLiteral("/docs/latest")).symbolicLinkDestination,
              std::optional(QStringLiteral("readme.txt")));
    const QString out = fixtures.folder.makeFolder(QStringLiteral("out"));
    provider.exportItem(QStringLiteral("/docs"), out + QStringLiteral("/docs"), {});
    EXPECT_EQ(QFile::symLinkTarget(out + QStringLiteral("/docs/latest")),
              out + QStringLiteral("/docs/readme.txt"));
    // Exported by itself, the link keeps its relative target, which now resolves to
    // out/readme.txt. Nothing exists there, and the export must not mind.
    provider.exportItem(QStringLiteral("/docs/latest"), out + QStringLiteral("/latest"), {});
    EXPECT_EQ(QFile::symLinkTarget(out + QStringLiteral("/latest")), out + QStringLiteral("/readme.txt"));

    // The constructor stands outside the try: a wrong password must not show until the link's
    // target has to be decrypted.
    ArchiveFileSystemProvider wrong(archive, QStringLiteral("nope"));
    try {
        (void)wrong.details(QStringLiteral("/docs/latest"));
        ADD_FAILURE() << "listed with a wrong password";
    } catch (const ArchiveError& error) {
        EXPECT_EQ(error.kind(), ArchiveError::Kind::passwordRequired) << error.description().toStdString();
    }
}

TEST(ArchiveExporterTest, ACancelMidFileLeavesNothing)
{
    ArchiveFixtures fixtures;
    fixtures.makeTree();
    const QString archive = fixtures.zip(QStringLiteral("t.zip"));
    const QString out = fixtures.folder.makeFolder(QStringLiteral("out"));
    ArchiveFileSystemProvider provider(archive, std::nullopt);
    for (const auto& [item, target] :
         {std::pair{QStringLiteral("/docs"), QStringLiteral("/docs")},
          std::pair{QStringLiteral("/docs/guide/intro.md"), QStringLiteral("/intro.md")}}) {
        // exportItem has no token parameter; it finds the one that the Scope makes current. The
        // token is declared first so that it outlives the Scope, and a new one is needed per round
        // because the last one stays cancelled.
        CancellationToken token;
        const CurrentCancellation::Scope scope(token);
        EXPECT_THROW(provider.exportItem(item, out + target,
                                         [&](const CopyProgress& progress) {
                                             // Waiting for copied bytes puts the cancel after data
                                             // has begun to flow, so there is something to clean
                                             // up.
                                             if (progress.copiedBytes > 0)
                                                 token.cancel();
                                         }),
                     CancellationError);
        EXPECT_EQ(entriesBelow(out), QStringList()) << item.toStdString();
    }
}

TEST(ArchiveExporterTest, HostileArchivesWriteNothingOutsideTheDestination)
{
    // The body is Python that becomes part of the script building the tar, where sys.argv[1] is
    // the archive's path. The flag says whether the export as a whole must throw or must succeed
    // with the member made harmless.
    struct Case {
        const char* name;
        const char* body;
        bool fails;
    };
    // In the first case the link sits in in/dest/export, so "../../../outside" climbs over export,
    // dest and in to the real "outside" folder. The file after it would be written there if the
    // link were followed.
    const Case cases[] = {
        {"link then a file through it",
         "    add(t, 'escape', kind=tarfile.SYMTYPE, link='../../../outside')\n"
         "    add(t, 'escape/planted.txt', b'owned')\n",
         true},
        {"link to an absolute folder",
         "    add(t, 'abs', kind=tarfile.SYMTYPE, link=sys.argv[1] + '.outside')\n"
         "    add(t, 'abs/x', b'owned')\n",
         true},
        {"dot-dot", "    add(t, '../planted.txt', b'owned')\n    add(t, 'a/../../planted.txt', b'owned')\n",
         false},
        {"absolute", "    add(t, '/tmp/pallesk-planted.txt', b'owned')\n", false},
        {"duplicates", "    add(t, 'x.txt', b'one')\n    add(t, 'x.txt', b'two')\n", false},
        {"set-id", "    add(t, 'su', b'#!/bin/sh\\n', mode=0o6755)\n", false},
        {"hard links",
         "    add(t, 'data.txt', b'shared')\n"
         "    add(t, 'inside', kind=tarfile.LNKTYPE, link='data.txt')\n"
         "    add(t, 'outside', kind=tarfile.LNKTYPE, link=sys.argv[1] + '.outside/../../outside/x')\n"
         "    add(t, 'system', kind=tarfile.LNKTYPE, link='/etc/passwd')\n",
         false},
    };
    for (const auto& c : cases) {
        ArchiveFixtures fixtures;
        const QString outside = fixtures.folder.makeFolder(QStringLiteral("outside"));
        const QString nested = fixtures.folder.makeFolder(QStringLiteral("in/dest"));
        const QString archive = fixtures.pythonTar(QStringLiteral("hostile.tar"), QString::fromUtf8(c.body));
        // This is the folder that sys.argv[1] + '.outside' names. It has to exist, as a write
        // through the link would otherwise fail for want of a folder and prove nothing.
        fixtures.folder.makeFolder(QStringLiteral("hostile.tar.outside"));
        ArchiveFileSystemProvider provider(archive, std::nullopt);
        const QString target = nested + QStringLiteral("/export");
        if (c.fails) {
            try {
                provider.exportItem(QStringLiteral("/"), target, {});
                ADD_FAILURE() << c.name << ": exported";
            } catch (const ArchiveError& error) {
                EXPECT_EQ(error.kind(), ArchiveError::Kind::toolFailed) << c.name;
                // The message must name the member that was stopped: escape/planted.txt in the
                // first failing case, abs/x in the second.
                EXPECT_TRUE(error.description().contains(QStringLiteral("planted.txt")) ||
                            error.description().contains(QStringLiteral("abs/x")))
                    << error.description().toStdString();
            }
            EXPECT_FALSE(QFileInfo::exists(target))
                << c.name << ": the clean-up removes what the export made";
        } else {
            provider.exportItem(QStringLiteral("/"), target, {});
        }
        // These checks run after failed and successful exports alike, since an export that reports
        // success could still have written elsewhere.
        EXPECT_EQ(entriesBelow(outside), QStringList()) << c.name;
        EXPECT_EQ(entriesBelow(fixtures.folder.filePath(QStringLiteral("hostile.tar.outside"))),
                  QStringList())
            << c.name;
        EXPECT_EQ(QDir(fixtures.folder.filePath(QStringLiteral("in")))
                      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{"dest"})
            << c.name;
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/pallesk-planted.txt")));
        // Two members share one name, and the later one wins, as when a tar is unpacked in order.
        if (QByteArray(c.name) == "duplicates") {
            QFile file(target + QStringLiteral("/x.txt"));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("two"));
        }
        // The member was packed as 06755: the set-id bits go and 0755 stays.
        if (QByteArray(c.name) == "set-id") {
            EXPECT_EQ(modeOf(target + QStringLiteral("/su")), 0755);
        }
        if (QByteArray(c.name) == "hard links") {
            // lstat is needed here, because stat would follow a symbolic link to data.txt and
            // report the same inode as a real hard link.
            struct stat data {
            }, inside{}, system{}, passwd{};
            ASSERT_EQ(::lstat(QFile::encodeName(target + QStringLiteral("/data.txt")).constData(), &data), 0);
            ASSERT_EQ(::lstat(QFile::encodeName(target + QStringLiteral("/inside")).constData(), &inside), 0);
            ASSERT_EQ(::lstat(QFile::encodeName(target + QStringLiteral("/system")).constData(), &system), 0);
            ASSERT_EQ(::lstat("/etc/passwd", &passwd), 0);
            EXPECT_EQ(inside.st_ino, data.st_ino) << "a link to a member written here";
            EXPECT_NE(system.st_ino, passwd.st_ino) << "never a link to a file outside";
            // The link's target isn't among the exported members, so an empty file takes its
            // place.
            EXPECT_EQ(system.st_size, 0);
        }
        // The leading slash is dropped, so the member lands below the target with the rest of its
        // path kept.
        if (QByteArray(c.name) == "absolute") {
            EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/tmp/pallesk-planted.txt")));
        }
    }
}

TEST(ArchiveExporterTest, TheArchiveOriginIsOnEveryExportedItem)
{
    ArchiveFixtures fixtures;
    fixtures.makeTree();
    const QString archive = fixtures.bsdtar(QStringLiteral("t.tar.gz"));
    const QByteArray origin("https://example.org/t.tar.gz");
    // The attribute goes on the archive before the provider is made. A non-zero result means it
    // could not be set, and then there is nothing to test.
    if (ExtendedAttributes::set(archive, QStringLiteral("user.xdg.origin.url"), origin) != 0)
        GTEST_SKIP() << "no user attributes on the build disk";
    const QString out = fixtures.folder.makeFolder(QStringLiteral("out"));
    ArchiveFileSystemProvider provider(archive, std::nullopt);
    provider.exportItem(QStringLiteral("/docs"), out + QStringLiteral("/docs"), {});
    // entriesBelow leaves out the folder it is given, so the exported folder is checked
    // separately.
    EXPECT_EQ(ExtendedAttributes::get(out + QStringLiteral("/docs"), QStringLiteral("user.xdg.origin.url")),
              origin);
    for (const auto& entry : entriesBelow(out + QStringLiteral("/docs"))) {
        const QString path = out + QStringLiteral("/docs") + entry;
        // Linux allows user attributes on regular files and folders but not on symbolic links.
        if (QFileInfo(path).isSymLink())
            continue;
        EXPECT_EQ(ExtendedAttributes::get(path, QStringLiteral("user.xdg.origin.url")), origin)
            << entry.toStdString();
    }
    // Without an origin nothing is set.
    const QString plain = fixtures.bsdtar(QStringLiteral("plain.tar"));
    ArchiveFileSystemProvider(plain, std::nullopt)
        .exportItem(QStringLiteral("/notes.txt"), out + QStringLiteral("/n.txt"), {});
    // std::nullopt means that the attribute is absent, which differs from one set to an empty
    // value.
    EXPECT_EQ(ExtendedAttributes::get(out + QStringLiteral("/n.txt"), QStringLiteral("user.xdg.origin.url")),
              std::nullopt);
}

} // namespace Pallesk::Testing
