/*
 * Measures real folder trees and compares the scanner's figures with the allocated blocks that
 * lstat and find report. Most tests drain the report stream with allReports() and judge its last
 * report, because the earlier ones may hold partial sizes; the cancellation test pulls reports one
 * by one. Where caching matters, one scanner is kept across several measurements, and the cache
 * test moves a clock of its own instead of waiting. The tests for mounted volumes and unreadable
 * folders skip themselves where the process lacks the privileges they need.
 */
#include "CancellationToken.h"
#include "Error.h"
#include "FolderSizeScanner.h"
#include "LocalPath.h"
#include "LocalTestSupport.h"
#include "ProviderPath.h"
#include "TemporaryFolder.h"

#include <QDir>

#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <unistd.h>

namespace Pallesk::Testing {

namespace {

// A clock in seconds that moves only when told to. The scanner receives a function that holds the
// same shared number, so advance() reaches a scanner that was built earlier.
struct ManualClock {
    std::shared_ptr<std::atomic<double>> now = std::make_shared<std::atomic<double>>(1000.0);
    FolderSizeScanner::Clock clock() const
    {
        // Captures the pointer, not the number; a captured number would freeze the scanner's time
        // at the moment it was built.
        return [now = now] { return now->load(); };
    }
    // Reading and storing are two separate steps, so only one thread at a time may advance the
    // clock.
    void advance(double seconds) const { *now = *now + seconds; }
};

// Pulls until the stream gives nothing more, so the list holds the partial reports in order and
// the final one at its end.
QList<FolderSizes> allReports(FolderSizeScanner& scanner, const QString& path)
{
    QList<FolderSizes> reports;
    auto stream = scanner.measure(path);
    while (auto report = stream->next())
        reports.append(*report);
    return reports;
}

// Size on disk, not length: st_blocks counts units of 512 bytes whatever the file system's block
// size, so 8 blocks are 4096 bytes. lstat measures a symbolic link itself and not its target.
qint64 allocated(const QString& path)
{
    struct stat status {};
    ::lstat(LocalPath::toBytes(path).constData(), &status);
    return qint64(status.st_blocks) * 512;
}

// The pointer leads into the given sizes, so these must outlive it. Null means that no entry has
// the name, which the volume test expects.
const FolderSizes::Entry* entryNamed(const FolderSizes& sizes, const QString& name)
{
    for (const auto& entry : sizes.entries) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

// A failed ASSERT leaves only this helper, not the test that called it, and needs a function that
// returns void.
void link(const QString& existing, const QString& made)
{
    ASSERT_EQ(::link(LocalPath::toBytes(existing).constData(), LocalPath::toBytes(made).constData()), 0);
}

} // namespace

TEST(FolderSizeScanner, FoldersWithoutSubfoldersGiveOneCompleteReport)
{
    TemporaryFolder folder;
    FolderSizeScanner scanner(1800);
    const auto empty = folder.makeFolder(QStringLiteral("empty"));
    // The extra slashes are deliberate: the report must carry the path without them.
    auto reports = allReports(scanner, empty + QStringLiteral("//"));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0], (FolderSizes{empty, {}, true}));

    folder.write(QStringLiteral("files/file10"), QByteArray(100, 'x'));
    folder.write(QStringLiteral("files/file2"), QByteArray(100, 'x'));
    folder.write(QStringLiteral("files/big"), QByteArray(50000, 'x'));
    reports = allReports(scanner, folder.filePath(QStringLiteral("files/")));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].isComplete);
    EXPECT_EQ(reports[0].folderPath, folder.filePath(QStringLiteral("files")));
    QStringList order;
    for (const auto& entry : reports[0].entries) {
        order.append(entry.name);
        EXPECT_FALSE(entry.isFolder);
        EXPECT_EQ(entry.sizeInBytes, allocated(entry.path));
        EXPECT_FALSE(entry.symbolName.has_value());
    }
    // The largest comes first. file2 and file10 take equal space, so their names decide, and
    // digits in them compare as numbers: 2 comes before 10.
    EXPECT_EQ(order, (QStringList{QStringLiteral("big"), QStringLiteral("file2"), QStringLiteral("file10")}));
    // A missing folder is no error here, but gives one complete report without entries.
    EXPECT_EQ(allReports(scanner, folder.filePath(QStringLiteral("missing"))),
              (QList<FolderSizes>{{folder.filePath(QStringLiteral("missing")), {}, true}}));
}

TEST(FolderSizeScanner, TotalsMatchACountOfFilesWithHardLinksOnce)
{
    TemporaryFolder folder;
    const auto root = folder.makeFolder(QStringLiteral("root"));
    // This file gets three names, in a, in b/deep and directly in root, and its blocks may count
    // only once.
    const auto shared = folder.write(QStringLiteral("root/a/shared"), randomBytes(1000000, 1));
    folder.makeFolder(QStringLiteral("root/b/deep"));
    link(shared, folder.filePath(QStringLiteral("root/b/deep/shared-again")));
    link(shared, folder.filePath(QStringLiteral("root/top-link")));
    folder.write(QStringLiteral("root/a/.hidden/x"), randomBytes(30000, 2));
    folder.write(QStringLiteral("root/b/file"), randomBytes(70000, 3));
    folder.write(QStringLiteral("big-elsewhere/data"), randomBytes(2000000, 4));
    ::symlink("../big-elsewhere",
              LocalPath::toBytes(folder.filePath(QStringLiteral("root/symlink"))).constData());
    for (int i = 0; i < 4100; ++i)
        folder.write(QStringLiteral("root/many/f%1").arg(i), "s");

    FolderSizeScanner scanner(1800);
    const auto reports = allReports(scanner, root);
    ASSERT_GE(reports.size(), 2);
    EXPECT_FALSE(reports.first().isComplete);
    EXPECT_TRUE(reports.last().isComplete);
    // Only the last report may be complete, so that a consumer can take the flag as the end of the
    // measurement.
    for (qsizetype i = 0; i + 1 < reports.size(); ++i)
        EXPECT_FALSE(reports[i].isComplete);

    // Prints device, inode and blocks of everything that is not a folder. The names of one
    // hard-linked file give identical lines, which sort -u merges, so awk adds its blocks once.
    // find does not follow the symbolic link, so the 2000000 bytes in big-elsewhere stay out of
    // the sum.
    const auto command = QStringLiteral("find %1 -mindepth 1 ! -type d -printf '%D %i %b\\n' | sort -u"
                                        " | awk '{s += $3 * 512} END {print s}'")
                             .arg(shellQuote(root));
    EXPECT_EQ(reports.last().totalSizeInBytes(), shellOutput(command).trimmed().toLongLong());
    const auto* symlink = entryNamed(reports.last(), QStringLiteral("symlink"));
    ASSERT_TRUE(symlink);
    EXPECT_FALSE(symlink->isFolder);
    EXPECT_EQ(symlink->sizeInBytes, allocated(symlink->path));
    EXPECT_TRUE(entryNamed(reports.last(), QStringLiteral("many"))->isFolder);
}

TEST(FolderSizeScanner, FreshCachedFoldersAreNotWalkedAgain)
{
    TemporaryFolder folder;
    ManualClock clock;
    FolderSizeScanner scanner(1800, clock.clock());
    const auto root = folder.makeFolder(QStringLiteral("root"));
    folder.write(QStringLiteral("root/sub/inner/data"), randomBytes(100000, 5));
    const auto inner = folder.filePath(QStringLiteral("root/sub/inner"));

    // Measuring the subfolder first caches what lies below it, reused inside the parent's walk.
    const auto first = allReports(scanner, folder.filePath(QStringLiteral("root/sub")));
    // Kept as a plain number, to be compared with what later measurements give from the cache.
    const qint64 innerSize = entryNamed(first.last(), QStringLiteral("inner"))->sizeInBytes;
    EXPECT_GT(innerSize, 0);
    // From here on the disk and the cache disagree, so a total still equal to innerSize proves
    // that inner was not walked again.
    folder.write(QStringLiteral("root/sub/inner/added"), randomBytes(100000, 6));
    // 600 of the 1800 seconds have passed, so the cached size of inner is still fresh.
    clock.advance(600);
    auto parent = allReports(scanner, root);
    EXPECT_EQ(parent.last().totalSizeInBytes(), innerSize);

    // Ten minutes on, the subfolder's size is cached: one complete report, no walk.
    clock.advance(600);
    parent = allReports(scanner, root);
    ASSERT_EQ(parent.size(), 1);
    EXPECT_EQ(parent[0].entries[0].sizeInBytes, innerSize);

    // At the end of the window it is walked again.
    clock.advance(1800);
    parent = allReports(scanner, root);
    ASSERT_GE(parent.size(), 2);
    // The first report of a new walk already lists the subfolder, with size 0 until the walk has
    // counted something in it.
    EXPECT_EQ(parent.first().entries[0].sizeInBytes, 0);
    EXPECT_EQ(parent.last().totalSizeInBytes(), innerSize + allocated(inner + QStringLiteral("/added")));
}

TEST(FolderSizeScanner, InvalidatingForgetsThePathItsContentsAndItsAncestors)
{
    TemporaryFolder folder;
    FolderSizeScanner scanner(1800);
    for (const auto& name :
         {QStringLiteral("a/b/c/file"), QStringLiteral("a/bc/file"), QStringLiteral("a/x/file")})
        folder.write(name, "data");
    (void)allReports(scanner, folder.path());
    const auto at = [&](const QString& name) { return folder.filePath(name); };
    // Walking the top folder once must have cached each folder below it; otherwise the checks for
    // forgotten entries would pass without proving anything.
    for (const auto& name : {"a", "a/b", "a/b/c", "a/bc", "a/x"})
        ASSERT_TRUE(scanner.freshSize(at(QLatin1String(name))).has_value()) << name;

    // The trailing slash must make no difference. a/b/c goes because it lies inside, and a because
    // its total includes a/b. a/bc shares only the first letters of the name, not the folder, so
    // it stays, as does the sibling a/x.
    scanner.invalidate(at(QStringLiteral("a/b/")));
    struct Case {
        const char* name;
        bool kept;
    };
    for (const auto& entry :
         {Case{"a", false}, Case{"a/b", false}, Case{"a/b/c", false}, Case{"a/bc", true}, Case{"a/x", true}})
        EXPECT_EQ(scanner.freshSize(at(QLatin1String(entry.name))).has_value(), entry.kept) << entry.name;

    // Everything lies below the root folder, so this must also forget a/x, which survived the
    // first call.
    scanner.invalidate(QStringLiteral("/"));
    EXPECT_FALSE(scanner.freshSize(at(QStringLiteral("a/x"))).has_value());
}

TEST(FolderSizeScanner, AConsumerThatStopsGetsNoCompleteReport)
{
    TemporaryFolder folder;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3000; ++j)
            folder.write(QStringLiteral("tree%1/f%2").arg(i).arg(j), "x");
    }
    FolderSizeScanner scanner(1800);
    CancellationToken token;
    runOnThread([&] {
        // Set before measure(), so that the stream is made and read with the token current on this
        // thread.
        CurrentCancellation::Scope scope(token);
        auto stream = scanner.measure(folder.path());
        const auto first = stream->next();
        ASSERT_TRUE(first.has_value());
        EXPECT_FALSE(first->isComplete);
        token.cancel();
        // The stream must throw here instead of returning a last report, since sizes cut short
        // could be taken for complete ones.
        EXPECT_THROW((void)stream->next(), CancellationError);
    });
}

TEST(FolderSizeScanner, OtherMountedVolumesAreNotEntered)
{
    if (!canMakePrivateMounts())
        GTEST_SKIP() << "private mount namespaces need root (CI runs as root)";
    TemporaryFolder folder;
    folder.write(QStringLiteral("kept/file"), randomBytes(40000, 7));
    // One volume is mounted directly in the measured folder and one a level deeper, because the
    // first would be an entry of its own and the second only part of the size of kept.
    const auto top = folder.makeFolder(QStringLiteral("volume"));
    const auto nested = folder.makeFolder(QStringLiteral("kept/volume"));
    runWithPrivateMounts([&] {
        mountTmpfs(top, 4 * 1024 * 1024);
        mountTmpfs(nested, 4 * 1024 * 1024);
        writeFileContents(top + QStringLiteral("/inside"), randomBytes(1000000, 8));
        writeFileContents(nested + QStringLiteral("/inside"), randomBytes(1000000, 9));
        FolderSizeScanner scanner(1800);
        const auto reports = allReports(scanner, folder.path());
        ASSERT_FALSE(reports.isEmpty());
        // The mounted folder is not even listed, and the nested one adds nothing: of the three
        // files only the one of 40000 bytes counts.
        EXPECT_FALSE(entryNamed(reports.last(), QStringLiteral("volume")));
        EXPECT_EQ(reports.last().totalSizeInBytes(), allocated(folder.filePath(QStringLiteral("kept/file"))));
    });
}

// Folders that cannot be read are marked, not measured as empty: the closed one itself, and the open one
// with a closed folder inside it; a second measurement from the cache keeps the marks.
TEST(FolderSizeScanner, UnreadableFoldersAreMarkedAndCounted)
{
    if (!canDropPrivileges())
        GTEST_SKIP() << "refusing a permission to root needs a thread that drops privileges (run as root)";
    // The scan runs without root's rights, so the temporary folder, open and partly get 0755 to
    // let it in, while the two closed folders get 0700 and stay root's alone.
    TemporaryFolder folder;
    ::chmod(LocalPath::toBytes(folder.path()).constData(), 0755);
    folder.write(QStringLiteral("open/file"), randomBytes(40000, 1));
    folder.write(QStringLiteral("closed/file"), randomBytes(3000000, 2));
    folder.write(QStringLiteral("partly/file"), randomBytes(20000, 3));
    folder.write(QStringLiteral("partly/closed/file"), randomBytes(100000, 4));
    for (const char* name : {"open", "partly"})
        ::chmod(LocalPath::toBytes(folder.filePath(QLatin1String(name))).constData(), 0755);
    for (const char* name : {"closed", "partly/closed"})
        ::chmod(LocalPath::toBytes(folder.filePath(QLatin1String(name))).constData(), 0700);
    runWithoutPrivileges([&] {
        FolderSizeScanner scanner(1800);
        // The first round walks the disk and the second uses the same scanner, so marks that were
        // not cached with the sizes would be lost in it.
        for (int round = 0; round < 2; ++round) {
            const auto reports = allReports(scanner, folder.path());
            ASSERT_FALSE(reports.isEmpty());
            const FolderSizes& sizes = reports.last();
            ASSERT_TRUE(sizes.isComplete);
            EXPECT_FALSE(sizes.isUnreadable);
            const auto* closed = entryNamed(sizes, QStringLiteral("closed"));
            const auto* partly = entryNamed(sizes, QStringLiteral("partly"));
            const auto* open = entryNamed(sizes, QStringLiteral("open"));
            ASSERT_TRUE(closed && partly && open);
            EXPECT_TRUE(closed->isUnreadable) << round;
            EXPECT_EQ(closed->unreadableFolderCount, 1) << round;
            EXPECT_FALSE(partly->isUnreadable) << round;
            EXPECT_EQ(partly->unreadableFolderCount, 1) << round;
            // The size covers what could be read: the 100000 bytes in the closed folder inside are
            // missing from it, which is why the count must say so.
            EXPECT_EQ(partly->sizeInBytes, allocated(folder.filePath(QStringLiteral("partly/file"))))
                << round;
            EXPECT_FALSE(open->isUnreadable);
            EXPECT_EQ(open->unreadableFolderCount, 0);
            // One for closed itself, one for the folder inside partly and none for open.
            EXPECT_EQ(sizes.unreadableFolderCount(), 2) << round;
        }
        // Asked for directly, a closed folder carries the mark on the whole report, which tells it
        // from an empty folder.
        const auto inside = allReports(scanner, folder.filePath(QStringLiteral("closed")));
        ASSERT_FALSE(inside.isEmpty());
        EXPECT_TRUE(inside.last().isUnreadable);
        EXPECT_TRUE(inside.last().entries.isEmpty());
    });
}

} // namespace Pallesk::Testing
