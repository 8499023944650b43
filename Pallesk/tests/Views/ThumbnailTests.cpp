/*
 * Checks the thumbnail chain from cache keys to background jobs, using real files written into a
 * temporary folder. The cache tests cover how a file's path, date and size form the key, and what
 * is dropped when the cost limit is reached. The maker tests turn images, a PDF, a film and FLAC
 * covers into fitted pictures, and expect an empty result where there is none. The service tests
 * tie both together: a request runs in the background, puts its picture into the shared cache
 * under the item's key and signals the path. Because that cache is shared by the process, their
 * fixture clears it around each test.
 */
#include "ThumbnailCache.h"
#include "ThumbnailMaker.h"
#include "ThumbnailService.h"
#include "VideoFrameReader.h"

#include "CancellationToken.h"
#include "Error.h"
#include "TemporaryFolder.h"
#include "ViewsTestFixtures.h"

#include <QSignalSpy>
#include <QTimeZone>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

// Builds a plain file entry without touching the disk, so the paths in the key tests need not
// exist. Passing std::nullopt for size or date stands for a listing that lacks the value.
FileItem fileAt(const QString& path, std::optional<qint64> size = 1,
                std::optional<QDateTime> date = std::nullopt)
{
    return Testing::fileItem(path, false, size, date);
}

// Fixed to UTC, so the expected seconds in the keys don't depend on the time zone of the machine
// running the tests.
QDateTime utc(int year, int month, int day, int hour, int minute, int second, int millisecond = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, millisecond), QTimeZone::utc());
}

} // namespace

// The date part counts seconds from 2001-01-01 00:00 UTC. A missing date or size is written as 0,
// so a file without a date has the same date part as one dated exactly at the reference.
TEST(ThumbnailCacheTest, KeyJoinsPathSecondsSinceTwoThousandOneAndSize)
{
    struct Case {
        const char* name;
        std::optional<QDateTime> date;
        std::optional<qint64> size;
        const char* expected;
    };
    // The large case goes past 32 bits in the size. Its date lies 8460 days and 12 hours after the
    // reference: 8460 * 86400 + 43200 = 730987200. It must appear in plain digits, without an
    // exponent, while a half second stays as 1.5 and earlier dates turn negative.
    const Case cases[] = {
        {"neither", std::nullopt, std::nullopt, "/a/b.png|0|0"},
        {"reference date", utc(2001, 1, 1, 0, 0, 0), 10, "/a/b.png|0|10"},
        {"fraction", utc(2001, 1, 1, 0, 0, 1, 500), 10, "/a/b.png|1.5|10"},
        {"before reference", utc(2000, 12, 31, 23, 59, 59), 7, "/a/b.png|-1|7"},
        {"large", utc(2024, 3, 1, 12, 0, 0), 5000000000LL, "/a/b.png|730987200|5000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThumbnailCache::key(fileAt("/a/b.png", c.size, c.date)), QString::fromUtf8(c.expected))
            << c.name;
}

// A changed file finds no old picture because its key differs: one byte more or one second later
// is enough. Nothing has to remove the outdated entry first.
TEST(ThumbnailCacheTest, ChangedDateOrSizeGivesANewKey)
{
    const auto date = utc(2020, 5, 5, 5, 5, 5);
    const QString key = ThumbnailCache::key(fileAt("/x", 10, date));
    EXPECT_NE(key, ThumbnailCache::key(fileAt("/x", 11, date)));
    EXPECT_NE(key, ThumbnailCache::key(fileAt("/x", 10, date.addSecs(1))));
}

TEST(ThumbnailCacheTest, KeepsTheCostBelowItsCapDroppingTheLeastRecentlyUsed)
{
    QImage image(64, 64, QImage::Format_ARGB32); // 16 KiB
    image.fill(Qt::red);
    // Room for exactly three of these images: 3 * 16384 = 49152 bytes. a, b and c fill it, so
    // inserting d must push one out.
    ThumbnailCache cache(3 * image.sizeInBytes());
    cache.insert("a", image);
    cache.insert("b", image);
    cache.insert("c", image);
    // Reading counts as use. The order from oldest to newest becomes b, c, a, which makes b the
    // one that d displaces; without this read it would be a.
    ASSERT_TRUE(cache.image("a")); // "a" becomes the most recently used
    cache.insert("d", image);
    EXPECT_LE(cache.totalCost(), cache.costLimit());
    EXPECT_TRUE(cache.contains("a"));
    EXPECT_FALSE(cache.contains("b"));
    EXPECT_TRUE(cache.contains("d"));

    // 256 * 256 * 4 = 262144 bytes, more than the whole limit. Such an image is turned away
    // without emptying the cache to make room, so d is still there afterwards.
    QImage huge(256, 256, QImage::Format_ARGB32);
    cache.insert("huge", huge);
    EXPECT_FALSE(cache.contains("huge"));
    EXPECT_TRUE(cache.contains("d"));
}

class ThumbnailMakerTest : public ::testing::Test {
protected:
    Testing::TemporaryFolder folder;
};

TEST_F(ThumbnailMakerTest, MakesFittedThumbnailsOfImagesPdfAndMedia)
{
    struct Case {
        QString path;
        ThumbnailMaker::Kind kind;
        // An invalid QSize leaves the exact size unchecked; the PDF case uses this, and the 128
        // pixel bound still applies to it.
        QSize size; // expected pixel size at 128 pixels
    };
    const QString png = Testing::writeImage(folder.filePath("wide.png"), QSize(400, 200), Qt::blue, "PNG");
    const QString jpeg =
        Testing::writeImage(folder.filePath("photo.jpg"), QSize(300, 600), Qt::green, "JPEG");
    const QString small = Testing::writeImage(folder.filePath("tiny.png"), QSize(20, 10), Qt::red, "PNG");
    const QString pdf = Testing::writePdf(folder.filePath("letter.pdf"), "Hello");
    // The longer side is brought to 128 and the other follows: 400 x 200 is scaled by 0.32 to 128
    // x 64, and 300 x 600 becomes 64 x 128.
    const QList<Case> cases = {
        {png, ThumbnailMaker::Kind::image, QSize(128, 64)},
        {jpeg, ThumbnailMaker::Kind::image, QSize(64, 128)},
        {small, ThumbnailMaker::Kind::image, QSize(20, 10)}, // never enlarged
        {pdf, ThumbnailMaker::Kind::pdf, QSize()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ThumbnailMaker::kindOf(c.path), c.kind) << c.path.toStdString();
        const auto thumbnail = ThumbnailMaker::make(c.path, 128);
        // Has to be an ASSERT, since the checks below dereference the result.
        ASSERT_TRUE(thumbnail) << c.path.toStdString();
        if (c.size.isValid()) {
            EXPECT_EQ(thumbnail->size(), c.size) << c.path.toStdString();
        }
        EXPECT_LE(std::max(thumbnail->width(), thumbnail->height()), 128);
    }
    // A portrait page fits the height; the page is drawn on white paper with dark text on it.
    const QImage page = *ThumbnailMaker::make(pdf, 128);
    // A4 is 210 x 297 mm, so at 128 pixels of height the page is about 90 wide.
    EXPECT_EQ(page.height(), 128);
    EXPECT_LT(page.width(), 128);
    // The corner lies outside both the text and the black block that writePdf draws, so it shows
    // the paper itself. A page rendered without a white ground would fail here.
    EXPECT_EQ(page.pixelColor(2, 2), QColor(Qt::white));
}

// Unreadable content, a folder with an image suffix and a missing path all give an empty result
// rather than an exception, so callers need no error handling for such files.
TEST_F(ThumbnailMakerTest, FilesWithoutAPictureHaveNoThumbnail)
{
    const QString text = folder.write("notes.txt", "just words\n");
    const QString broken = folder.write("broken.png", "not a png at all");
    const QString fakePdf = folder.write("fake.pdf", "%PDF-1.4 truncated");
    const QString dir = folder.makeFolder("folder.png");
    for (const QString& path : {text, broken, fakePdf, dir, folder.filePath("missing.jpg")})
        EXPECT_FALSE(ThumbnailMaker::make(path, 64)) << path.toStdString();
}

TEST_F(ThumbnailMakerTest, NamedPipesAndDevicesAreNeverOpenedForAPicture)
{
    // Without a writer, opening a pipe for reading waits forever; the maker answers at once instead.
    QStringList paths{QStringLiteral("/dev/zero")};
    // One suffix for each kind the maker knows, so that neither the image, the PDF nor the media
    // branch can be chosen by name alone.
    for (const char* name : {"pipe.png", "pipe.pdf", "pipe.mp4"}) {
        paths.append(folder.filePath(QString::fromLatin1(name)));
        ASSERT_EQ(::mkfifo(QFile::encodeName(paths.last()).constData(), 0600), 0);
    }
    paths.append(folder.filePath("link.png"));
    // The target is relative and is resolved from the link's own folder, so the link leads to the
    // pipe made above. The file type must be judged after following links.
    ASSERT_EQ(::symlink("pipe.png", QFile::encodeName(paths.last()).constData()), 0);
    for (const QString& path : std::as_const(paths)) {
        EXPECT_EQ(ThumbnailMaker::kindOf(path), ThumbnailMaker::Kind::none) << path.toStdString();
        EXPECT_FALSE(ThumbnailMaker::make(path, 64)) << path.toStdString();
        // The frame reader is also called directly, so its own refusal is tested and not just the
        // maker's.
        EXPECT_FALSE(VideoFrameReader::picture(path, 64)) << path.toStdString();
    }
}

TEST_F(ThumbnailMakerTest, ReadsAVideoFrameAndAnAudioCoverWithFfmpeg)
{
    if (!Testing::hasProgram("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is needed to make the media fixtures";
    const QString video = Testing::writeVideo(folder.filePath("clip.mkv"));
    const QString cover =
        Testing::writeImage(folder.filePath("cover.png"), QSize(100, 100), Qt::magenta, "PNG");
    const QString flac = Testing::writeAudioWithCover(folder.filePath("song.flac"), cover);
    const QString plainFlac = Testing::writeAudioWithCover(folder.filePath("plain.flac"), {});

    EXPECT_EQ(ThumbnailMaker::kindOf(video), ThumbnailMaker::Kind::media);
    const auto frame = ThumbnailMaker::make(video, 64);
    ASSERT_TRUE(frame);
    // 160 x 120 scaled by 0.4, with the shape kept.
    EXPECT_EQ(frame->size(), QSize(64, 48)); // 160 x 120 film

    const auto art = ThumbnailMaker::make(flac, 64);
    ASSERT_TRUE(art);
    EXPECT_EQ(art->size(), QSize(64, 64));
    // Magenta has full red and no green. The margins leave room for small colour shifts from
    // decoding and scaling.
    const QColor middle = art->pixelColor(32, 32);
    EXPECT_GT(middle.red(), 200);
    EXPECT_LT(middle.green(), 60);

    EXPECT_FALSE(ThumbnailMaker::make(plainFlac, 64));
}

TEST_F(ThumbnailMakerTest, AFLACFileShowsItsFrontCoverWhateverComesFirst)
{
    if (!Testing::hasProgram("ffmpeg") || !Testing::hasProgram("metaflac"))
        GTEST_SKIP() << "ffmpeg and metaflac are needed to make the FLAC fixtures";
    const QString back = Testing::writeImage(folder.filePath("back.png"), QSize(80, 80), Qt::red, "PNG");
    const QString front = Testing::writeImage(folder.filePath("front.png"), QSize(80, 80), Qt::green, "PNG");
    // Picture types: 3 is the front cover, 4 the back cover.
    const struct {
        const char* name;
        QStringList pictures;
        // Red and green differ by 255 in both channels compared below, so a tolerance of 40 can't
        // confuse the two covers.
        QColor expected;
        // The name the file ends up with; the maker tells a FLAC file by its content.
        const char* renamedTo = nullptr;
    } cases[] = {
        {"back cover first", {"4|image/png|||" + back, "3|image/png|||" + front}, Qt::green},
        {"front cover first", {"3|image/png|||" + front, "4|image/png|||" + back}, Qt::green},
        {"no front cover: the first picture", {"4|image/png|||" + back}, Qt::red},
        {"named without the suffix", {"4|image/png|||" + back, "3|image/png|||" + front}, Qt::green, "song"},
    };
    // Numbers the files, so each case starts from a fresh FLAC file and not one that already holds
    // pictures from the case before.
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString flac =
            Testing::writeAudioWithCover(folder.filePath(QStringLiteral("song%1.flac").arg(++made)), {});
        QStringList arguments;
        for (const QString& picture : c.pictures)
            arguments << "--import-picture-from=" + picture;
        // Starts as a failure, so the check below can't pass unless the run reports 0.
        int exitCode = -1;
        Testing::runProgram("metaflac", arguments << flac, &exitCode);
        ASSERT_EQ(exitCode, 0);
        if (c.renamedTo) {
            const QString renamed = folder.filePath(QString::fromLatin1(c.renamedTo));
            // Done after metaflac has added the pictures, so the suffix is missing just for the
            // maker.
            ASSERT_TRUE(QFile::rename(flac, renamed));
            flac = renamed;
        }
        const auto art = ThumbnailMaker::make(flac, 64);
        ASSERT_TRUE(art);
        EXPECT_EQ(art->size(), QSize(64, 64));
        const QColor middle = art->pixelColor(32, 32);
        EXPECT_NEAR(middle.red(), c.expected.red(), 40);
        EXPECT_NEAR(middle.green(), c.expected.green(), 40);
    }
}

TEST_F(ThumbnailMakerTest, StopsWhenTheJobIsCancelled)
{
    const QString png = Testing::writeImage(folder.filePath("a.png"), QSize(50, 50), Qt::blue, "PNG");
    CancellationToken token;
    // Cancelled before the work starts, which makes the outcome independent of timing. The image
    // is valid, so the exception can come from nothing but the token, which reaches the maker
    // through the scope and not as an argument.
    token.cancel();
    CurrentCancellation::Scope scope(token);
    EXPECT_THROW((void)ThumbnailMaker::make(png, 64), CancellationError);
}

class ThumbnailServiceTest : public ::testing::Test {
protected:
    // Cleared before as well as after: a picture left by another test would make a request end
    // early, and one left behind could do the same to a later test.
    void SetUp() override { ThumbnailCache::shared().clear(); }
    void TearDown() override { ThumbnailCache::shared().clear(); }
    Testing::TemporaryFolder folder;
};

TEST_F(ThumbnailServiceTest, WantsLocalFilesAndPackagesOnly)
{
    auto file = fileAt("/f.png");
    auto folderItem = Testing::fileItem("/dir", true);
    auto package = Testing::fileItem("/App.app", true);
    package.isPackage = true;
    // The second argument tells whether the item is local. A directory is refused unless it is
    // marked as a package.
    EXPECT_TRUE(ThumbnailService::wants(file, true));
    EXPECT_FALSE(ThumbnailService::wants(file, false));
    EXPECT_FALSE(ThumbnailService::wants(folderItem, true));
    EXPECT_TRUE(ThumbnailService::wants(package, true));
}

TEST_F(ThumbnailServiceTest, FillsTheCacheOnceAndAnnouncesThePath)
{
    ThumbnailService service;
    QSignalSpy ready(&service, &ThumbnailService::thumbnailReady);
    const QString png = Testing::writeImage(folder.filePath("p.png"), QSize(300, 300), Qt::blue, "PNG");
    const FileItem item = Testing::localItem(png);

    service.request(item, true, 2.0);
    service.request(item, true, 2.0); // already being made: no second job
    EXPECT_TRUE(service.isPending(item));
    // Runs the event loop until the first signal. The idle wait that follows gives a wrongly
    // started second job time to finish before the signals are counted.
    ASSERT_TRUE(ready.wait(30000));
    service.waitForIdle(5000);
    ASSERT_EQ(ready.count(), 1);
    EXPECT_EQ(ready.at(0).at(0).toString(), png);
    const auto cached = ThumbnailCache::shared().image(ThumbnailCache::key(item));
    ASSERT_TRUE(cached);
    // 128 pixels at a ratio of 2.0 are 64 x 64 in device-independent units.
    EXPECT_EQ(cached->size(), QSize(128, 128));
    EXPECT_DOUBLE_EQ(cached->devicePixelRatio(), 2.0);

    service.request(item, true, 2.0); // cached: nothing more
    EXPECT_FALSE(service.isPending(item));

    // A remote item or a file without a picture caches nothing.
    const FileItem text = Testing::localItem(folder.write("t.txt", "words"));
    service.request(text, true, 1.0);
    service.request(Testing::localItem(png + "-remote"), false, 1.0);
    service.waitForIdle(5000);
    EXPECT_FALSE(ThumbnailCache::shared().contains(ThumbnailCache::key(text)));
    EXPECT_FALSE(service.isPending(text));
}

TEST_F(ThumbnailServiceTest, CancelledRequestsDeliverNothing)
{
    ThumbnailService service;
    QSignalSpy ready(&service, &ThumbnailService::thumbnailReady);
    QList<FileItem> items;
    for (int i = 0; i < 6; ++i)
        items << Testing::localItem(Testing::writeImage(folder.filePath(QString("i%1.png").arg(i)),
                                                        QSize(900, 900), Qt::cyan, "PNG"));
    for (const FileItem& item : items)
        service.request(item, true, 1.0);
    service.cancelAll();
    service.waitForIdle(10000);
    // Delivers events the jobs may have queued before they stopped; without it a late announcement
    // would go unnoticed and the count would be 0 for the wrong reason.
    QCoreApplication::processEvents();
    EXPECT_EQ(ready.count(), 0);
    // Cancelling must also clear the pending marks, or a later request for the same item would be
    // taken for one already running.
    for (const FileItem& item : items)
        EXPECT_FALSE(service.isPending(item));
}
