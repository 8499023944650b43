/*
 * Checks icon items and the grid that shows them, by single calls and events. The first tests call
 * the title layout and the accessibility label directly, and paint one item into an image to
 * measure where coloured pixels fall in its title. Another follows an image through the shared
 * thumbnail cache into a cell's contents. The rest put a grid over a three-row model with a
 * selection model made outside it, send mouse, menu and key events, and read what the callbacks
 * logged.
 */
#include "FileCellContent.h"
#include "FileCellContents.h"
#include "FileCollectionView.h"
#include "FileColumnItemsModel.h"
#include "FileIconItem.h"
#include "FinderTagColors.h"
#include "ThumbnailCache.h"

#include "ViewsTestFixtures.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QItemSelectionModel>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;

TEST(FileIconItemTest, LongNamesKeepTheirStartAndEndOnTwoLines)
{
    QFont font = QApplication::font();
    const QFontMetricsF metrics(font);
    EXPECT_EQ(FileIconItem::titleLines("a.txt", font, 100, 100), QStringList{"a.txt"});

    const QString two = "Holiday photos 2023";
    // The width is exactly that of "Holiday photos", so "2023" has to move to the second line.
    // Joining the lines with one space must give the name back, which shows that the break loses
    // nothing but that space.
    const QStringList wrapped =
        FileIconItem::titleLines(two, font, metrics.horizontalAdvance("Holiday photos"), 100);
    ASSERT_EQ(wrapped.size(), 2);
    EXPECT_EQ(wrapped.join(' '), two);

    const QString longName = "A very long file name that never fits in two lines of an icon.pdf";
    const QStringList lines = FileIconItem::titleLines(longName, font, 100, 100);
    ASSERT_EQ(lines.size(), 2);
    // The first line is an unchanged beginning of the name; the cut falls in the second.
    EXPECT_TRUE(longName.startsWith(lines[0])) << lines[0].toStdString();
    // U+2026 is the ellipsis that marks the cut.
    EXPECT_TRUE(lines[1].contains(QChar(0x2026))) << lines[1].toStdString();
    // How much of the end survives depends on the widths of the font in use, but "on.pdf" at least
    // must be left.
    EXPECT_TRUE(lines[1].endsWith("icon.pdf") || lines[1].endsWith("on.pdf")) << lines[1].toStdString();
    // Text widths are fractions, so half a pixel over the limit is let through.
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), 100.5);
}

TEST(FileIconItemTest, AccessibilityLabelsNameTheBadgesThatArePresent)
{
    // An empty optional means that the file has no such state at all.
    struct Case {
        std::optional<GitFileState> git;
        std::optional<FileCloudStatus> cloud;
        const char* expected;
    };
    // The cases fix the order, name then Git then cloud, and that a downloaded file is read out
    // like one without any cloud state.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "a.txt"},
        {std::nullopt, FileCloudStatus::downloaded, "a.txt"},
        {std::nullopt, FileCloudStatus::notDownloaded, "a.txt, In the cloud only"},
        {GitFileState::modified, FileCloudStatus::downloading, "a.txt, Modified, Downloading"},
        {GitFileState::containsChanges, std::nullopt, "a.txt, Has changes inside"},
    };
    for (const Case& c : cases) {
        FileCellContent content;
        content.name = "a.txt";
        content.gitState = c.git;
        content.cloudStatus = c.cloud;
        EXPECT_EQ(content.accessibilityLabel(), c.expected);
    }
}

namespace {

// Paints one item without any view. The delegate asks the lambda for its content and the lambda
// ignores the index, which is why an invalid one will do. The background is the palette's base
// colour, so whatever differs from it was drawn by the item.
QImage paintIconItem(const FileCellContent& content, bool selected)
{
    FileIconItem item([content](const QModelIndex&) { return content; });
    QImage image(FileIconItem::itemWidth, FileIconItem::itemHeight, QImage::Format_ARGB32);
    image.fill(QApplication::palette().color(QPalette::Base));
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.font = QApplication::font();
    option.palette = QApplication::palette();
    // Starts from the enabled flag alone, so hover and focus cannot change the picture.
    option.state = QStyle::State_Enabled;
    if (selected)
        option.state |= QStyle::State_Selected;
    item.paint(&painter, option, QModelIndex());
    return image;
}

// Each channel may differ by up to 39, which lets blended edge pixels count. For example (230,
// 120, 20) is near the Git orange (255, 149, 0), with differences of 25, 29 and 20.
bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

// The box of the pixels of a colour below the icon (in the title); empty when there are none.
QRect inkOf(const QImage& image, const std::function<bool(const QColor&)>& matches)
{
    // Uniting with an empty rectangle gives the other one, so the first match starts the box and
    // later ones widen it.
    QRect box;
    const QRect title = FileIconItem::titleArea(image.rect());
    for (int y = title.top(); y <= title.bottom(); ++y)
        for (int x = title.left(); x <= title.right(); ++x)
            if (matches(image.pixelColor(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Has to stay within the tolerance of near() from what the item paints, or the badge checks find
// no pixels.
const QColor gitOrange(0xff, 0x95, 0x00);

} // namespace

TEST(FileIconItemTest, TitlesCarryTagDotsBeforeTheNameAndBadgesAfterIt)
{
    FileCellContent content;
    // One letter leaves room on the line for the dots and the badge.
    content.name = "a";
    content.tags = {FileTag{"Red", FileTagColor::red}};
    const QColor tagRed = *FinderTagColors::tagColor(FileTagColor::red);
    const QColor text = QApplication::palette().color(QPalette::Text);
    auto isRed = [&](const QColor& pixel) { return near(pixel, tagRed); };
    auto isOrange = [&](const QColor& pixel) { return near(pixel, gitOrange); };
    auto isText = [&](const QColor& pixel) { return near(pixel, text); };

    // No Git state: no Git badge.
    const QImage tagged = paintIconItem(content, false);
    const QRect dots = inkOf(tagged, isRed);
    ASSERT_FALSE(dots.isEmpty());
    EXPECT_TRUE(inkOf(tagged, isOrange).isEmpty());
    const QRect name = inkOf(tagged, isText);
    // Compares the last red column with the first text column, so the dots must end before the
    // name begins.
    EXPECT_LT(dots.right(), name.left());

    content.gitState = GitFileState::modified;
    const QImage modified = paintIconItem(content, false);
    const QRect badge = inkOf(modified, isOrange);
    ASSERT_FALSE(badge.isEmpty());
    EXPECT_LT(inkOf(modified, isRed).right(), badge.left());
    // At least 10 wide for a file's badge against at most 7 for the folder dot below, so the two
    // sizes cannot overlap.
    EXPECT_GE(badge.width(), 10);

    // A folder holding changes has a small dot whose bottom sits 3 points higher than a file's badge.
    content.gitState = GitFileState::containsChanges;
    const QRect dot = inkOf(paintIconItem(content, false), isOrange);
    ASSERT_FALSE(dot.isEmpty());
    EXPECT_LE(dot.width(), 7);
    // Image rows count downwards, so a positive difference means that the dot ends higher.
    // Anything from 2 to 4 passes.
    EXPECT_NEAR(badge.bottom() - dot.bottom(), 3, 1);

    // Selected, the Git badge turns white: nothing orange is left, and the dots stay.
    content.gitState = GitFileState::modified;
    const QImage selected = paintIconItem(content, true);
    EXPECT_TRUE(inkOf(selected, isOrange).isEmpty());
    EXPECT_FALSE(inkOf(selected, isRed).isEmpty());

    // A cloud badge follows the name in the text colour.
    FileCellContent plain;
    plain.name = "a";
    // The ink of the bare name is the measure for both cloud states that follow.
    const QRect plainInk = inkOf(paintIconItem(plain, false), isText);
    plain.cloudStatus = FileCloudStatus::downloading;
    const QRect cloudInk = inkOf(paintIconItem(plain, false), isText);
    // The badge shares the text colour, so it shows only as a wider box.
    EXPECT_GT(cloudInk.width(), plainInk.width() + 8);
    plain.cloudStatus = FileCloudStatus::downloaded;
    // A downloaded file gets no badge, so its box must equal the bare one to the pixel.
    EXPECT_EQ(inkOf(paintIconItem(plain, false), isText), plainInk);
}

TEST(FileIconItemTest, CellsShowThumbnailsOnceCachedAndDimHiddenOrArrivingItems)
{
    ThumbnailCache::shared().clear();
    const FileItem plain = Testing::fileItem("/x/a.png", false, 5);
    const FileItem hidden = Testing::fileItem("/x/.b.png", false, 5);
    FileCellContents::Facts facts;
    // The icon used as long as no thumbnail is cached.
    facts.typeIcon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    EXPECT_FALSE(FileCellContents::make(plain, facts).isDimmed);
    EXPECT_TRUE(FileCellContents::make(hidden, facts).isDimmed);
    // The same facts are used from here on, so every later cell is an arriving one.
    facts.isArriving = true;
    EXPECT_TRUE(FileCellContents::make(hidden, facts).isDimmed); // both together: still half, not less
    EXPECT_TRUE(FileCellContents::make(plain, facts).isDimmed);

    // Makes sure that the thumbnail found below can only come from the insert.
    EXPECT_TRUE(FileCellContents::cachedThumbnail(plain).isNull());
    QImage thumbnail(32, 32, QImage::Format_RGB32);
    thumbnail.fill(Qt::red);
    ThumbnailCache::shared().insert(ThumbnailCache::key(plain), thumbnail);
    const QIcon shown = FileCellContents::make(plain, facts).icon;
    // Asked for at the thumbnail's own size and read in the middle, so no scaling at the edges can
    // change the red.
    EXPECT_EQ(shown.pixmap(32, 32).toImage().pixelColor(16, 16), QColor(Qt::red));
    // The cache lives on after this test, and later ones should not find the red image.
    ThumbnailCache::shared().clear();
}

// Puts the grid and a plain widget into one window, so that focus can leave the grid and come
// back.
class FileCollectionViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Rows 0 and 1 are files, row 2 is a folder.
        model.setItems({Testing::fileItem("/f/a.txt", false), Testing::fileItem("/f/b.txt", false),
                        Testing::fileItem("/f/c", true)});
        view.setModel(&model);
        // Must follow setModel(), which in Qt's item views installs a fresh selection model and
        // would replace this one.
        view.setSelectionModel(&selection);
        // The view is passed as the parent and so deletes the delegate.
        view.setIconDelegate(new FileIconItem(
            [this](const QModelIndex& index) {
                FileCellContent content;
                content.name = model.items().at(index.row()).name;
                return content;
            },
            &view));
        view.onBecomeFirstResponder = [this] { log << "became active"; };
        view.onOpenSelection = [this] { log << "open selection"; };
        // Logs the row that the view recorded, so the view has to set it before it makes this
        // call.
        view.onContextMenu = [this](const QPoint&) { log << QString("menu %1").arg(view.clickedIndex()); };
        other.setFocusPolicy(Qt::StrongFocus);
        window.resize(600, 400);
        view.setParent(&window);
        other.setParent(&window);
        view.setGeometry(0, 0, 600, 300);
        other.setGeometry(0, 300, 600, 100);
        window.show();
        QApplication::setActiveWindow(&window);
        // The grid starts without focus, so that a click on it is a real activation.
        other.setFocus();
        QApplication::processEvents();
        // Showing the window and moving the focus may have logged something already; the tests
        // start from an empty log.
        log.clear();
    }

    QPoint centreOf(int row) { return view.visualRect(model.index(row, 0)).center(); }
    // Near the lower right corner of the 600 by 300 grid, which three items do not reach.
    QPoint background() { return QPoint(580, 280); }

    // Declared before its two children, which are members as well. They are destroyed first and so
    // leave the window's list of children; otherwise the window would delete objects that it did
    // not allocate.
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
    // From left edge to left edge is one item plus one gap: a width of 100 and a gap of 10 would
    // give 110.
    EXPECT_EQ(second.left() - first.left(), FileIconItem::itemWidth + FileCollectionView::interitemSpacing);
    EXPECT_EQ(second.top(), first.top());
}

TEST_F(FileCollectionViewTest, TheTitleOfAnItemLiesBelowItsIcon)
{
    const QRect item = view.visualRect(model.index(1, 0));
    const QRect title = view.titleRect(1);
    EXPECT_TRUE(item.contains(title));
    EXPECT_GE(title.top(), item.top() + FileIconItem::iconTop + FileIconItem::iconSize);
    // The rows are 0 to 2, so 3 is the first one past the end.
    EXPECT_TRUE(view.titleRect(3).isEmpty());
}

TEST_F(FileCollectionViewTest, AClickActivatesThePaneAndSelectsInTheSharedSelection)
{
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(1));
    EXPECT_TRUE(view.hasFocus());
    // Exactly one entry: taking the focus and handling the click must not both report.
    EXPECT_EQ(log, QStringList{"became active"});
    ASSERT_EQ(selection.selectedIndexes().size(), 1);
    EXPECT_EQ(selection.selectedIndexes().first().row(), 1);

    // A click on the background of an inactive pane activates it too.
    other.setFocus();
    // Cleared after the focus has moved away, so only the click on the background can fill it.
    log.clear();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, background());
    EXPECT_TRUE(view.hasFocus());
    EXPECT_EQ(log, QStringList{"became active"});
}

TEST_F(FileCollectionViewTest, DoubleClicksOpenOnlyOnAnIcon)
{
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, background());
    // Looks for the one entry instead of comparing the log, since the clicks also activate the
    // pane.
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
    // The second event has to reset the recorded row; if it did not, "menu 2" would appear twice.
    EXPECT_EQ(log, (QStringList{"menu 2", "menu -1"}));
}

TEST_F(FileCollectionViewTest, KeysGoThroughThePanesKeyHandlingFirst)
{
    view.setFocus();
    selection.setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    QList<int> handled;
    // Claims Space only. Every key is noted first, so the list shows what was offered as well as
    // what was taken.
    view.keyHandler = [&handled](QKeyEvent* event) {
        handled << event->key();
        return event->key() == Qt::Key_Space;
    };
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(selection.currentIndex().row(), 0);
    QTest::keyClick(&view, Qt::Key_Right); // not handled: the grid moves the selection
    EXPECT_EQ(handled, (QList<int>{Qt::Key_Space, Qt::Key_Right}));
    // Moved by the right arrow alone, because the grid acts on a key only when the handler returns
    // false.
    EXPECT_EQ(selection.currentIndex().row(), 1);
}
