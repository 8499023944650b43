/*
 * Draws the icon view on a real display and checks the pixels that come out. The fixture writes
 * four files into a temporary folder, builds the settings stores, a pane controller and the file
 * views over them, shows the window and waits for the complete listing. Its tests then select rows
 * through the controller, wait for the shared thumbnail cache or preview window, and compare
 * colours in a grabbed image with those the files were painted in. The last test does this for a
 * whole pane, without the fixture. Cache and preview window are shared by the process, so they are
 * cleared or closed around the tests.
 */
#include "FileCollectionView.h"
#include "FileIconItem.h"
#include "PaneFileViews.h"
#include "PreviewWindow.h"
#include "ThumbnailCache.h"

#include "Command.h"
#include "Defaults.h"
#include "FileListModel.h"
#include "FolderViewOptionsStore.h"
#include "LocalFileSystemProvider.h"
#include "PaneBrowsingCommands.h"
#include "PaneCommands.h"
#include "PaneController.h"
#include "PaneViewController.h"
#include "RecentFolderStore.h"
#include "TemporaryFolder.h"
#include "ViewsTestFixtures.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

// An empty value counts like an unset one and lets the tests run; any other text skips them, so
// even PALLESK_NO_SCREEN=0 does.
bool hasScreen()
{
    return qEnvironmentVariableIsEmpty("PALLESK_NO_SCREEN");
}

// Averages each channel by itself. The bottom and right edges of a QRect belong to it, hence the
// <= in both loops. An empty area gives an invalid colour instead of a division by zero.
QColor averageColor(const QImage& image, const QRect& area)
{
    qint64 red = 0, green = 0, blue = 0, count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            red += pixel.red();
            green += pixel.green();
            blue += pixel.blue();
            ++count;
        }
    return count ? QColor(int(red / count), int(green / count), int(blue / count)) : QColor();
}

// Keeps the event loop turning in slices of up to 20 ms, because listings and thumbnails arrive
// through it. The condition is called many times, so it must have no side effects.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, so that a condition met in the last slice still counts after the time is
    // up.
    return condition();
}

} // namespace

// A pane in icon mode over a folder of fixtures, on a real X server: the controller lists the folder, the
// icon view draws it, thumbnails come from the in-process maker.
class IconViewScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!hasScreen())
            GTEST_SKIP() << "Xvfb is needed for the screen tests";
        // Without this, thumbnails left by an earlier test could satisfy the wait for cached ones.
        ThumbnailCache::shared().clear();
        Testing::writeImage(folder.filePath("Photo.jpg"), QSize(300, 200), QColor(20, 170, 40), "JPEG");
        Testing::writeImage(folder.filePath("Picture.png"), QSize(256, 256), QColor(30, 60, 220), "PNG");
        Testing::writePdf(folder.filePath("Report.pdf"), "Quarterly");
        folder.write("Notes.txt", "no thumbnail for plain text\n");
        // The settings lie inside the folder that the pane lists, under a dotted name. The wait
        // for exactly four items below holds only as long as they are not listed.
        defaults = std::make_unique<Defaults>("icon-screen-test", folder.filePath(".settings"));
        viewOptions = std::make_unique<FolderViewOptionsStore>(*defaults);
        recents = std::make_unique<RecentFolderStore>(*defaults);
        PaneController::Services services{defaults.get(), viewOptions.get(), recents.get()};
        controller = std::make_unique<PaneController>(std::make_shared<LocalFileSystemProvider>(),
                                                      folder.path(), FileViewMode::icons, services);
        views = std::make_unique<PaneFileViews>(*controller, &window);
        // The pane's shared key table: Space is the preview command, Escape the pane's Escape.
        views->keyHandler = [this](QKeyEvent* event, QWidget*, const std::function<void(bool)>&) {
            if (event->key() == Qt::Key_Space)
                PaneBrowsingCommands(*controller).perform(Command{PaneCommands::toggleQuickLook});
            else if (event->key() == Qt::Key_Escape)
                PaneBrowsingCommands(*controller).perform(Command{PaneCommands::dismissQuickLookOrFilter});
            else
                return false;
            // Tells the view that the key is taken, whether or not the command found anything to
            // do.
            return true;
        };
        views->iconView()->setGeometry(0, 0, 520, 180);
        window.resize(520, 180);
        window.setWindowTitle("Icon view");
        window.show();
        window.activateWindow();
        // Activation is asynchronous on X11, and a widget has keyboard focus only while its window
        // is active, so the hasFocus() check in the Space test depends on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        controller->start();
        // The count could be reached while the listing still runs, so loading must have ended as
        // well.
        ASSERT_TRUE(waitFor([this] { return controller->items().size() == 4 && !controller->isLoading(); }));
        views->iconView()->setFocus();
    }
    // Also runs when SetUp skipped the test, so it must not touch the fixture's pointers, which
    // are still null then.
    void TearDown() override
    {
        if (PreviewWindow* preview = PreviewWindow::sharedIfExists())
            preview->close();
    }

    // Searches the controller's current order, so the tests need not know how it sorts. A missing
    // name gives -1, and callers pass that on unchecked: use it only for files that SetUp writes.
    int rowOf(const QString& name) const
    {
        for (int row = 0; row < controller->items().size(); ++row)
            if (controller->items().at(row).name == name)
                return row;
        return -1;
    }

    // Members are destroyed in reverse order: the views go before the window and the controller,
    // and the controller before the stores whose raw pointers it was given.
    Testing::TemporaryFolder folder;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<FolderViewOptionsStore> viewOptions;
    std::unique_ptr<RecentFolderStore> recents;
    std::unique_ptr<PaneController> controller;
    QWidget window;
    std::unique_ptr<PaneFileViews> views;
};

TEST_F(IconViewScreenTest, ShowsThumbnailsOfJpegPngAndPdfFiles)
{
    // Selected from the start, because the last check looks for the plate behind a selected icon.
    controller->selectRows({rowOf("Photo.jpg")});
    auto cached = [this] {
        int count = 0;
        for (const FileItem& item : controller->items())
            count += ThumbnailCache::shared().contains(ThumbnailCache::key(item)) ? 1 : 0;
        return count;
    };
    // Three of the four files get a thumbnail; the text file never adds to the count.
    ASSERT_TRUE(waitFor([&] { return cached() == 3; }));
    // A thumbnail in the cache need not have reached the grid yet, so the view gets a few more
    // rounds of events before it is grabbed.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    FileCollectionView* grid = views->iconView();
    const QImage shot = grid->grab().toImage();
    const QString directory = QStringLiteral(PALLESK_SCREENSHOT_DIR);
    QDir().mkpath(directory);
    // Saved before the colours are checked, so the picture is there to look at when a check fails.
    ASSERT_TRUE(shot.save(directory + "/icon-view.png"));

    // Each thumbnail sits in its item's icon square: the photo green, the picture blue, the page white paper
    // with black ink.
    auto iconArea = [&](const QString& name) {
        // The laid-out rectangle may be wider than an item, so a cell of the fixed item size is
        // centred in it. The viewport's position is added because the grab covers the whole
        // widget, and the result is scaled to image pixels: at a ratio of 2, an icon starting at
        // 10 starts at pixel 20.
        const QRect item = grid->visualRect(controller->model().index(rowOf(name), 0));
        const QRect cell(item.left() + (item.width() - FileIconItem::itemWidth) / 2, item.top(),
                         FileIconItem::itemWidth, FileIconItem::itemHeight);
        const qreal ratio = shot.devicePixelRatio();
        const QRect icon = FileIconItem::iconRect(cell).translated(grid->viewport()->pos());
        return QRect(QPoint(int(icon.left() * ratio), int(icon.top() * ratio)), icon.size() * ratio);
    };
    // A 300 by 200 photo fitted into a square leaves blank strips above and below: in a square of
    // 64 it is about 43 high, with some 10 empty rows on either side. The inset of 20 stays clear
    // of them.
    const QColor photo = averageColor(shot, iconArea("Photo.jpg").adjusted(8, 20, -8, -20));
    EXPECT_GT(photo.green(), 120) << photo.name().toStdString();
    EXPECT_LT(photo.red(), 80);
    const QColor picture = averageColor(shot, iconArea("Picture.png").adjusted(8, 8, -8, -8));
    EXPECT_GT(picture.blue(), 150) << picture.name().toStdString();
    EXPECT_LT(picture.green(), 100);
    const QRect page = iconArea("Report.pdf");
    // A small patch just under the top edge, above any ink.
    const QColor paper = averageColor(shot, QRect(page.center().x() - 4, page.top() + 4, 8, 4));
    EXPECT_GT(paper.lightness(), 230) << paper.name().toStdString();
    const QColor ink =
        averageColor(shot, QRect(page.center().x() - 3, page.top() + page.height() * 5 / 8, 6, 4));
    EXPECT_LT(ink.lightness(), 80) << ink.name().toStdString();
    // The selected photo has its grey plate behind the icon.
    const QRect plate = iconArea("Photo.jpg");
    // Two pixels wide, starting three to the left of the icon, so one pixel of distance keeps the
    // icon's own edge out of the average.
    const QColor behind = averageColor(shot, QRect(plate.left() - 3, plate.center().y(), 2, 2));
    const QColor base = grid->palette().color(QPalette::Base);
    EXPECT_NE(behind.name(), base.name());
}

TEST_F(IconViewScreenTest, SpaceOpensThePreviewOnAPngAndClosesItAgain)
{
    const QString png = folder.filePath("Picture.png");
    controller->selectRows({rowOf("Picture.png")});
    ASSERT_TRUE(views->iconView()->hasFocus());
    QTest::keyClick(views->iconView(), Qt::Key_Space);

    PreviewWindow* preview = PreviewWindow::sharedIfExists();
    ASSERT_TRUE(preview);
    // The window may be visible before its image is loaded, so both are waited for.
    ASSERT_TRUE(
        waitFor([&] { return preview->isVisible() && preview->shownKind() == PreviewContent::Kind::image; }));
    EXPECT_EQ(preview->itemCount(), 1);
    EXPECT_EQ(preview->currentItem().localPath, png);
    EXPECT_EQ(preview->windowTitle(), "Picture.png");
    const QImage shot = preview->grab().toImage();
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(PALLESK_SCREENSHOT_DIR)));
    ASSERT_TRUE(shot.save(QStringLiteral(PALLESK_SCREENSHOT_DIR) + "/preview-png.png"));
    const QColor middle = shot.pixelColor(shot.width() / 2, shot.height() / 2);
    EXPECT_GT(middle.blue(), 150) << middle.name().toStdString();

    // Keys typed into the window go back to the grid: Space closes it.
    QTest::keyClick(preview, Qt::Key_Space);
    // Checked without waiting: the key must travel to the pane's handler and close the window
    // within keyClick().
    EXPECT_FALSE(preview->isVisible());

    // Nothing selected: Space opens nothing.
    controller->selectRows({});
    QTest::keyClick(views->iconView(), Qt::Key_Space);
    // Uses the pointer taken earlier, so the shared window has to outlive its closing.
    EXPECT_FALSE(preview->isVisible());
}

TEST(PaneIconModeScreenTest, TheWholePaneShowsThumbnailsInIconMode)
{
    if (!hasScreen())
        GTEST_SKIP() << "Xvfb is needed for the screen tests";
    ThumbnailCache::shared().clear();
    Testing::TemporaryFolder folder;
    Testing::writeImage(folder.filePath("Photo.jpg"), QSize(300, 200), QColor(20, 170, 40), "JPEG");
    Testing::writeImage(folder.filePath("Picture.png"), QSize(256, 256), QColor(30, 60, 220), "PNG");
    Testing::writePdf(folder.filePath("Report.pdf"), "Quarterly");
    // No stores are passed here, unlike in the fixture.
    PaneViewController pane(std::make_shared<LocalFileSystemProvider>(), folder.path(), FileViewMode::icons);
    QWidget* view = pane.view();
    view->resize(560, 260);
    view->show();
    auto* grid = qobject_cast<FileCollectionView*>(pane.currentFileView());
    ASSERT_TRUE(grid);
    ASSERT_TRUE(waitFor([&] {
        int cached = 0;
        for (const FileItem& item : pane.items())
            cached += ThumbnailCache::shared().contains(ThumbnailCache::key(item)) ? 1 : 0;
        return pane.items().size() == 3 && cached == 3;
    }));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const QImage shot = view->grab().toImage();
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(PALLESK_SCREENSHOT_DIR)));
    ASSERT_TRUE(shot.save(QStringLiteral(PALLESK_SCREENSHOT_DIR) + "/pane-icons.png"));
    // The photo's thumbnail, drawn inside the pane's grid.
    const QRect item = grid->visualRect(grid->model()->index(0, 0));
    // The icon fills the upper part of an item and the title the lower, so 20 above the centre
    // lands on the icon. The point is then mapped to the pane's view, which is what was grabbed.
    const QPoint centre = grid->viewport()->mapTo(view, item.center() - QPoint(0, 20));
    const qreal ratio = shot.devicePixelRatio();
    const QColor photo = shot.pixelColor(int(centre.x() * ratio), int(centre.y() * ratio));
    EXPECT_GT(photo.green(), 120) << photo.name().toStdString();
}
