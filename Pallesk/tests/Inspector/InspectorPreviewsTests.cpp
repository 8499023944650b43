/*
 * Checks which preview the inspector picks for a file and what that preview then holds: a hex
 * dump, text, a PDF page, a thumbnail, a media player or just the icon. The choice depends on the
 * file and on the InspectorShowsHex default, which outlives a single test, so each test sets it
 * before it inspects anything. Loading ends later than the selection, so contents are awaited with
 * waitFor. Where nothing is supposed to change, the test first settles or lets a delay run out and
 * only then looks.
 */
#include "AudioControlsView.h"
#include "Defaults.h"
#include "InspectorImageView.h"
#include "InspectorPreviewBar.h"
#include "InspectorTestSupport.h"
#include "LocalPath.h"
#include "NotificationCenter.h"
#include "QueuedCalls.h"

#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVideoWidget>

#include <cstdio>
#include <sys/stat.h>

namespace Pallesk::Testing {
namespace {

class InspectorPreviewTest : public InspectorTest {
protected:
    // Writes the stored default, not the inspector, so it has to come before the inspect() call it
    // is meant to affect.
    void setShowsHex(bool hex) { Defaults::standard().setBoolean(QStringLiteral("InspectorShowsHex"), hex); }
    [[nodiscard]] QString previewText() const { return inspector->textView()->toPlainText(); }

    void inspectAndWaitForText(const QString& path) { inspectAndWaitForPreview({path}); }

    // Makes a PDF whose pages read "Page 1", "Page 2" and so on. The painter is declared after the
    // writer and so is destroyed first, which ends the drawing while the writer still exists; the
    // file is complete once the function returns.
    QString writePDF(const QString& name, int pages)
    {
        const QString path = folder.filePath(name);
        QPdfWriter writer(path);
        QPainter painter(&writer);
        for (int page = 0; page < pages; ++page) {
            // A new writer already has its first page, so three pages need only two newPage()
            // calls.
            if (page > 0)
                writer.newPage();
            painter.drawText(100, 100, QStringLiteral("Page %1").arg(page + 1));
        }
        return path;
    }
};

TEST_F(InspectorPreviewTest, HexDumpsTheFirstBytesAndNamesBothSizesWhenCut)
{
    setShowsHex(true);
    // The dump stops at 65,536 bytes. A file of exactly that size is whole and gets no trailer;
    // one byte more is cut. Sizes are in units of 1000 and rounded, so 65,536 and 65,537 both read
    // 66 KB.
    const struct {
        qint64 size;
        const char* trailer;
    } rows[] = {
        {200'000, "The first 66 KB of 200 KB."}, {65'536, nullptr}, {65'537, "The first 66 KB of 66 KB."}};
    for (const auto& row : rows) {
        const QString path =
            folder.write(QStringLiteral("bytes-%1").arg(row.size), QByteArray(row.size, 'A'));
        inspect({path});
        const QString trailer =
            row.trailer ? QStringLiteral("\n\n") + QString::fromUtf8(row.trailer) : QString();
        // The dump of 65,536 bytes or more ends at the same offset; only the trailer tells them apart.
        EXPECT_TRUE(waitFor([&] {
            // The last line's offset is matched without its final digit, because that digit
            // depends on the bytes per line: 0000FFF0 with sixteen, 0000FFFC with four.
            return previewText().startsWith(u"00000000  41 41") && previewText().contains(u"0000FFF") &&
                   (row.trailer ? previewText().endsWith(trailer) : !previewText().contains(u"The first"));
        })) << row.size;
    }
    // An empty file gets a sentence in place of a dump, and keeps its bar.
    inspect({folder.write(QStringLiteral("empty"))});
    EXPECT_TRUE(waitFor([&] { return previewText() == u"This file is empty."; }));
    EXPECT_TRUE(inspector->previewBar()->isVisible());
    // In hex, a text file has no Edit button; a plain folder still gets its picture, no dump, and no bar.
    EXPECT_FALSE(inspector->previewBar()->editButton()->isVisible());
    inspect({folder.makeFolder(QStringLiteral("sub"))});
    EXPECT_EQ(inspector->shownPreview(), inspector->iconView());
    EXPECT_FALSE(inspector->previewBar()->isVisible());
}

TEST_F(InspectorPreviewTest, TextShowsTheStartAndReplacesBrokenBytes)
{
    setShowsHex(false);
    inspect({folder.write(QStringLiteral("broken.txt"), QByteArray("ok \xff\xfe end"))});
    // Each of the two invalid bytes becomes its own replacement character, and the text around
    // them survives.
    EXPECT_TRUE(waitFor([&] { return previewText() == QStringLiteral("ok \uFFFD\uFFFD end"); }))
        << previewText().toStdString();
    inspect({folder.write(QStringLiteral("long.txt"), QByteArray(200'000, 'x'))});
    // Plain ASCII takes one byte per character, so the limit of 65,536 bytes can be read off as
    // the number of characters.
    EXPECT_TRUE(waitFor([&] { return previewText().size() == 65'536; }));
    EXPECT_TRUE(inspector->previewBar()->editButton()->isVisible());
}

TEST_F(InspectorPreviewTest, ANamedPipeShowsItsIconAndNothingWaits)
{
    const QString path = folder.filePath(QStringLiteral("pipe.txt"));
    // Opening a pipe for reading blocks until something opens it for writing, and nothing here
    // does. The .txt ending makes it look like an ordinary text file, so the name alone must not
    // lead to a read.
    ASSERT_EQ(::mkfifo(path.toLocal8Bit().constData(), 0644), 0);
    for (const bool hex : {false, true}) {
        setShowsHex(hex);
        inspect({path});
        EXPECT_EQ(inspector->shownPreview(), inspector->iconView()) << hex;
        ASSERT_TRUE(settle());
        // Looked at a second time after settling, since a load that ended late could have replaced
        // the icon.
        EXPECT_EQ(inspector->shownPreview(), inspector->iconView()) << hex;
    }
}

TEST_F(InspectorPreviewTest, PDFPagesAreTurnedWithThePageControls)
{
    setShowsHex(false);
    inspect({writePDF(QStringLiteral("three.pdf"), 3)});
    ASSERT_TRUE(waitFor([&] { return inspector->shownPreview() == inspector->pdfPageView(); }));
    // The view can be in place before its page has been drawn, so the image is awaited separately.
    ASSERT_TRUE(waitFor([&] { return !inspector->pdfPageView()->image().isNull(); }));
    EXPECT_TRUE(inspector->pageControls()->isVisible());
    EXPECT_EQ(inspector->pageLabel()->text(), QStringLiteral("Page 1 of 3"));
    EXPECT_FALSE(inspector->previousPageButton()->isEnabled());
    EXPECT_TRUE(inspector->nextPageButton()->isEnabled());
    // Drawn for the container at the screen's scale, never larger.
    const QSize pixels = inspector->pdfPageView()->image().size();
    // Leaves room for a screen scale of up to 2 and one pixel of rounding.
    EXPECT_LE(pixels.height(), inspector->previewContainer()->height() * 2 + 1);
    QTest::mouseClick(inspector->nextPageButton(), Qt::LeftButton);
    QTest::mouseClick(inspector->nextPageButton(), Qt::LeftButton);
    // Two clicks from page 1; the label follows each click at once, without waiting for a drawing.
    EXPECT_EQ(inspector->pageLabel()->text(), QStringLiteral("Page 3 of 3"));
    EXPECT_FALSE(inspector->nextPageButton()->isEnabled());
    EXPECT_TRUE(inspector->previousPageButton()->isEnabled());

    inspect({writePDF(QStringLiteral("one.pdf"), 1)});
    ASSERT_TRUE(waitFor([&] { return inspector->shownPreview() == inspector->pdfPageView(); }));
    EXPECT_FALSE(inspector->pageControls()->isVisible());
    // Not a PDF at all: the placeholder stays.
    inspect({folder.write(QStringLiteral("fake.pdf"), "not a pdf")});
    // A failed load leaves nothing to wait for, so the work is left to settle before the icon is
    // checked.
    ASSERT_TRUE(settle());
    EXPECT_EQ(inspector->shownPreview(), inspector->iconView());
    EXPECT_FALSE(inspector->previewBar()->editButton()->isVisible());
}

TEST_F(InspectorPreviewTest, ANarrowerInspectorDumpsFewerBytesPerLineAfterAMoment)
{
    setShowsHex(true);
    window->resize(520, 600);
    ASSERT_TRUE(runQueuedCalls());
    inspectAndWaitForText(folder.write(QStringLiteral("data"), QByteArray(300, 'z')));
    const int wide = inspector->hexBytesPerLine();
    // The narrow window ends at 4 bytes per line, so the wide one must start above that for the
    // change to show.
    ASSERT_GT(wide, 4);
    // Created after the first dump has loaded, so it counts only later draws.
    QSignalSpy changes(inspector, &InspectorViewController::previewDidLoad);
    // A change of height alone draws nothing again. A later width change would be folded into the same
    // delayed draw, so no event can stand for it: the delay passes twice over.
    window->resize(520, 700);
    QTest::qWait(InspectorViewController::resizeDelayMilliseconds * 2 + 100);
    EXPECT_EQ(changes.count(), 0);
    // Narrower: nothing changes at once (what is posted runs, no timer), the dump only after the delay.
    window->resize(280, 700);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(inspector->hexBytesPerLine(), wide);
    ASSERT_TRUE(changes.wait(30000));
    EXPECT_EQ(inspector->hexBytesPerLine(), 4);
    // The letter z is 7A in hex; with four bytes to a line the second line starts at offset 4.
    EXPECT_TRUE(previewText().startsWith(u"00000000  7A 7A 7A 7A  zzzz\n00000004"));
}

TEST_F(InspectorPreviewTest, PicturesGetAThumbnailFittedToThePreview)
{
    setShowsHex(false);
    QImage picture(3000, 2000, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString path = folder.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(picture.save(path));
    inspect({path});
    ASSERT_TRUE(waitFor([&] { return inspector->shownPreview() == inspector->thumbnailView(); }));
    const QSize pixels = inspector->thumbnailView()->image().size();
    // The upper bound allows for a screen scale of 2, and the lower one rules out a tiny picture
    // stretched to fit.
    EXPECT_LE(pixels.width(), inspector->previewContainer()->width() * 2);
    EXPECT_GT(pixels.width(), 100);
}

TEST_F(InspectorPreviewTest, AudioLoadsStoppedAndIsReleasedWhenItsVolumeGoes)
{
    if (!hasProgram(QStringLiteral("ffmpeg")))
        GTEST_SKIP() << "ffmpeg is not installed";
    setShowsHex(false);
    const QString path = folder.filePath(QStringLiteral("tone.mp3"));
    ASSERT_EQ(runShell(QStringLiteral("ffmpeg -loglevel error -f lavfi -i sine=frequency=440:duration=1 '%1'")
                           .arg(path)),
              0);
    inspect({path});
    ASSERT_TRUE(inspector->player());
    EXPECT_TRUE(inspector->audioControlsView()->isVisible());
    // Either outcome ends the wait, so a file that cannot be played does not run into the time
    // limit.
    ASSERT_TRUE(waitFor([&] {
        const auto status = inspector->player()->mediaStatus();
        return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::InvalidMedia;
    }));
    // Selecting a sound only loads it; playing is left to the user.
    EXPECT_EQ(inspector->player()->playbackState(), QMediaPlayer::StoppedState);
    // Another volume changes nothing; the file's own volume releases the player.
    NotificationCenter::shared().post(Notifications::volumeWillUnmount, nullptr,
                                      {{QStringLiteral("path"), folder.path() + QStringLiteral("-other")}});
    EXPECT_TRUE(inspector->player());
    NotificationCenter::shared().post(Notifications::volumeWillUnmount, nullptr,
                                      {{QStringLiteral("path"), folder.path()}});
    // Checked without a wait: the player must be gone by the time post() returns, because the
    // unmount follows the announcement.
    EXPECT_FALSE(inspector->player());
    EXPECT_FALSE(inspector->audioControlsView()->isVisible());
    EXPECT_EQ(inspector->shownPreview(), inspector->iconView());

    // A name that is not UTF-8 plays too.
    const QByteArray latin1 = LocalPath::toBytes(folder.path()) + "/t\xf6ne.mp3";
    // Renamed through raw bytes, as a lone F6 byte is not valid UTF-8; LocalPath::fromBytes then
    // gives the path as a string that still leads to the file.
    ASSERT_EQ(::rename(LocalPath::toBytes(path).constData(), latin1.constData()), 0);
    inspect({LocalPath::fromBytes(latin1)});
    ASSERT_TRUE(inspector->player());
    ASSERT_TRUE(waitFor([&] {
        const auto status = inspector->player()->mediaStatus();
        return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::InvalidMedia;
    }));
    EXPECT_EQ(inspector->player()->mediaStatus(), QMediaPlayer::LoadedMedia);
    // The duration is in milliseconds, and whole-number division accepts 1000 to 1999, which
    // leaves room for padding added by the encoder.
    EXPECT_EQ(inspector->player()->duration() / 1000, 1);
}

TEST_F(InspectorPreviewTest, VideoPlaysInThePreviewAndStopsWithTheNextSelection)
{
    if (!hasProgram(QStringLiteral("ffmpeg")))
        GTEST_SKIP() << "ffmpeg is not installed";
    setShowsHex(false);
    const QString path = folder.filePath(QStringLiteral("clip.mp4"));
    // One second of test picture, 160 by 120 at ten frames per second, made on the spot.
    ASSERT_EQ(
        runShell(QStringLiteral("ffmpeg -loglevel error -f lavfi -i testsrc=duration=1:size=160x120:rate=10 "
                                "-pix_fmt yuv420p '%1'")
                     .arg(path)),
        0);
    inspect({path});
    // The video view takes its place with the selection itself, before the clip has loaded, and
    // nothing plays yet.
    EXPECT_EQ(inspector->shownPreview(), inspector->videoView());
    ASSERT_TRUE(inspector->player());
    EXPECT_EQ(inspector->player()->playbackState(), QMediaPlayer::StoppedState);
    inspect({folder.write(QStringLiteral("next.txt"), "next")});
    // The next selection releases the player at once, so the clip does not go on behind the text.
    EXPECT_FALSE(inspector->player());
}

} // namespace
} // namespace Pallesk::Testing
