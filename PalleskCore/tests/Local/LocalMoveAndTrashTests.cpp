/*
 * Exercises moving, deleting and trashing through the local provider on real files in a temporary
 * folder. Tests build a small tree with folder.write, call the provider, then compare the error
 * caught by providerErrorOf and what is left on disk. The trash cases reuse the same fixture and
 * empty the trash folder before each run, so the names given to trashed items can be predicted.
 */
#include "FreedesktopTrash.h"
#include "LocalFileSystemProvider.h"
#include "LocalPath.h"
#include "LocalTestSupport.h"
#include "ProviderPath.h"
#include "TemporaryFolder.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace Pallesk::Testing {

namespace {

using Kind = FileSystemProviderError::Kind;

class LocalMove : public ::testing::Test {
protected:
    QString at(const QString& name) const { return folder.filePath(name); }
    QStringList entries(const QString& name = {}) const
    {
        // The Hidden and System filters make leftover dot files and dangling links show up;
        // without them a listing check could pass while such an entry remains.
        return QDir(name.isEmpty() ? folder.path() : at(name))
            .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
    }

    TemporaryFolder folder;
    LocalFileSystemProvider provider;
};

} // namespace

TEST_F(LocalMove, RenamesNeverReplaceAndNameTheDestination)
{
    folder.write(QStringLiteral("a"), "a");
    folder.write(QStringLiteral("b"), "b");
    folder.write(QStringLiteral("folder/x"), "x");
    folder.write(QStringLiteral("other/y"), "y");

    // The pairs cover a file onto a file, a folder onto a folder with contents, and a file onto a
    // folder. A plain rename would silently replace b in the first pair, so the refusal has to be
    // made by the provider.
    for (const auto& [from, to] : {std::pair{QStringLiteral("a"), QStringLiteral("b")},
                                   std::pair{QStringLiteral("folder"), QStringLiteral("other")},
                                   std::pair{QStringLiteral("a"), QStringLiteral("other")}}) {
        // The structured bindings are captured again by name, because not every compiler lets a
        // lambda's default capture take them.
        const auto error =
            providerErrorOf([&, &from = from, &to = to] { provider.moveItem(at(from), at(to)); });
        EXPECT_EQ(error, FileSystemProviderError::alreadyExists(at(to)));
    }
    EXPECT_EQ(fileContents(at(QStringLiteral("a"))), QByteArray("a"));
    EXPECT_EQ(fileContents(at(QStringLiteral("b"))), QByteArray("b"));
    EXPECT_EQ(entries(QStringLiteral("other")), QStringList{QStringLiteral("y")});

    // A missing parent is reported as the folder that is absent: moving to missing/a gives
    // notFound for missing, not for missing/a.
    const auto error =
        providerErrorOf([&] { provider.moveItem(at(QStringLiteral("a")), at(QStringLiteral("missing/a"))); });
    EXPECT_EQ(error, FileSystemProviderError::notFound(at(QStringLiteral("missing"))));
    // Here the destination's folder exists, so the error must name the source instead.
    const auto missingSource =
        providerErrorOf([&] { provider.moveItem(at(QStringLiteral("gone")), at(QStringLiteral("c"))); });
    EXPECT_EQ(missingSource, FileSystemProviderError::notFound(at(QStringLiteral("gone"))));
}

TEST_F(LocalMove, ACaseOnlyRenameGoesThroughAHiddenName)
{
    folder.write(QStringLiteral("Report.txt"), "report");
    provider.moveItem(at(QStringLiteral("Report.txt")), at(QStringLiteral("report.txt")));
    // A single entry shows both that the new spelling took effect and that no intermediate name
    // was left behind.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("report.txt")});

    // Where the other spelling is a different file (a case-sensitive disk), nothing is replaced and the item
    // keeps its name.
    folder.write(QStringLiteral("Notes"), "mine");
    // This is a second file only where names differing in case are distinct; the checks below rely
    // on that.
    folder.write(QStringLiteral("notes"), "theirs");
    const auto error =
        providerErrorOf([&] { provider.moveItem(at(QStringLiteral("Notes")), at(QStringLiteral("notes"))); });
    EXPECT_EQ(error, FileSystemProviderError::alreadyExists(at(QStringLiteral("notes"))));
    EXPECT_EQ(fileContents(at(QStringLiteral("Notes"))), QByteArray("mine"));
    EXPECT_EQ(fileContents(at(QStringLiteral("notes"))), QByteArray("theirs"));
    // The three are report.txt, Notes and notes. A fourth would be the hidden name of the refused
    // rename.
    EXPECT_EQ(entries().size(), 3);
}

TEST_F(LocalMove, AMoveInsideOneVolumeReportsNoProgress)
{
    folder.write(QStringLiteral("tree/file"), randomBytes(100000, 3));
    int reports = 0;
    // A rename inside one file system transfers no file data, so even a tree holding 100000 bytes
    // must not call the progress function.
    provider.moveItem(at(QStringLiteral("tree")), at(QStringLiteral("moved")),
                      [&](const CopyProgress&) { ++reports; });
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("moved")});
}

TEST_F(LocalMove, DeletingRemovesTreesAndLinksButNotLinkTargets)
{
    folder.write(QStringLiteral("target/keep"), "k");
    folder.write(QStringLiteral("tree/a/b"), "b");
    ::symlink(LocalPath::toBytes(at(QStringLiteral("target"))).constData(),
              LocalPath::toBytes(at(QStringLiteral("tree/link-to-target"))).constData());
    ::symlink("target", LocalPath::toBytes(at(QStringLiteral("link"))).constData());
    ::chmod(LocalPath::toBytes(at(QStringLiteral("tree/a"))).constData(), 0500);

    // The link itself must be unlinked; its target is a folder with contents and has to survive.
    provider.deleteItem(at(QStringLiteral("link")));
    // The trailing slash must be accepted. The folder tree/a has mode 0500, so its owner, unless
    // root, cannot unlink b while that mode stands, yet the whole tree is expected to go.
    provider.deleteItem(at(QStringLiteral("tree/")));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("target")});
    // Had either link been followed, the one at the top or the one inside the tree, keep would be
    // gone.
    EXPECT_EQ(entries(QStringLiteral("target")), QStringList{QStringLiteral("keep")});
}

namespace {

class LocalTrash : public LocalMove {
protected:
    void SetUp() override
    {
        // The test run's own home trash (see the suite's environment), emptied for each case.
        m_trash = FreedesktopTrash::homeTrashPath();
        // This must stay ahead of the recursive removal: a failed ASSERT returns from SetUp, so a
        // trash under the user's own .local folder is not emptied.
        ASSERT_FALSE(m_trash.startsWith(QDir::homePath() + QStringLiteral("/.local")));
        QDir(m_trash).removeRecursively();
    }

    // Finds the listing line that ends with the original path, or gives an empty string. The space
    // put before the path prevents a match on a longer path that merely has the same ending.
    QString trashListLine(const QString& original)
    {
        const auto output = shellOutput(QStringLiteral("trash-list 2>/dev/null"));
        for (const auto& line : output.split('\n')) {
            if (line.endsWith(" " + LocalPath::toBytes(original)))
                return QString::fromUtf8(line);
        }
        return {};
    }

    QString m_trash;
};

} // namespace

TEST_F(LocalTrash, ItemsShowInTheTrashWithTheirOriginalPaths)
{
    if (!hasProgram(QStringLiteral("trash-list")))
        GTEST_SKIP() << "trash-list (trash-cli) is needed";
    folder.write(QStringLiteral("one/doc.txt"), "first");
    folder.write(QStringLiteral("two/doc.txt"), "second");
    folder.write(QStringLiteral("tree/inside"), "i");
    // 251 letters and the four of .txt make 255 bytes, the usual limit for one name. The trash
    // also needs an info file named after the item with .trashinfo added, which cannot fit, so the
    // trashed name has to be shorter. The test therefore checks the contents at the returned path
    // and not the name.
    const auto longName = QString(251, QLatin1Char('l')) + QStringLiteral(".txt");
    folder.write(longName, "long");

    const auto first = provider.moveToTrash(at(QStringLiteral("one/doc.txt")));
    const auto second = provider.moveToTrash(at(QStringLiteral("two/doc.txt")));
    const auto tree = provider.moveToTrash(at(QStringLiteral("tree")));
    const auto longTrashed = provider.moveToTrash(at(longName));

    EXPECT_EQ(first, m_trash + QStringLiteral("/files/doc.txt"));
    // Both items are called doc.txt, so the second gets a number, placed before the extension.
    EXPECT_EQ(second, m_trash + QStringLiteral("/files/doc 2.txt"));
    EXPECT_EQ(fileContents(second), QByteArray("second"));
    EXPECT_EQ(fileContents(tree + QStringLiteral("/inside")), QByteArray("i"));
    EXPECT_EQ(fileContents(longTrashed), QByteArray("long"));
    EXPECT_TRUE(entries(QStringLiteral("one")).isEmpty());
    EXPECT_FALSE(QFile::exists(at(longName)));

    for (const auto& original :
         {QStringLiteral("one/doc.txt"), QStringLiteral("two/doc.txt"), QStringLiteral("tree"), longName}) {
        // The listing is matched against the folder's path with symbolic links resolved, which can
        // differ from folder.path() when the temporary folder is reached through a link.
        const auto line = trashListLine(QDir(folder.path()).canonicalPath() + QLatin1Char('/') + original);
        EXPECT_FALSE(line.isEmpty()) << original.toStdString() << " is not in trash-list";
        EXPECT_TRUE(line.startsWith(QDate::currentDate().toString(Qt::ISODate))) << line.toStdString();
    }
}

TEST_F(LocalTrash, AMissingItemIsNotFound)
{
    // The error carries the path of the item itself, as moveItem does for a missing source.
    const auto error = providerErrorOf([&] { (void)provider.moveToTrash(at(QStringLiteral("missing"))); });
    EXPECT_EQ(error, FileSystemProviderError::notFound(at(QStringLiteral("missing"))));
}

} // namespace Pallesk::Testing
