#include "FileCellContent.h"
#include "FileCellContents.h"
#include "FileCollectionView.h"
#include "FileColumnItemsModel.h"
#include "FileIconItem.h"
#include "ThumbnailCache.h"

#include "ViewsTestFixtures.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QItemSelectionModel>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;

TEST(FileIconItemTest, LongNamesKeepTheirStartAndEndOnTwoLines)
{
    QFont font = QApplication::font();
    const QFontMetricsF metrics(font);
    EXPECT_EQ(FileIconItem::titleLines("a.txt", font, 100, 100), QStringList{"a.txt"});

    const QString two = "Holiday photos 2023";
    const QStringList wrapped =
        FileIconItem::titleLines(two, font, metrics.horizontalAdvance("Holiday photos"), 100);
    ASSERT_EQ(wrapped.size(), 2);
    EXPECT_EQ(wrapped.join(' '), two);

    const QString longName = "A very long file name that never fits in two lines of an icon.pdf";
    const QStringList lines = FileIconItem::titleLines(longName, font, 100, 100);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(longName.startsWith(lines[0])) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QChar(0x2026))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith("icon.pdf") || lines[1].endsWith("on.pdf")) << lines[1].toStdString();
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), 100.5);
}

TEST(FileIconItemTest, AccessibilityLabelsNameTheBadgesThatArePresent)
{
    struct Case {
        const char* git;
        const char* cloud;
        const char* expected;
    };
    const Case cases[] = {
        {"", "", "a.txt"},
        {"", "In the cloud only", "a.txt, In the cloud only"},
        {"Modified", "Downloading", "a.txt, Modified, Downloading"},
    };
    for (const Case& c : cases) {
        FileCellContent content;
        content.name = "a.txt";
        content.gitLabel = c.git;
        content.cloudLabel = c.cloud;
        EXPECT_EQ(content.accessibilityLabel(), c.expected);
    }
}

TEST(FileIconItemTest, CellsShowThumbnailsOnceCachedAndDimHiddenOrArrivingItems)
{
    ThumbnailCache::shared().clear();
    const FileItem plain = Testing::fileItem("/x/a.png", false, 5);
    const FileItem hidden = Testing::fileItem("/x/.b.png", false, 5);
    FileCellContents::Facts facts;
    facts.typeIcon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    EXPECT_FALSE(FileCellContents::make(plain, facts).isDimmed);
    EXPECT_TRUE(FileCellContents::make(hidden, facts).isDimmed);
    facts.isArriving = true;
    EXPECT_TRUE(FileCellContents::make(hidden, facts).isDimmed); // both together: still half, not less
    EXPECT_TRUE(FileCellContents::make(plain, facts).isDimmed);

    EXPECT_TRUE(FileCellContents::cachedThumbnail(plain).isNull());
    QImage thumbnail(32, 32, QImage::Format_RGB32);
    thumbnail.fill(Qt::red);
    ThumbnailCache::shared().insert(ThumbnailCache::key(plain), thumbnail);
    const QIcon shown = FileCellContents::make(plain, facts).icon;
    EXPECT_EQ(shown.pixmap(32, 32).toImage().pixelColor(16, 16), QColor(Qt::red));
    ThumbnailCache::shared().clear();
}

class FileCollectionViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.setItems({Testing::fileItem("/f/a.txt", false), Testing::fileItem("/f/b.txt", false),
                        Testing::fileItem("/f/c", true)});
        view.setModel(&model);
        view.setSelectionModel(&selection);
        view.setIconDelegate(new FileIconItem(
            [this](const QModelIndex& index) {
                FileCellContent content;
                content.name = model.items().at(index.row()).name;
                return content;
            },
            &view));
        view.onBecomeFirstResponder = [this] { log << "became active"; };
        view.onOpenSelection = [this] { log << "open selection"; };
        view.onContextMenu = [this](const QPoint&) { log << QString("menu %1").arg(view.clickedIndex()); };
        other.setFocusPolicy(Qt::StrongFocus);
        window.resize(600, 400);
        view.setParent(&window);
        other.setParent(&window);
        view.setGeometry(0, 0, 600, 300);
        other.setGeometry(0, 300, 600, 100);
        window.show();
        QApplication::setActiveWindow(&window);
        other.setFocus();
        QApplication::processEvents();
        log.clear();
    }

    QPoint centreOf(int row) { return view.visualRect(model.index(row, 0)).center(); }
    QPoint background() { return QPoint(580, 280); }

    QWidget window;
    QWidget other;
    FileColumnItemsModel model;
    QItemSelectionModel selection{&model};
    FileCollectionView view;
    QStringList log;
};

TEST_F(FileCollectionViewTest, LaysItemsOutInTheGrid)
{
    const QRect first = view.visualRect(model.index(0, 0));
    const QRect second = view.visualRect(model.index(1, 0));
    EXPECT_EQ(first.size(), QSize(FileIconItem::itemWidth, FileIconItem::itemHeight));
    EXPECT_EQ(second.left() - first.left(), FileIconItem::itemWidth + FileCollectionView::interitemSpacing);
    EXPECT_EQ(second.top(), first.top());
}

TEST_F(FileCollectionViewTest, TheTitleOfAnItemLiesBelowItsIcon)
{
    const QRect item = view.visualRect(model.index(1, 0));
    const QRect title = view.titleRect(1);
    EXPECT_TRUE(item.contains(title));
    EXPECT_GE(title.top(), item.top() + FileIconItem::iconTop + FileIconItem::iconSize);
    EXPECT_TRUE(view.titleRect(3).isEmpty());
}

TEST_F(FileCollectionViewTest, AClickActivatesThePaneAndSelectsInTheSharedSelection)
{
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(1));
    EXPECT_TRUE(view.hasFocus());
    EXPECT_EQ(log, QStringList{"became active"});
    ASSERT_EQ(selection.selectedIndexes().size(), 1);
    EXPECT_EQ(selection.selectedIndexes().first().row(), 1);

    // A click on the background of an inactive pane activates it too.
    other.setFocus();
    log.clear();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, background());
    EXPECT_TRUE(view.hasFocus());
    EXPECT_EQ(log, QStringList{"became active"});
}

TEST_F(FileCollectionViewTest, DoubleClicksOpenOnlyOnAnIcon)
{
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, background());
    EXPECT_FALSE(log.contains("open selection"));
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, centreOf(0));
    EXPECT_TRUE(log.contains("open selection"));
}

TEST_F(FileCollectionViewTest, ContextMenusRecordTheClickedItemOrMinusOne)
{
    QContextMenuEvent onItem(QContextMenuEvent::Mouse, centreOf(2),
                             view.viewport()->mapToGlobal(centreOf(2)));
    QApplication::sendEvent(view.viewport(), &onItem);
    QContextMenuEvent onSpace(QContextMenuEvent::Mouse, background(),
                              view.viewport()->mapToGlobal(background()));
    QApplication::sendEvent(view.viewport(), &onSpace);
    EXPECT_EQ(log, (QStringList{"menu 2", "menu -1"}));
}

TEST_F(FileCollectionViewTest, KeysGoThroughThePanesKeyHandlingFirst)
{
    view.setFocus();
    selection.setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    QList<int> handled;
    view.keyHandler = [&handled](QKeyEvent* event) {
        handled << event->key();
        return event->key() == Qt::Key_Space;
    };
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(selection.currentIndex().row(), 0);
    QTest::keyClick(&view, Qt::Key_Right); // not handled: the grid moves the selection
    EXPECT_EQ(handled, (QList<int>{Qt::Key_Space, Qt::Key_Right}));
    EXPECT_EQ(selection.currentIndex().row(), 1);
}
