#include "SpaceMapViewController.h"

#include "ByteCountFormatter.h"
#include "FileSystemChange.h"
#include "FileSystemProviderError.h"
#include "FolderSizeScanner.h"
#include "LocalFileSystemProvider.h"
#include "QtPrinters.h"
#include "SettledJobs.h"
#include "SpaceMapBlocksView.h"
#include "TaggedItemsProvider.h"
#include "TemporaryFolder.h"
#include "WindowTestSupport.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Pallesk;

namespace {

using Testing::settleJobs;
using Testing::TemporaryFolder;

// A provider of somewhere else that measures its folders itself: the allocated sizes of a local folder's
// entries, everything a folder; a folder named "broken" fails.
class ReportingProvider : public LocalFileSystemProvider, public FolderSizeReporting {
public:
    explicit ReportingProvider(QString root)
        : LocalFileSystemProvider(QStringLiteral("reporter")), m_root(std::move(root))
    {}
    [[nodiscard]] bool isLocal() const override { return false; }
    [[nodiscard]] QString displayName() const override { return QStringLiteral("Engine"); }
    [[nodiscard]] QString rootPath() const override { return m_root; }

    FolderSizes folderSizes(const QString& folderPath) override
    {
        ++calls;
        if (folderPath.endsWith(QStringLiteral("/broken")))
            throw FileSystemProviderError(FileSystemProviderError::Kind::notFound, folderPath);
        FolderSizes sizes{folderPath, {}, true};
        qint64 size = 1000;
        for (const auto& name :
             QDir(folderPath).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name))
            sizes.entries.append(
                {folderPath + u'/' + name, name, true, size += 1000, QStringLiteral("shippingbox")});
        std::reverse(sizes.entries.begin(), sizes.entries.end());
        return sizes;
    }

    std::atomic<int> calls = 0;

private:
    QString m_root;
};

// What du -B1 -s counts, less the blocks of the folders themselves, which the scanner leaves out (it
// measures what the folder holds).
qint64 du(const QString& path)
{
    qint64 size =
        Testing::runProgram(QStringLiteral("du"), {QStringLiteral("-B1"), QStringLiteral("-s"), path})
            .split('\t')
            .first()
            .toLongLong();
    const auto folders =
        Testing::runProgram(QStringLiteral("find"), {path, QStringLiteral("-type"), QStringLiteral("d"),
                                                     QStringLiteral("-printf"), QStringLiteral("%b\\n")});
    for (const auto& blocks : folders.split('\n'))
        size -= blocks.toLongLong() * 512;
    return size;
}

// While it lives, the calling thread acts as user nobody, and so do the threads it starts (they keep that
// identity); the saved root identity comes back at the end.
class ActingAsNobody {
public:
    static constexpr uid_t nobody = 65534;
    static bool isPossible() { return ::geteuid() == 0; }
    ActingAsNobody()
    {
        // Raw system calls change this thread only, not the whole process.
        EXPECT_EQ(::syscall(SYS_setresgid, -1, nobody, -1), 0);
        EXPECT_EQ(::syscall(SYS_setresuid, -1, nobody, -1), 0);
    }
    ~ActingAsNobody()
    {
        ::syscall(SYS_setresuid, -1, 0, -1);
        ::syscall(SYS_setresgid, -1, 0, -1);
    }
};

class SpaceMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        map.resize(300, 600);
        map.show();
        map.onFolderSizesChange = [this](const QHash<QString, qint64>& sizes) { reported.append(sizes); };
        for (const char* name : {"Docs", "Documents", "Doc"})
            folder.makeFolder(QString::fromLatin1(name));
        folder.write(QStringLiteral("Documents/big.bin"), QByteArray(300'000, 'a'));
        folder.write(QStringLiteral("Documents/inner/more.bin"), QByteArray(70'000, 'b'));
        folder.write(QStringLiteral("Docs/small.bin"), QByteArray(20'000, 'c'));
        folder.write(QStringLiteral("loose.txt"), QByteArray(9000, 'd'));
    }

    // Shows the folder on this computer and waits for its complete measurement.
    FolderSizes measure(const QString& path, const QSet<QString>& selected = {})
    {
        QSignalSpy applied(&map, &SpaceMapViewController::measurementApplied);
        map.show(path, local, selected);
        return waitForComplete(applied);
    }

    static FolderSizes waitForComplete(QSignalSpy& applied)
    {
        const bool done = QTest::qWaitFor(
            [&] { return !applied.isEmpty() && applied.last().first().value<FolderSizes>().isComplete; },
            10000);
        EXPECT_TRUE(done);
        return done ? applied.last().first().value<FolderSizes>() : FolderSizes{};
    }

    TemporaryFolder folder;
    FileSystemProviderPtr local = std::make_shared<LocalFileSystemProvider>(QStringLiteral("local"));
    SpaceMapViewController map;
    QList<QHash<QString, qint64>> reported;
};

TEST_F(SpaceMapTest, MeasuresTheFolderAsDuDoesWithItsVolumeAsDfDoes)
{
    QStringList partialTexts;
    QObject::connect(&map, &SpaceMapViewController::measurementApplied, &map, [&](const FolderSizes& sizes) {
        if (!sizes.isComplete && map.progressIndicator()->isVisible() &&
            !map.measureAgainButton()->isEnabled())
            partialTexts.append(map.summaryLabel()->text());
    });
    const auto sizes = measure(folder.path());
    ASSERT_FALSE(partialTexts.isEmpty());
    EXPECT_TRUE(partialTexts.first().startsWith(QStringLiteral("Measuring… ")))
        << partialTexts.first().toStdString();
    EXPECT_TRUE(partialTexts.first().endsWith(QStringLiteral(" so far")));

    ASSERT_EQ(sizes.entries.size(), 4);
    qint64 total = 0;
    QHash<QString, qint64> folders;
    for (const auto& entry : sizes.entries) {
        EXPECT_EQ(entry.sizeInBytes, du(entry.path)) << entry.path.toStdString();
        total += entry.sizeInBytes;
        if (entry.isFolder)
            folders.insert(entry.path, entry.sizeInBytes);
    }
    EXPECT_EQ(sizes.entries.first().name, QStringLiteral("Documents"));
    EXPECT_EQ(map.summaryLabel()->text(), ByteCountFormatter::string(total) + QStringLiteral(" · 4 items"));
    EXPECT_FALSE(map.progressIndicator()->isVisible());
    EXPECT_TRUE(map.measureAgainButton()->isEnabled());
    EXPECT_EQ(map.titleLabel()->text(), QDir(folder.path()).dirName());
    EXPECT_EQ(reported.last(), folders);
    // The empty folder takes no block; the others are painted in their colours.
    const auto& blocks = map.blocksView()->blocks();
    ASSERT_EQ(blocks.size(), 3);
    const QImage picture = map.grab().toImage();
    if (const auto out = qEnvironmentVariable("PALLESK_SPACE_MAP_PNG"); !out.isEmpty())
        picture.save(out);
    const QImage drawn = map.blocksView()->grab().toImage();
    const QColor background = drawn.pixelColor(2, 2);
    for (const auto& block : blocks)
        EXPECT_NE(drawn.pixelColor(block.frame.topLeft().toPoint() + QPoint(3, block.frame.height() / 2)),
                  background);

    // The volume, as df sees it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return map.volumeBar()->isVisible(); }, 30000));
    const auto df =
        Testing::runProgram(QStringLiteral("df"),
                            {QStringLiteral("-B1"), QStringLiteral("--output=size,avail"), folder.path()})
            .split('\n')
            .value(1)
            .simplified()
            .split(' ');
    const qint64 dfTotal = df.value(0).toLongLong();
    const qint64 dfAvailable = df.value(1).toLongLong();
    EXPECT_TRUE(map.volumeUsageLabel()->text().endsWith(
        QStringLiteral(" of ") + ByteCountFormatter::string(dfTotal) + QStringLiteral(" used")))
        << map.volumeUsageLabel()->text().toStdString();
    EXPECT_NEAR(map.volumeBar()->value(), int(double(dfTotal - dfAvailable) / double(dfTotal) * 100), 1);
}

// A folder that cannot be read is no empty folder: the pane gets no size for it, and the total says what it
// leaves out, naming the folders in its tool tip.
TEST_F(SpaceMapTest, UnreadableFoldersAreLeftOutAndSaidSo)
{
    if (!ActingAsNobody::isPossible())
        GTEST_SKIP() << "refusing a permission to root needs root to act as another user";
    const auto mode = [&](const char* name, mode_t bits) {
        ::chmod(QFile::encodeName(folder.filePath(QLatin1String(name))).constData(), bits);
    };
    folder.write(QStringLiteral("Secret/film.bin"), QByteArray(3'000'000, 's'));
    folder.write(QStringLiteral("Docs/Closed/notes.bin"), QByteArray(50'000, 'n'));
    mode("", 0755);
    for (const char* name : {"Docs", "Documents", "Documents/inner", "Doc"})
        mode(name, 0755);
    mode("Secret", 0700);
    mode("Docs/Closed", 0700);
    QSignalSpy applied(&map, &SpaceMapViewController::measurementApplied);
    {
        const ActingAsNobody nobody;
        map.show(folder.path(), local, {});
    }
    const auto sizes = waitForComplete(applied);
    const QString secret = folder.filePath(QStringLiteral("Secret"));
    EXPECT_FALSE(reported.last().contains(secret)) << "no size, not Zero KB";
    EXPECT_TRUE(reported.last().contains(folder.filePath(QStringLiteral("Docs"))));
    EXPECT_EQ(map.summaryLabel()->text(),
              ByteCountFormatter::string(sizes.totalSizeInBytes()) +
                  QStringLiteral(" · 5 items\nNot counting 2 unreadable folders"));
    EXPECT_EQ(map.summaryLabel()->toolTip(),
              QStringLiteral("Can’t be read, so not counted: “Secret”.\n"
                             "Counted without the folders inside them that can’t be read: “Docs”."));
}

TEST_F(SpaceMapTest, FileSystemChangesMeasureAgainOnlyForRelatedFolders)
{
    EXPECT_TRUE(SpaceMapViewController::isRelated(QStringLiteral("/a/Documents"), QStringLiteral("/a")));
    EXPECT_TRUE(SpaceMapViewController::isRelated(QStringLiteral("/a"), QStringLiteral("/a/Documents/x")));
    EXPECT_TRUE(SpaceMapViewController::isRelated(QStringLiteral("/a"), QStringLiteral("/")));
    EXPECT_FALSE(SpaceMapViewController::isRelated(QStringLiteral("/a/Documents"), QStringLiteral("/a/Doc")));
    EXPECT_FALSE(SpaceMapViewController::isRelated(QStringLiteral("/a/Doc"), QStringLiteral("/a/Documents")));

    // The whole folder measured first, so the scanner holds the size of Docs.
    const QString docs = folder.filePath(QStringLiteral("Docs"));
    const QString documents = folder.filePath(QStringLiteral("Documents"));
    auto& scanner = SpaceMapViewController::sharedScanner();
    measure(folder.path());
    const auto before = measure(documents);
    ASSERT_TRUE(scanner.freshSize(docs));
    ASSERT_TRUE(scanner.freshSize(folder.filePath(QStringLiteral("Documents/inner"))));
    QSignalSpy applied(&map, &SpaceMapViewController::measurementApplied);

    // Elsewhere, or a folder whose name only begins like the shown one's: the scanner forgets, nothing is
    // measured.
    FileSystemChange{QStringLiteral("local"), {folder.filePath(QStringLiteral("Doc")), docs}}.post();
    // A local measurement runs on a thread of its own, which marks nothing when none starts: a moment
    // stands in for it here and below.
    QTest::qWait(300);
    EXPECT_TRUE(applied.isEmpty());
    EXPECT_FALSE(scanner.freshSize(docs));
    EXPECT_TRUE(scanner.freshSize(folder.filePath(QStringLiteral("Documents/inner"))));

    // Inside the shown folder: measured again, with the new size.
    folder.write(QStringLiteral("Documents/inner/new.bin"), QByteArray(400'000, 'n'));
    FileSystemChange{QStringLiteral("local"), {folder.filePath(QStringLiteral("Documents/inner"))}}.post();
    const auto after = waitForComplete(applied);
    EXPECT_EQ(after.totalSizeInBytes(), du(documents));
    EXPECT_GT(after.totalSizeInBytes(), before.totalSizeInBytes() + 390'000);

    // Another provider's change does nothing here.
    applied.clear();
    FileSystemChange{QStringLiteral("sftp-1"), {documents}}.post();
    QTest::qWait(300);
    EXPECT_TRUE(applied.isEmpty());
}

TEST_F(SpaceMapTest, SelectionRedrawsWithoutMeasuringAndMeasureAgainSeesChanges)
{
    const auto first = measure(folder.path());
    QSignalSpy applied(&map, &SpaceMapViewController::measurementApplied);
    const QSet<QString> selected{folder.filePath(QStringLiteral("Docs"))};
    map.show(folder.path(), local, selected);
    QTest::qWait(300); // a measurement's thread marks nothing when none starts
    EXPECT_TRUE(applied.isEmpty());
    EXPECT_EQ(map.blocksView()->selectedPaths(), selected);

    // Measure Again forgets the scanner's sizes of the folder, so an unannounced change shows.
    folder.write(QStringLiteral("Docs/later.bin"), QByteArray(500'000, 'l'));
    QTest::mouseClick(map.measureAgainButton(), Qt::LeftButton);
    const auto again = waitForComplete(applied);
    EXPECT_GT(again.totalSizeInBytes(), first.totalSizeInBytes() + 490'000);
}

TEST_F(SpaceMapTest, OtherSourcesShowTheMessageOrTheirOwnSizes)
{
    const QString message = QStringLiteral("Space Map measures folders on this computer.");
    auto remote =
        std::make_shared<Testing::EmptyRemoteProvider>(QStringLiteral("sftp-1"), QStringLiteral("Server"));
    const auto tagged = TaggedItemsProvider::taggedItemsRootPath;
    for (const auto& [path, provider] : {std::pair<QString, FileSystemProviderPtr>{folder.path(), remote},
                                         std::pair<QString, FileSystemProviderPtr>{tagged, local}}) {
        measure(folder.path());
        map.show(path, provider, {});
        EXPECT_TRUE(map.contentStack()->isHidden()) << path.toStdString();
        EXPECT_FALSE(map.messageLabel()->isHidden());
        EXPECT_EQ(map.messageLabel()->text(), message);
        EXPECT_TRUE(reported.last().isEmpty());
        EXPECT_FALSE(map.folderPath());
    }

    // A provider that reports sizes itself: at its root titled by its name; no volume; its error in words.
    auto reporter = std::make_shared<ReportingProvider>(folder.path());
    QSignalSpy applied(&map, &SpaceMapViewController::measurementApplied);
    map.show(folder.path(), reporter, {});
    EXPECT_EQ(map.summaryLabel()->text(), QStringLiteral("Measuring…"));
    const auto sizes = waitForComplete(applied);
    EXPECT_EQ(sizes.entries.size(), 4);
    EXPECT_EQ(map.titleLabel()->text(), QStringLiteral("Engine"));
    EXPECT_TRUE(map.volumeUsageLabel()->text().isEmpty());
    EXPECT_FALSE(map.volumeBar()->isVisible());
    EXPECT_EQ(reported.last().size(), 4);
    EXPECT_FALSE(map.contentStack()->isHidden());
    // Any change of that provider measures its folder again; the same folder shown again does not.
    FileSystemChange{QStringLiteral("reporter"), {QStringLiteral("/elsewhere")}}.post();
    EXPECT_TRUE(QTest::qWaitFor([&] { return reporter->calls == 2; }, 30000));
    map.show(folder.path(), reporter, {});
    ASSERT_TRUE(settleJobs()); // a provider's measurement runs on the pool
    EXPECT_EQ(reporter->calls.load(), 2);
    // The same path on this computer is another source: measured again.
    EXPECT_EQ(measure(folder.path()).entries.size(), 4);

    const QString broken = folder.makeFolder(QStringLiteral("broken"));
    map.show(broken, reporter, {});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !map.messageLabel()->isHidden(); }, 30000));
    EXPECT_EQ(map.messageLabel()->text(),
              FileSystemProviderError(FileSystemProviderError::Kind::notFound, broken).description());
    EXPECT_FALSE(map.folderPath());
    EXPECT_TRUE(reported.last().isEmpty());
}

TEST_F(SpaceMapTest, StoppingLeavesNothingMeasuring)
{
    for (int i = 0; i < 40; ++i)
        folder.write(QStringLiteral("Docs/many/%1/f.bin").arg(i), QByteArray(4096, 'm'));
    QSignalSpy applied(&map, &SpaceMapViewController::measurementApplied);
    map.show(folder.path(), local, {});
    map.stopMeasuring();
    EXPECT_FALSE(map.folderPath());
    EXPECT_TRUE(reported.last().isEmpty());
    // The stopped measurement's thread ends in its own time and tells no one: a moment stands in for it.
    QTest::qWait(500);
    EXPECT_TRUE(applied.isEmpty());
    // Measure Again without a folder does nothing (the same moment stands in for a measurement's start).
    map.measureAgain();
    QTest::qWait(200);
    EXPECT_TRUE(applied.isEmpty());
}

} // namespace
