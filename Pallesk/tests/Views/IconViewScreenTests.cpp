#include "FileCellContents.h"
#include "FileCollectionView.h"
#include "FileColumnItemsModel.h"
#include "FileIconItem.h"
#include "ThumbnailCache.h"
#include "ThumbnailService.h"

#include "FileSortOrder.h"
#include "LocalFileSystemProvider.h"
#include "TemporaryFolder.h"
#include "ViewsTestFixtures.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QStyle>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

bool hasScreen()
{
    return qEnvironmentVariableIsEmpty("PALLESK_NO_SCREEN");
}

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

} // namespace

TEST(IconViewScreenTest, ShowsThumbnailsOfJpegPngAndPdfFiles)
{
    if (!hasScreen())
        GTEST_SKIP() << "Xvfb is needed for the screen tests";
    Testing::TemporaryFolder folder;
    Testing::writeImage(folder.filePath("Photo.jpg"), QSize(300, 200), QColor(20, 170, 40), "JPEG");
    Testing::writeImage(folder.filePath("Picture.png"), QSize(256, 256), QColor(30, 60, 220), "PNG");
    Testing::writePdf(folder.filePath("Report.pdf"), "Quarterly");
    folder.write("Notes.txt", "no thumbnail for plain text\n");

    LocalFileSystemProvider provider;
    FileColumnItemsModel model;
    model.setItems(FileSortOrder::standard().sort(provider.contentsOfFolder(folder.path())));
    QItemSelectionModel selection(&model);

    FileCollectionView view;
    view.setModel(&model);
    view.setSelectionModel(&selection);
    const QIcon typeIcon = view.style()->standardIcon(QStyle::SP_FileIcon);
    auto* delegate = new FileIconItem(
        [&](const QModelIndex& index) {
            const FileItem& item = model.items().at(index.row());
            ThumbnailService::shared().request(item, true, view.devicePixelRatioF());
            FileCellContents::Facts facts;
            facts.typeIcon = typeIcon;
            return FileCellContents::make(item, facts);
        },
        &view);
    view.setIconDelegate(delegate);
    QObject::connect(&ThumbnailService::shared(), &ThumbnailService::thumbnailReady, &view,
                     [&view] { view.viewport()->update(); });
    view.resize(520, 180);
    view.setWindowTitle("Icon view");
    view.show();
    selection.select(model.index(1, 0), QItemSelectionModel::ClearAndSelect); // Photo.jpg

    QElapsedTimer timer;
    timer.start();
    auto cached = [&] {
        int count = 0;
        for (const FileItem& item : model.items())
            count += ThumbnailCache::shared().contains(ThumbnailCache::key(item)) ? 1 : 0;
        return count;
    };
    while (cached() < 3 && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(cached(), 3);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    const QImage shot = view.grab().toImage();
    const QString directory = QStringLiteral(PALLESK_SCREENSHOT_DIR);
    QDir().mkpath(directory);
    ASSERT_TRUE(shot.save(directory + "/icon-view.png"));

    // Each thumbnail is drawn in its item's icon square: the photo green, the picture blue, the page white
    // paper with black ink.
    auto iconArea = [&](int row) {
        const QRect item = view.visualRect(model.index(row, 0));
        const QRect cell(item.left() + (item.width() - FileIconItem::itemWidth) / 2, item.top(),
                         FileIconItem::itemWidth, FileIconItem::itemHeight);
        const qreal ratio = shot.devicePixelRatio();
        const QRect icon = FileIconItem::iconRect(cell).translated(view.viewport()->pos());
        return QRect(QPoint(int(icon.left() * ratio), int(icon.top() * ratio)), icon.size() * ratio);
    };
    const QStringList names = [&] {
        QStringList list;
        for (const FileItem& item : model.items())
            list << item.name;
        return list;
    }();
    ASSERT_EQ(names, (QStringList{"Notes.txt", "Photo.jpg", "Picture.png", "Report.pdf"}));
    const QColor photo = averageColor(shot, iconArea(1).adjusted(8, 20, -8, -20));
    EXPECT_GT(photo.green(), 120) << photo.name().toStdString();
    EXPECT_LT(photo.red(), 80);
    const QColor picture = averageColor(shot, iconArea(2).adjusted(8, 8, -8, -8));
    EXPECT_GT(picture.blue(), 150) << picture.name().toStdString();
    EXPECT_LT(picture.green(), 100);
    const QRect page = iconArea(3);
    const QColor top = averageColor(shot, QRect(page.center().x() - 4, page.top() + 4, 8, 4));
    EXPECT_GT(top.lightness(), 230) << top.name().toStdString();
    const QColor ink = averageColor(shot, QRect(page.center().x() - 3, page.top() + page.height() * 5 / 8, 6, 4));
    EXPECT_LT(ink.lightness(), 80) << ink.name().toStdString();
}
