#include "PanePreview.h"
#include "PreviewController.h"
#include "PreviewFileSource.h"
#include "PreviewWindow.h"

#include "DirectoryTestProvider.h"
#include "Error.h"
#include "TemporaryFolder.h"
#include "ViewsTestFixtures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Pallesk;

namespace {

// A pane showing a server folder: its selection is previewed through a PanePreview.
class ServerPane : public QWidget, public PreviewController {
public:
    // The callbacks capture this pane and read its members at each call, so a test may change the
    // selection at any time.
    explicit ServerPane(PreviewFileSource& source) : preview(static_cast<PreviewController*>(this), source)
    {
        preview.provider = [this] { return provider; };
        preview.selectedItems = [this] { return selection; };
        preview.updateStatusBar = [this] { ++statusUpdates; };
        setFocusPolicy(Qt::StrongFocus);
    }

    int numberOfPreviewItems() override { return int(selection.size()); }
    // Building the item goes through the preview, which may start a download as it does so.
    PreviewItem previewItemAt(int index) override { return preview.previewItem(selection.at(index)); }
    bool handlePreviewKey(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            preview.cancelDownloads();
            return true;
        }
        // Any other key is reported as not handled.
        return false;
    }

    FileSystemProviderPtr provider =
        std::make_shared<Testing::DirectoryTestProvider>("server", QString(), false);
    QList<FileItem> selection;
    int statusUpdates = 0;
    // Declared last and so destroyed first, while the members that its callbacks read still exist.
    PanePreview preview;
};

// A server-file cache of the test's own: downloads wait until released or cancelled.
struct TestCache {
    QHash<QString, QString> copies;
    QSet<QString> running;
    // This counter and the release flag are atomic because the test's thread and the downloading
    // one both use them.
    std::atomic<int> downloads{0};
    std::atomic<bool> release{false};
    QString copyFolder;
    PreviewFileSource source;

    TestCache()
    {
        source.cachedCopy = [this](const FileItem& item,
                                   const FileSystemProviderPtr&) -> std::optional<QString> {
            if (copies.contains(item.path))
                return copies.value(item.path);
            return std::nullopt;
        };
        // Speaks for downloads that somebody else started; the preview's own ones are not entered
        // here.
        source.isDownloading = [this](const FileItem& item, const FileSystemProviderPtr&) {
            return running.contains(item.path);
        };
        source.download = [this](const FileItem& item, const FileSystemProviderPtr&,
                                 const PreviewFileSource::Progress& progress) {
            ++downloads;
            progress(7);
            // Besides the release, checkCancelled() is the only way out of this loop, so a
            // cancelled download ends within about 5 ms.
            while (!release)
                checkCancelled(), std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // Only forms the path. A test that wants to see content has to write the file itself.
            return copyFolder + "/" + item.name;
        };
    }
};

} // namespace

class PanePreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cache.copyFolder = folder.path();
        pane.show();
        QApplication::setActiveWindow(&pane);
        pane.setFocus();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // Released first, so that a download still in its loop can end. The wait afterwards keeps
        // the cache and the folder alive until the preview has finished with them.
        cache.release = true;
        pane.preview.close();
        QElapsedTimer timer;
        timer.start();
        while (pane.preview.isDownloading() && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    Testing::TemporaryFolder folder;
    TestCache cache;
    // Has to follow the cache, since the pane is built with a reference to its source.
    ServerPane pane{cache.source};
};

TEST_F(PanePreviewTest, DownloadsUpToTheLimitOnlyOnceAndNeverWhatIsTooLarge)
{
    // Exactly 250 times 1024 times 1024 bytes, which is still allowed; one byte more is refused.
    const FileItem atLimit = Testing::fileItem("/srv/limit.iso", false, 262144000);
    const FileItem tooLarge = Testing::fileItem("/srv/large.iso", false, 262144001);
    const FileItem busy = Testing::fileItem("/srv/busy.iso", false, 10);
    cache.running.insert(busy.path);

    EXPECT_TRUE(pane.preview.previewItem(atLimit).needsDownload);
    EXPECT_TRUE(pane.preview.isDownloading());
    (void)pane.preview.previewItem(atLimit); // its download runs: no second one
    const PreviewItem large = pane.preview.previewItem(tooLarge);
    EXPECT_FALSE(large.needsDownload);
    EXPECT_TRUE(large.title.contains("is too large to preview from the server"));
    (void)pane.preview.previewItem(busy); // the cache downloads it already (opened by the user)
    QElapsedTimer timer;
    timer.start();
    while (cache.downloads < 1 && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Once the first download has begun, this gives a wrong second one time to show up in the
    // count.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(cache.downloads, 1);
}

TEST_F(PanePreviewTest, EscapeReallyStopsThePreviewDownload)
{
    pane.selection = {Testing::fileItem("/srv/movie.mkv", false, 5000)};
    pane.preview.toggle();
    PreviewWindow& window = PreviewWindow::shared();
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(window.shownTitle(), "Downloading \u201Cmovie.mkv\u201D\u2026");
    ASSERT_TRUE(pane.preview.isDownloading());

    // The status line tells what arrives and that Escape stops it; nothing once it has stopped.
    QList<qint64> shownProgress;
    pane.preview.showDownloadProgress = [&](const FileItem&, qint64 bytes) { shownProgress.append(bytes); };
    // Set up before Escape is sent, so the signal cannot be missed.
    QSignalSpy ended(&pane.preview, &PanePreview::downloadEnded);
    QElapsedTimer timer;
    timer.start();
    while (shownProgress.isEmpty() && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(shownProgress, QList<qint64>{7});
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent to the preview window, not to the pane: the window has to hand the key to the pane,
    // which cancels.
    QApplication::sendEvent(&window, &escape);
    // The download notices the cancellation only in its next round, hence the wait.
    ASSERT_TRUE(ended.wait(30000));
    EXPECT_FALSE(pane.preview.isDownloading());
    EXPECT_EQ(pane.statusUpdates, 1);
    EXPECT_EQ(window.shownTitle(), "Downloading \u201Cmovie.mkv\u201D\u2026"); // the placeholder stays
}

TEST_F(PanePreviewTest, AFinishedDownloadShowsTheCachedCopy)
{
    const QString copy = folder.write("notes.txt", "from the server");
    pane.selection = {Testing::fileItem("/srv/notes.txt", false, 15)};
    pane.preview.toggle();
    PreviewWindow& window = PreviewWindow::shared();
    ASSERT_TRUE(pane.preview.isDownloading());
    QSignalSpy shown(&window, &PreviewWindow::contentShown);
    // Entered before the release; a download that ended earlier would find no copy to show.
    cache.copies.insert("/srv/notes.txt", copy); // the cache holds it once the download is done
    cache.release = true;
    ASSERT_TRUE(shown.wait(30000));
    // The first content shown need not be the text, so this waits for further signals until it is.
    // It stops when none comes for 30 seconds.
    while (window.shownKind() != PreviewContent::Kind::text && shown.wait(30000)) {
    }
    EXPECT_EQ(window.shownKind(), PreviewContent::Kind::text);
    EXPECT_EQ(window.currentItem().localPath, copy);

    // Space with the window up closes it, even when nothing is selected any more.
    pane.selection.clear();
    pane.preview.toggle();
    EXPECT_FALSE(window.isVisible());
    // The window is closed now and the selection empty, so there is nothing to open.
    pane.preview.toggle();
    EXPECT_FALSE(window.isVisible());
}
