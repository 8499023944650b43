/*
 * Tests the column view from its smallest part upwards: the delegate that draws a cell, the strip
 * that places columns side by side, and the pane's view that decides which folders get a column.
 * The last is driven through a fake pane over a real temporary tree; a test changes the fake's
 * folder or selection, lets pending loads run, and reads the columns or the fake's log of
 * requests. Folders are listed by a real provider and arrive later, so tests wait for the rows
 * before they compare them. The fake does not act on navigation requests, so the columns stay as
 * they were after a click.
 */
#include "ColumnViewHost.h"
#include "ColumnsContainerView.h"
#include "FileBadges.h"
#include "FileColumn.h"
#include "FileColumnCellView.h"
#include "FileColumnItemsModel.h"
#include "FileColumnTableView.h"
#include "FileColumnsView.h"
#include "FinderTagColors.h"
#include "PaneColumnView.h"

#include "LocalFileSystemProvider.h"
#include "ProviderPath.h"
#include "TemporaryFolder.h"
#include "ViewsTestFixtures.h"

#include <QApplication>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

// A pane reduced to what the column view reads: a folder of a real local tree, its rows in a list model
// with one selection model, and a log of what the column view asked it to do.
class FakePane : public ColumnViewHost {
public:
    explicit FakePane(QString root) : root(std::move(root)) {}

    QString root;
    QString path;
    FileSystemProviderPtr provider = std::make_shared<LocalFileSystemProvider>();
    FileColumnItemsModel model;
    // Declared after the model it points to, so it is built after it and destroyed before it.
    QItemSelectionModel selection{&model};
    bool showsHidden = false;
    bool noAncestors = false;
    // The listings the column view can reuse: show() adds the folders the pane visits,
    // keepColumnListing() those the view loads itself.
    QHash<QString, QList<FileItem>> listings;
    QStringList log;
    // No value means the view never set a selection for after the reload; an empty set means it
    // did, with nothing to select. The key test tells these apart.
    std::optional<QSet<QString>> selectAfterReload;

    // Shows a folder as the pane would after its listing is applied.
    void show(const QString& folder)
    {
        path = folder;
        QList<FileItem> listing = provider->contentsOfFolder(folder);
        // The listing is stored whole, hidden files included, and only the pane's own rows are
        // filtered, so a change of showsHidden needs no new listing.
        listings.insert(folder, listing);
        QList<FileItem> rows;
        for (const FileItem& item : listing)
            if (showsHidden || !item.isHidden)
                rows << item;
        model.setItems(FileSortOrder::standard().sort(rows));
    }
    int rowOf(const QString& name) const
    {
        for (int row = 0; row < model.items().size(); ++row)
            if (model.items().at(row).name == name)
                return row;
        // Not shown in the pane, for example a hidden file while showsHidden is false.
        return -1;
    }
    void select(const QStringList& names)
    {
        // All names go into one selection that replaces the old one in a single step, so the view
        // sees the final choice and not a row at a time.
        QItemSelection chosen;
        for (const QString& name : names) {
            const QModelIndex index = model.index(rowOf(name));
            chosen.select(index, index);
        }
        selection.select(chosen, QItemSelectionModel::ClearAndSelect);
    }

    bool isShowingColumns() const override { return true; }
    QString currentFolderPath() const override { return path; }
    FileSystemProviderPtr columnProvider() const override { return provider; }
    QList<FileItem> paneItems() const override { return model.items(); }
    // The interface asks for a pointer that can be changed from a const method, while the model is
    // a plain member, hence the cast.
    QAbstractItemModel* paneItemModel() const override { return const_cast<FileColumnItemsModel*>(&model); }
    QItemSelectionModel* paneSelectionModel() const override
    {
        return const_cast<QItemSelectionModel*>(&selection);
    }
    bool showsHiddenFiles() const override { return showsHidden; }
    FileSortOrder columnSortOrder() const override { return FileSortOrder::standard(); }
    QHash<QString, qint64> columnMeasuredFolderSizes() const override { return {}; }
    bool hidesAncestorColumns() const override { return noAncestors; }
    // Levels above the test's root are dropped, so the real folders that lead to the temporary one
    // get no columns. With a root of /tmp/x, /tmp is left out and /tmp/x/top is kept.
    QStringList columnPathComponents(const QString& folder) const override
    {
        QStringList levels;
        for (const QString& level : ProviderPath::ancestorPaths(folder))
            if (ProviderPath::isSameOrDescendant(level, root))
                levels << level;
        return levels;
    }
    const QHash<QString, QList<FileItem>>& columnListings() const override { return listings; }
    void keepColumnListing(const QString& folder, const QList<FileItem>& items) override
    {
        listings.insert(folder, items);
    }
    // Hands the items back unchanged, so the order and the hidden file filter seen in ancestor and
    // preview columns do not come from this fake.
    QList<FileItem> preparedListing(const QList<FileItem>& items, const QString&) override { return items; }
    FileCellContent columnCellContent(const FileItem& item, bool) override
    {
        FileCellContent content;
        content.name = item.shownName();
        content.isOpenableFolder = item.isFolder();
        return content;
    }
    void visitColumnFolder(const QString& folder, const QSet<QString>& paths) override
    {
        QStringList sorted(paths.begin(), paths.end());
        log << "visit " + folder + " [" + sorted.join(',') + "]";
    }
    void openSelectedItems() override { log << "open selection"; }
    void openEnclosingFolder() override { log << "enclosing folder"; }
    void fileViewBecameFirstResponder() override { log << "became active"; }
    // Claims no key, which leaves the arrow keys to the column view's own handling.
    bool handleFileViewKey(QKeyEvent*) override { return false; }
    void setPathsToSelectAfterReload(const QSet<QString>& paths) override { selectAfterReload = paths; }
};

// Writes the strip as short text: a letter for the role (ancestor, current, or P for the rest), a
// colon, and the path with the root cut off. With a root of /tmp/x, the ancestor column of
// /tmp/x/top reads "A:/top" and that of the root itself "A:".
QStringList columnFolders(const PaneColumnView& view, const QString& root)
{
    QStringList folders;
    for (FileColumn* column : view.columnsView()->columns()) {
        const char* role = column->role() == FileColumn::Role::ancestor  ? "A"
                           : column->role() == FileColumn::Role::current ? "C"
                                                                         : "P";
        folders << QString(role) + ":" + column->folderPath().mid(root.size());
    }
    return folders;
}

QStringList names(const FileColumn* column)
{
    QStringList list;
    for (const FileItem& item : column->items())
        list << item.name;
    return list;
}

// Lets the column loads run until every shown column of a listed folder has its rows.
void waitForListings(PaneColumnView& view)
{
    QElapsedTimer timer;
    timer.start();
    auto loaded = [&view] {
        // No rows counts as not loaded yet, so each folder waited for needs at least one item that
        // is shown. The current column is passed over because its rows come straight from the
        // pane's model.
        for (FileColumn* column : view.columnsView()->columns())
            if (column->role() != FileColumn::Role::current && column->items().isEmpty())
                return false;
        return true;
    };
    // Ends after thirty seconds without failing by itself; the comparison that follows then
    // reports the missing rows. A strip with nothing to load returns at once.
    while (!loaded() && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

TEST(FileColumnCellViewTest, CellsShowTagDotsAndBadgesWithTheirTooltips)
{
    FileColumnItemsModel model;
    model.setItems({Testing::fileItem("/f/a", false), Testing::fileItem("/f/b", false),
                    Testing::fileItem("/f/c", true)});
    QHash<QString, FileCellContent> contents;
    contents["a"].tags = {FileTag{"Red", FileTagColor::red}};
    contents["a"].cloudStatus = FileCloudStatus::downloading;
    contents["b"].gitState = GitFileState::modified;
    contents["b"].cloudStatus = FileCloudStatus::notDownloaded;
    contents["c"].isOpenableFolder = true;
    QListView view;
    view.setModel(&model);
    // The delegate reads the contents by name at the moment it draws or answers a tooltip, and the
    // view owns it as its parent.
    view.setItemDelegate(new FileColumnCellView(
        [&](const QModelIndex& index) {
            const QString name = model.items().at(index.row()).name;
            FileCellContent content = contents.value(name);
            content.name = name;
            return content;
        },
        &view));
    // The same 229 pixels that a column's table gets in the strip, so the badges are placed as in
    // real use.
    view.resize(229, 100);
    view.show();
    QApplication::processEvents();
    // One picture serves all the searches below, so they agree on where things were drawn.
    const QImage shot = view.viewport()->grab().toImage();
    // Gives the smallest rectangle around the pixels in a row's cell that are near a colour, or an
    // empty one if there are none. Each channel may differ by up to 29, which lets smoothed edges
    // count: for the orange below, red 226 to 255, green 120 to 178 and blue 0 to 29.
    auto boxOf = [&](int row, const QColor& color) {
        QRect box;
        const QRect cell = view.visualRect(model.index(row, 0));
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor pixel = shot.pixelColor(x, y);
                if (std::abs(pixel.red() - color.red()) < 30 &&
                    std::abs(pixel.green() - color.green()) < 30 &&
                    std::abs(pixel.blue() - color.blue()) < 30)
                    box |= QRect(x, y, 1, 1);
            }
        return box;
    };
    auto toolTipAt = [&](const QPoint& point) {
        QHelpEvent help(QEvent::ToolTip, point, view.viewport()->mapToGlobal(point));
        QApplication::sendEvent(view.viewport(), &help);
        // QToolTip can still hold the text of an earlier question, so it is read only if this
        // event was accepted.
        return help.isAccepted() ? QToolTip::text() : QString();
    };
    const QColor accent = view.palette().color(QPalette::Active, QPalette::Highlight);
    const QColor orange(0xff, 0x95, 0x00);

    // Row a: tag dots, then the downloading badge in the accent colour; no Git badge.
    const QRect dots = boxOf(0, *FinderTagColors::tagColor(FileTagColor::red));
    const QRect downloading = boxOf(0, accent);
    ASSERT_FALSE(dots.isEmpty());
    ASSERT_FALSE(downloading.isEmpty());
    EXPECT_LT(dots.right(), downloading.left());
    EXPECT_TRUE(boxOf(0, orange).isEmpty());
    EXPECT_EQ(toolTipAt(downloading.center()), "Downloading");
    // Row b: the Git badge before the cloud badge, each with its own tooltip.
    const QRect modified = boxOf(1, orange);
    ASSERT_FALSE(modified.isEmpty());
    EXPECT_EQ(toolTipAt(modified.center()), "Modified");
    // The cloud badge is found by position instead of by colour: 4 pixels past the last orange
    // column of the Git badge, then half a badge further to reach its middle.
    const QPoint cloud(modified.right() + 4 + FileBadges::cloudBadgeSide / 2, modified.center().y());
    EXPECT_EQ(toolTipAt(cloud), "In the cloud only");
    // Row c: a folder has only its chevron, which names nothing.
    const QRect folder = view.visualRect(model.index(2, 0));
    // Ten pixels in from the right edge, where a folder's cell has its chevron.
    EXPECT_TRUE(toolTipAt(QPoint(folder.right() - 10, folder.center().y())).isEmpty());
}

TEST(FileColumnsViewTest, StripWidthFollowsTheColumnsAndNeverScrollsWhenTheyFit)
{
    FileColumnsView strip;
    strip.resize(1000, 400);
    strip.show();
    QList<FileColumn*> columns;
    for (int i = 0; i < 6; ++i)
        columns << new FileColumn(FileColumn::Role::ancestor, QString("/%1").arg(i),
                                  strip.columnsContainer());

    // A column takes 230 pixels, of which its table fills 229. Three need 690, less than the
    // strip's 1000, so the container is stretched to the full width and there is nothing to
    // scroll.
    strip.setColumns(columns.mid(0, 3));
    strip.scrollToLastColumn();
    QApplication::processEvents();
    EXPECT_EQ(strip.columnsContainer()->width(), 1000);
    EXPECT_EQ(strip.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(strip.columnsContainer()->columnCount(), 3);
    EXPECT_EQ(columns[1]->tableView()->geometry(), QRect(230, 0, 229, strip.viewport()->height()));

    // Six columns need 6 × 230 = 1380 pixels and the last table starts at 5 × 230 = 1150. It ends
    // at 1379, so a viewport 1000 wide scrolls to 379, one short of the furthest position.
    strip.setColumns(columns);
    strip.scrollToLastColumn();
    QApplication::processEvents();
    EXPECT_EQ(strip.columnsContainer()->width(), 1380);
    EXPECT_EQ(columns[5]->tableView()->geometry().left(), 1150);
    // Scrolled the least distance that shows the last column whole.
    EXPECT_EQ(strip.horizontalScrollBar()->value() + strip.viewport()->width(),
              columns[5]->tableView()->geometry().right() + 1);

    // Columns that leave the strip end with their lists.
    QPointer<FileColumn> gone = columns[4];
    strip.setColumns(columns.mid(0, 2));
    // Objects passed to deleteLater() wait for the event loop; sending these events by hand ends
    // them now, so the guarded pointer can be checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(strip.columnsContainer()->width(), 1000);
}

// Gives each test its own small tree on disk, a fake pane rooted at it, and the view under test
// inside a shown window. Nothing is listed until a test calls show() on the pane and then
// updateColumnView().
class ColumnViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.write("top/alpha/a1.txt");
        // The one hidden file: it shows whether a column follows the pane's showsHidden setting.
        folder.write("top/alpha/.secret");
        folder.write("top/alpha/sub/x.txt");
        folder.write("top/beta/b1.txt");
        folder.write("top/gamma.txt");
        folder.write("top/delta.txt");
        pane = std::make_unique<FakePane>(folder.path());
        window.resize(1200, 500);
        view = std::make_unique<PaneColumnView>(*pane, &window);
        view->columnsView()->resize(1200, 500);
        window.show();
        // A widget has the focus only while its window is active, and the click test checks
        // hasFocus().
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }

    QString at(const QString& relative) const { return folder.path() + relative; }

    // The order matters at the end of a test: members go in reverse, so the view goes first, while
    // the pane it refers to and its parent window still exist, and the window does not delete it a
    // second time.
    Testing::TemporaryFolder folder;
    QWidget window;
    std::unique_ptr<FakePane> pane;
    std::unique_ptr<PaneColumnView> view;
};

TEST_F(ColumnViewTest, AncestorColumnsRunFromTheRootWithTheWayDownSelected)
{
    pane->show(folder.path());
    view->updateColumnView();
    // At the root there is no way down to show, so the current column stands alone.
    EXPECT_EQ(columnFolders(*view, folder.path()), QStringList{"C:"});

    pane->show(at("/top/alpha"));
    view->updateColumnView();
    waitForListings(*view); // the pane listed the root before; /top comes from the provider
    EXPECT_EQ(columnFolders(*view, folder.path()), (QStringList{"A:", "A:/top", "C:/top/alpha"}));
    const QList<FileColumn*> columns = view->columnsView()->columns();
    // Folders come before files, each group by name, though the tree was written in another order.
    EXPECT_EQ(names(columns[1]), (QStringList{"alpha", "beta", "delta.txt", "gamma.txt"}));
    // An ancestor column selects the folder that leads to the current one: alpha is row 0 of /top.
    EXPECT_EQ(columns[1]->selectedRows(), QList<int>{0});
    EXPECT_EQ(columns[0]->selectedRows(), QList<int>{0}); // "top"

    pane->noAncestors = true; // search results
    view->updateColumnView();
    EXPECT_EQ(columnFolders(*view, folder.path()), QStringList{"C:/top/alpha"});
}

TEST_F(ColumnViewTest, OneSelectedFolderGetsAPreviewColumnOthersDoNot)
{
    pane->show(at("/top"));
    view->updateColumnView();
    // The selection change alone has to bring up the preview column; updateColumnView() is not
    // called again.
    pane->select({"alpha"});
    waitForListings(*view);
    EXPECT_EQ(columnFolders(*view, folder.path()), (QStringList{"A:", "C:/top", "P:/top/alpha"}));
    EXPECT_EQ(names(view->columnsView()->columns().last()), (QStringList{"sub", "a1.txt"}));

    // Kept to compare the objects themselves: a new selection must not replace the ancestor
    // columns, which would lose their rows and scroll position.
    const QList<FileColumn*> before = view->columnsView()->columns();
    pane->select({"gamma.txt"});
    EXPECT_EQ(columnFolders(*view, folder.path()), (QStringList{"A:", "C:/top"}));
    EXPECT_EQ(view->columnsView()->columns().first(), before.first()); // ancestors kept as they are

    pane->select({"alpha", "beta"});
    EXPECT_EQ(columnFolders(*view, folder.path()), (QStringList{"A:", "C:/top"}));

    // The previous step left no preview, so choosing alpha again builds one under the new setting.
    // show() is not called, so the pane's own rows are not filtered anew.
    pane->showsHidden = true;
    pane->select({"alpha"});
    waitForListings(*view);
    EXPECT_EQ(names(view->columnsView()->columns().last()), (QStringList{"sub", ".secret", "a1.txt"}));
}

TEST_F(ColumnViewTest, ArrowKeysMoveIntoTheSelectedFolderAndOut)
{
    pane->show(at("/top"));
    view->updateColumnView();
    FileColumnTableView* table = view->currentColumn()->tableView();
    table->setFocus();

    struct Case {
        const char* name;
        QStringList selection;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QStringList log;
        // No value where the key must not lead into a folder; an empty set where it does but the
        // folder's rows are not known yet.
        std::optional<QSet<QString>> selectAfter;
        bool listingArrives = true; // the preview column's listing is in before the key
    };
    // In alpha the folder sub sorts before a1.txt, so moving right into it asks for sub, its first
    // row. For beta no rows have arrived, so the folder is still opened, with nothing to select.
    const QList<Case> cases = {
        {"cached folder",
         {"alpha"},
         Qt::Key_Right,
         Qt::NoModifier,
         {"open selection"},
         QSet<QString>{at("/top/alpha/sub")}},
        {"uncached folder",
         {"beta"},
         Qt::Key_Right,
         Qt::NoModifier,
         {"open selection"},
         QSet<QString>{},
         false},
        {"a file", {"gamma.txt"}, Qt::Key_Right, Qt::NoModifier, {}, std::nullopt},
        {"two items", {"alpha", "beta"}, Qt::Key_Right, Qt::NoModifier, {}, std::nullopt},
        {"shift right", {"alpha"}, Qt::Key_Right, Qt::ShiftModifier, {}, std::nullopt},
        {"left", {"gamma.txt"}, Qt::Key_Left, Qt::NoModifier, {"enclosing folder"}, std::nullopt},
    };
    for (const Case& c : cases) {
        // The preview column of alpha fills the cache for the first case.
        pane->select(c.selection);
        // Without the wait no events are handled between the selection and the key, so beta's rows
        // have no chance to arrive.
        if (c.listingArrives)
            waitForListings(*view);
        // Cleared after the selection is made, so the log holds only what the key itself caused.
        pane->log.clear();
        pane->selectAfterReload.reset();
        QTest::keyClick(table, c.key, c.modifiers);
        EXPECT_EQ(pane->log, c.log) << c.name;
        EXPECT_EQ(pane->selectAfterReload, c.selectAfter) << c.name;
    }
}

TEST_F(ColumnViewTest, ClicksInOtherColumnsGoToTheirFolderWithoutTakingTheFocus)
{
    pane->show(at("/top/alpha"));
    view->updateColumnView();
    waitForListings(*view);
    const QList<FileColumn*> columns = view->columnsView()->columns();
    FileColumnTableView* ancestor = columns[1]->tableView(); // /top
    // Row 1 of alpha, beta, delta.txt, gamma.txt.
    const QRect betaRow = ancestor->visualRect(ancestor->model()->index(1, 0));

    // The click asks for the column's own folder with the clicked item selected. The fake only
    // logs the visit, so the columns are not rebuilt and the same table can be clicked again
    // below.
    QTest::mouseClick(ancestor->viewport(), Qt::LeftButton, {}, betaRow.center());
    EXPECT_FALSE(ancestor->hasFocus());
    // The four rows end well above y 400, so this lands on empty space and asks for the folder
    // with nothing selected.
    QTest::mouseClick(ancestor->viewport(), Qt::LeftButton, {}, QPoint(20, 400)); // below the rows
    EXPECT_EQ(pane->log, (QStringList{"visit " + at("/top") + " [" + at("/top/beta") + "]",
                                      "visit " + at("/top") + " []"}));

    pane->log.clear();
    FileColumnTableView* current = view->currentColumn()->tableView();
    const QRect first = current->visualRect(current->model()->index(0, 0));
    QTest::mouseClick(current->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_TRUE(current->hasFocus());
    // In the current column a click takes the focus and selects a row, but there is no visit,
    // since the pane is already in that folder.
    EXPECT_EQ(pane->log, QStringList{"became active"});
    EXPECT_EQ(pane->selection.selectedRows().size(), 1);

    pane->log.clear();
    QTest::mouseDClick(current->viewport(), Qt::LeftButton, {}, first.center());
    // Looks for the one entry that matters, since the presses of a double click may log others
    // around it.
    EXPECT_TRUE(pane->log.contains("open selection"));
}
