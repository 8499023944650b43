/*
 * Puts list panes into a shown window over a provider that returns a listing when the test hands
 * one over, then checks what a user would meet: cell text, header state, painted pixels, tooltips,
 * status text and the way keys are routed. The fixture creates a pane, waits until its request for
 * the path is pending, supplies the items and waits for loading to end, so a test body starts from
 * a settled pane. A later navigation needs the same answer before its rows can be checked. The
 * window and the list of panes belong to the fixture, while the defaults, the command router and
 * the folder options store are shared by the whole process and outlive a test.
 */
#include "PaneViewController.h"

#include "CommandRouter.h"
#include "Defaults.h"
#include "DeferredProvider.h"
#include "FileCollectionView.h"
#include "FileListDelegate.h"
#include "FileListModel.h"
#include "FileSystemProviderError.h"
#include "FileTableView.h"
#include "FolderViewOptionsStore.h"
#include "LocalFileSystemProvider.h"
#include "LocalPath.h"
#include "PaneCommands.h"
#include "PaneController.h"
#include "PaneProgressView.h"
#include "PaneTerminalSplitView.h"
#include "PathControl.h"
#include "StatusLabel.h"
#include "TemporaryFolder.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QUuid>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;
namespace C = Pallesk::PaneCommands;

namespace {

// A responder that records the commands it is offered.
class RecordingResponder : public Responder {
public:
    explicit RecordingResponder(QStringList ids) : m_ids(std::move(ids)) {}
    // Accepts just the ids given at construction, so a test decides which commands could end up
    // here.
    bool respondsToCommand(const QString& id) const override { return m_ids.contains(id); }
    void performCommand(const Command& command) override { performed.append(command.id); }
    // Ids in order of arrival, repeats included, so comparing the whole list also checks the order
    // and the number of commands.
    QStringList performed;

private:
    QStringList m_ids;
};

// Panes in a shown window over providers whose listings the test answers; each test has providers of its
// own (stored folder options are per provider).
class PaneViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A stored value would change which rows a pane shows; the status line test counts on a
        // dot file being left out.
        Defaults::standard().remove(QStringLiteral("ShowsHiddenFiles"));
        // Wide enough for the four columns shown by default, 260 + 80 + 150 + 120 = 610 pixels, so
        // that header clicks land inside the viewport of a single pane.
        window.resize(1200, 500);
        layout = new QHBoxLayout(&window);
    }

    void TearDown() override
    {
        // Every pane is torn down before the first one is deleted.
        for (auto* pane : panes)
            pane->tearDown();
        qDeleteAll(panes);
        // The responder a test registers is a local of its body and the router is shared, so the
        // pointer has to be dropped before another test sends a command.
        CommandRouter::shared().setApplicationResponder(nullptr);
    }

    std::shared_ptr<DeferredProvider> makeProvider()
    {
        // A fresh id keeps stored options apart: several tests open /f, and with a fixed id the
        // size order saved by one of them would be found by the next.
        return std::make_shared<DeferredProvider>(QUuid::createUuid().toString(QUuid::WithoutBraces));
    }

    // The pane joins the list before the wait, so TearDown releases it even when the wait fails.
    // An ASSERT inside answer ends answer alone, so the pane is still returned then, with the
    // failure recorded.
    PaneViewController* addPane(const std::shared_ptr<DeferredProvider>& source, const QString& path,
                                const QList<FileItem>& items)
    {
        auto* pane = new PaneViewController(source, path, FileViewMode::list);
        panes.append(pane);
        layout->addWidget(pane->tabContentView());
        window.show();
        answer(*source, *pane, path, items);
        return pane;
    }

    // Requests arrive asynchronously, hence two waits: one until the provider has been asked for
    // exactly this path, one until the controller has taken the result in. Navigation to a wrong
    // path therefore shows up as a timeout in the first wait. The 30 seconds are an upper limit,
    // since qWaitFor returns as soon as its condition holds.
    static void answer(DeferredProvider& source, PaneViewController& pane, const QString& path,
                       const QList<FileItem>& items)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return source.pendingListings().contains(path); }, 30000));
        source.completeListing(path, items);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.controller().isLoading(); }, 30000));
    }

    // Keeps the order of the rows, so a comparison with a list checks the sorting as well as the
    // content.
    static QStringList rowPaths(const PaneViewController& pane)
    {
        QStringList paths;
        for (const auto& item : pane.items())
            paths.append(item.path);
        return paths;
    }

    // Clicks the middle of a section, found through the header's own geometry so that hidden,
    // moved or scrolled columns don't matter. With the standard widths Size starts at 260, because
    // the hidden Where column takes no room, and is 80 wide, so the click lands at x = 300.
    static void clickHeader(FileTableView* table, ListColumn column)
    {
        auto* header = table->horizontalHeader();
        const int section = ListColumns::index(column);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                                 header->height() / 2));
    }

    // Outlives the panes, which TearDown deletes before the fixture's members are destroyed.
    QWidget window;
    QHBoxLayout* layout = nullptr;
    // Owns its panes: a test that builds one without addPane must append it here to have it torn
    // down and deleted.
    QList<PaneViewController*> panes;
};

// The given order b, a, z, c differs from both sorted ones, so a missing sort can't pass. By name
// the rows are z, a, b, c and by ascending size z, b, c, a, with the folder first in both.
QList<FileItem> sizedFiles(const QString& folder)
{
    return {fileItem(folder + "/b", 10), fileItem(folder + "/a", 3000), folderItem(folder + "/z"),
            fileItem(folder + "/c", 200)};
}

} // namespace

TEST_F(PaneViewTest, TheListHasSixColumns)
{
    auto source = makeProvider();
    auto* pane = addPane(source, "/f", sizedFiles("/f"));
    auto* table = pane->tableView();
    auto* header = table->horizontalHeader();
    // An ASSERT, because the loop below indexes the three lists by section.
    ASSERT_EQ(table->model()->columnCount(), 6);
    const QStringList titles{"Name", "Where", "Size", "Date Modified", "Kind", ""};
    const QList<int> widths{260, 180, 80, 150, 120, 80};
    const QList<bool> hidden{false, true, false, false, false, true};
    for (int section = 0; section < 6; ++section) {
        EXPECT_EQ(table->model()->headerData(section, Qt::Horizontal).toString(), titles.at(section));
        EXPECT_EQ(table->isColumnHidden(section), hidden.at(section)) << section;
        // Qt reports a size of 0 for a hidden section, so a width can be compared for visible ones
        // only.
        if (!hidden.at(section)) {
            EXPECT_EQ(header->sectionSize(section), widths.at(section)) << section;
        }
    }
    EXPECT_EQ(header->minimumSectionSize(), 60);
    EXPECT_TRUE(header->sectionsMovable());
    // The alignment may carry a vertical flag too, so it is masked down to the horizontal part
    // under test.
    EXPECT_EQ(table->model()->headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
                  Qt::AlignRight,
              Qt::AlignRight);
    EXPECT_EQ(table->verticalHeader()->defaultSectionSize(), 22);

    // Cells: sizes, folders and missing values.
    const auto text = [&](int row, ListColumn column) {
        return table->model()->index(row, ListColumns::index(column)).data().toString();
    };
    // The rows are z, a, b, c by now: row 0 is the folder, row 1 is the file of 3000 bytes and row
    // 2 the one of 10. No date was passed to fileItem, which is why Date Modified reads as
    // missing.
    EXPECT_EQ(text(0, ListColumn::name), QStringLiteral("z"));
    EXPECT_EQ(text(0, ListColumn::size), QStringLiteral("--"));
    EXPECT_EQ(text(1, ListColumn::size), QStringLiteral("3 KB"));
    EXPECT_EQ(text(1, ListColumn::modified), QStringLiteral("--"));
    EXPECT_EQ(text(2, ListColumn::kind), QStringLiteral("Document"));

    // A provider with a status column shows it with its title.
    auto withStatus = makeProvider();
    withStatus->statusColumnTitle = QStringLiteral("State");
    auto* second = addPane(withStatus, "/s", {});
    // Section 5 is the one expected above to be hidden with an empty title; giving the provider a
    // title is all that differs here.
    EXPECT_FALSE(second->tableView()->isColumnHidden(ListColumns::index(ListColumn::status)));
    EXPECT_EQ(second->tableView()->model()->headerData(5, Qt::Horizontal).toString(),
              QStringLiteral("State"));
}

TEST_F(PaneViewTest, HeaderClicksSortAndEachFolderKeepsItsOrder)
{
    auto source = makeProvider();
    auto* pane = addPane(source, "/f", sizedFiles("/f"));
    auto* table = pane->tableView();
    auto* header = table->horizontalHeader();
    // Selected before sorting to show that the selection follows the file and not the row: /f/c
    // moves from row 3 to row 2 with the first click.
    pane->selectItem("/f/c");

    // The first click on a new column sorts upwards, so sizes run 10, 200, 3000; the second click
    // on the same column reverses them. The folder /f/z stays on top both ways.
    clickHeader(table, ListColumn::size);
    EXPECT_EQ(rowPaths(*pane), (QStringList{"/f/z", "/f/b", "/f/c", "/f/a"}));
    EXPECT_EQ(header->sortIndicatorSection(), ListColumns::index(ListColumn::size));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(pane->selectedPaths(), QSet<QString>{"/f/c"});

    clickHeader(table, ListColumn::size);
    EXPECT_EQ(rowPaths(*pane), (QStringList{"/f/z", "/f/a", "/f/c", "/f/b"}));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // The stored order is looked up by path and provider id. The second member is the ascending
    // flag, false after the second click.
    EXPECT_EQ(FolderViewOptionsStore::shared().sortOrder("/f", source->id()),
              (FileSortOrder{FileSortField::size, false}));

    // The kind header does not sort.
    clickHeader(table, ListColumn::kind);
    EXPECT_EQ(rowPaths(*pane), (QStringList{"/f/z", "/f/a", "/f/c", "/f/b"}));
    EXPECT_EQ(header->sortIndicatorSection(), ListColumns::index(ListColumn::size));

    // Another folder starts in the standard order; coming back restores size, largest first.
    pane->navigate("/g", NavigationIntent::visit());
    // The rows can't be checked right after navigate, which leaves the new listing pending until
    // it is answered.
    answer(*source, *pane, "/g", sizedFiles("/g"));
    EXPECT_EQ(rowPaths(*pane), (QStringList{"/g/z", "/g/a", "/g/b", "/g/c"}));
    EXPECT_EQ(header->sortIndicatorSection(), ListColumns::index(ListColumn::name));
    pane->navigate("/f", NavigationIntent::back());
    // The items are handed over in their unsorted order again, so the sequence expected below can
    // come only from the order kept for /f.
    answer(*source, *pane, "/f", sizedFiles("/f"));
    EXPECT_EQ(rowPaths(*pane), (QStringList{"/f/z", "/f/a", "/f/c", "/f/b"}));
    EXPECT_EQ(header->sortIndicatorSection(), ListColumns::index(ListColumn::size));
}

TEST_F(PaneViewTest, KeysFollowTheFileViewTable)
{
    // Quick Look is among the accepted ids on purpose: were Space passed on beyond the pane, it
    // would be recorded here and the comparison below would fail.
    RecordingResponder application({C::toggleQuickLook, C::selectNextTab, C::selectPreviousTab});
    CommandRouter::shared().setApplicationResponder(&application);
    auto source = makeProvider();
    auto* pane = addPane(source, "/k", {folderItem("/k/inner"), fileItem("/k/x"), fileItem("/k/y")});
    // A second widget that takes focus, so that Tab has somewhere to go at the end of the test.
    auto* other = new QLineEdit(&window);
    layout->addWidget(other);
    auto* table = pane->tableView();
    table->setFocus();
    // Keys are sent once focus has really arrived, which can take a while after the window is
    // shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->hasFocus(); }, 30000));

    QTest::keyClick(table, Qt::Key_Space);
    // On macOS Qt reports the Control key as MetaModifier and Command as ControlModifier. Shift
    // with Tab arrives as Key_Backtab, not as Key_Tab, so the next line sends that key.
    QTest::keyClick(table, Qt::Key_Tab, Qt::MetaModifier);
    QTest::keyClick(table, Qt::Key_Backtab, Qt::MetaModifier | Qt::ShiftModifier);
    QTest::keyClick(table, Qt::Key_Space, Qt::ControlModifier);
    // Space reaches the pane, which shows the preview itself; the tab keys go on to the window.
    EXPECT_EQ(application.performed, (QStringList{C::selectNextTab, C::selectPreviousTab}));

    // Arrows keep their meaning; Return opens the selected folder.
    pane->selectItem("/k/x");
    // The folder sorts first, so /k/x is row 1 and Down leads to /k/y in row 2.
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(pane->selectedPaths(), QSet<QString>{"/k/y"});
    pane->selectItem("/k/inner");
    QTest::keyClick(table, Qt::Key_Return);
    // Doubles as the check that Return started a navigation: without a pending request for
    // /k/inner the wait inside would time out.
    answer(*source, *pane, "/k/inner", {});
    EXPECT_EQ(pane->history().currentPath, QStringLiteral("/k/inner"));

    // Escape clears the filter.
    pane->setFilterQuery(QStringLiteral("zzz"));
    pane->updateFilter();
    QTest::keyClick(table, Qt::Key_Escape);
    EXPECT_TRUE(pane->filterQuery().isEmpty());

    // Tab leaves the table along the window's focus chain.
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Tab);
    EXPECT_FALSE(table->hasFocus());
}

TEST_F(PaneViewTest, StatusLineCountsSelectionAndMatches)
{
    auto source = makeProvider();
    QList<FileItem> items;
    // None of these 116 names contains the query used below. With the four visible plans they make
    // 120 items; the dot file is the 121st and is not counted.
    for (int index = 0; index < 116; ++index)
        items.append(fileItem(QStringLiteral("/m/file%1").arg(index)));
    items += {fileItem("/m/plan a"), fileItem("/m/Plan b"), fileItem("/m/PLAN c"), fileItem("/m/my plan"),
              fileItem("/m/.hidden plan")};
    auto* pane = addPane(source, "/m", items);
    auto* label = qobject_cast<StatusLabel*>(pane->statusLabel());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->fullText(), QStringLiteral("120 items"));

    // The query travels in the command's last member. Matching ignores case and position in the
    // name: plan a, Plan b, PLAN c and my plan make four, and the hidden plan stays out.
    pane->performCommand(Command{C::filterFromToolbar, {}, 0, std::nullopt, "plan"});
    // Rows are counted in the filtered list, so 0 and 3 are the first and the last of the four
    // matches.
    pane->controller().selectRows({0, 3});
    EXPECT_EQ(label->fullText(), QStringLiteral("2 selected, 4 of 120 items match"));
    EXPECT_FALSE(label->isShowingError());
}

TEST_F(PaneViewTest, TagDotsAreDrawnAtTheRightOfTheName)
{
    auto source = makeProvider();
    FileItem tagged = fileItem("/t/tagged");
    tagged.tags = {FileTag{"Red", FileTagColor::red}};
    auto* pane = addPane(source, "/t", {tagged, fileItem("/t/plain")});
    auto* table = pane->tableView();
    // Clears the selection, whose highlight would otherwise colour the pixels that are counted.
    pane->controller().selectRows({});
    const QImage shot = table->viewport()->grab().toImage();
    const auto& model = pane->controller().model();
    // rowOfPath returns an optional; it may be dereferenced here because both paths were in the
    // listing.
    const QRect taggedRow = table->visualRect(model.index(*model.rowOfPath("/t/tagged"), 0));
    const QRect plainRow = table->visualRect(model.index(*model.rowOfPath("/t/plain"), 0));
    // Counts clearly red samples in the last 21 columns of a cell. Cell rectangles are in logical
    // pixels and the image in device pixels, so coordinates are multiplied by the ratio: at a
    // ratio of 2, x = 100 is read at 200. One sample is taken per logical pixel, so the count
    // doesn't grow with the screen's scale.
    auto redPixels = [&](const QRect& cell) {
        int count = 0;
        for (int x = cell.right() - 20; x <= cell.right(); ++x) {
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                const QColor pixel =
                    shot.pixelColor(x * shot.devicePixelRatio(), y * shot.devicePixelRatio());
                count += pixel.red() > 200 && pixel.green() < 100 && pixel.blue() < 100;
            }
        }
        return count;
    };
    // Asks for a visible dot without fixing its exact shape, while the untagged row must not have
    // a single red sample.
    EXPECT_GT(redPixels(taggedRow), 10);
    EXPECT_EQ(redPixels(plainRow), 0);
}

TEST_F(PaneViewTest, BadgesShowCloudStatesWithTooltipsAndGitStatesOnlyWhenGiven)
{
    auto source = makeProvider();
    FileItem cloud = fileItem("/c/cloud");
    cloud.cloudStatus = FileCloudStatus::notDownloaded;
    FileItem loading = fileItem("/c/loading");
    loading.cloudStatus = FileCloudStatus::downloading;
    FileItem local = fileItem("/c/local");
    local.cloudStatus = FileCloudStatus::downloaded;
    auto* pane = addPane(source, "/c", {cloud, loading, local});
    auto* table = pane->tableView();
    pane->controller().selectRows({});
    const auto& model = pane->controller().model();
    // The colour the downloading badge is expected to have; it is taken from the palette because
    // the accent depends on the system.
    const QColor accent = table->palette().color(QPalette::Active, QPalette::Highlight);
    const QColor orange(0xff, 0x95, 0x00);
    auto cellOf = [&](const QString& path) {
        return table->visualRect(model.index(*model.rowOfPath(path), ListColumns::index(ListColumn::name)));
    };
    // Counts samples close to a colour in the last 41 columns of a cell, leaving room for smoothed
    // edges. For the orange used here, 255, 149, 0, a sample counts with red from 226, green from
    // 120 to 178 and blue up to 29.
    auto pixelsNear = [&](const QImage& shot, const QRect& cell, const QColor& color) {
        int count = 0;
        for (int x = cell.right() - 40; x <= cell.right(); ++x)
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                const QColor pixel =
                    shot.pixelColor(x * shot.devicePixelRatio(), y * shot.devicePixelRatio());
                count += std::abs(pixel.red() - color.red()) < 30 &&
                         std::abs(pixel.green() - color.green()) < 30 &&
                         std::abs(pixel.blue() - color.blue()) < 30;
            }
        return count;
    };
    // Sends the help event directly, so no hovering or delay is involved. The text is read only if
    // the event was accepted, because QToolTip::text() is global and may still hold the words of
    // an earlier tooltip.
    auto toolTipAt = [&](const QPoint& point) {
        QHelpEvent help(QEvent::ToolTip, point, table->viewport()->mapToGlobal(point));
        QApplication::sendEvent(table->viewport(), &help);
        return help.isAccepted() ? QToolTip::text() : QString();
    };

    // The pane holds no Git status, so nothing carries a Git badge.
    QImage shot = table->viewport()->grab().toImage();
    EXPECT_GT(pixelsNear(shot, cellOf("/c/loading"), accent), 2);
    EXPECT_EQ(pixelsNear(shot, cellOf("/c/local"), accent), 0);
    for (const char* path : {"/c/cloud", "/c/loading", "/c/local"})
        EXPECT_EQ(pixelsNear(shot, cellOf(path), orange), 0) << path;
    // The badge's place comes from the delegate's own layout for the same cell, so the tooltip is
    // asked for where the badge is drawn and no offsets are repeated here.
    const auto cloudBadge = FileListDelegate::nameLayout(cellOf("/c/cloud"), cloud).cloudBadge;
    ASSERT_TRUE(cloudBadge.has_value());
    EXPECT_EQ(toolTipAt(cloudBadge->center()), "In the cloud only");
    // A file that is already downloaded gets no badge, which is also why its spoken name below has
    // no addition.
    EXPECT_FALSE(FileListDelegate::nameLayout(cellOf("/c/local"), local).cloudBadge.has_value());

    // Screen readers hear the name with the cloud state's words, in the list and in the icon view.
    auto spoken = [&](const QString& path) {
        return model
            .data(model.index(*model.rowOfPath(path), ListColumns::index(ListColumn::name)),
                  Qt::AccessibleTextRole)
            .toString();
    };
    EXPECT_EQ(spoken("/c/cloud"), "cloud, In the cloud only");
    EXPECT_EQ(spoken("/c/loading"), "loading, Downloading");
    EXPECT_EQ(spoken("/c/local"), "local");
    pane->setViewMode(FileViewMode::icons);
    auto* grid = pane->view()->findChild<FileCollectionView*>();
    ASSERT_NE(grid, nullptr);
    QAccessibleInterface* gridAccess = QAccessible::queryAccessibleInterface(grid);
    ASSERT_NE(gridAccess, nullptr);
    QStringList names;
    for (int child = 0; child < gridAccess->childCount(); ++child)
        names << gridAccess->child(child)->text(QAccessible::Name);
    // Looks for the name anywhere among the children, so the test doesn't depend on their order in
    // the grid.
    EXPECT_TRUE(names.contains("cloud, In the cloud only")) << names.join(" | ").toStdString();
    // Back to the list, because the rest of the test grabs and points at the table.
    pane->setViewMode(FileViewMode::list);

    // A state given to the list (as the Git status will) shows its badge and label.
    auto* delegate = static_cast<FileListDelegate*>(table->itemDelegate());
    // Replaces the delegate's source of Git states. Only the file named local gets one, so the
    // cloud row serves as the counter-check.
    delegate->gitState = [](const FileItem& item) {
        return item.name == "local" ? std::optional(GitFileState::modified) : std::nullopt;
    };
    table->viewport()->repaint();
    // The earlier image shows the table without Git states, so a new one is needed before counting
    // orange pixels.
    shot = table->viewport()->grab().toImage();
    EXPECT_GT(pixelsNear(shot, cellOf("/c/local"), orange), 10);
    EXPECT_EQ(pixelsNear(shot, cellOf("/c/cloud"), orange), 0);
    // nameLayout is static and doesn't see the function set above, so the state has to be passed
    // in again to get the place of the badge.
    const auto gitBadge =
        FileListDelegate::nameLayout(cellOf("/c/local"), local, GitFileState::modified).gitBadge;
    ASSERT_TRUE(gitBadge.has_value());
    EXPECT_EQ(toolTipAt(gitBadge->center()), "Modified");
}

TEST_F(PaneViewTest, AClickBelowTheRowsActivatesThePane)
{
    auto firstProvider = makeProvider();
    auto secondProvider = makeProvider();
    auto* first = addPane(firstProvider, "/one", {fileItem("/one/a")});
    auto* second = addPane(secondProvider, "/two", {fileItem("/two/a")});
    int activations = 0;
    second->onBecameActive = [&] { ++activations; };
    // Focus starts in the first pane, so that the click has to move it to the second.
    first->tableView()->setFocus();
    auto* viewport = second->tableView()->viewport();
    // Ten pixels above the lower edge is empty ground, as the one row of 22 pixels lies at the
    // top.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(20, viewport->height() - 10));
    // Exactly one call: the click and the focus change it causes must not both report an
    // activation.
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(second->tableView()->hasFocus());
    EXPECT_TRUE(second->selectedPaths().isEmpty());
}

TEST_F(PaneViewTest, OverlayShowsSlowLoadsAndTheErrorGoesToTheStatusWithoutAWindow)
{
    auto source = makeProvider();
    auto* pane = addPane(source, "/o", {fileItem("/o/a")});
    // The listing stays unanswered on purpose; that is what makes this load slow enough for the
    // overlay to appear.
    pane->navigate("/o/slow", NavigationIntent::visit());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->progressView()->isVisible(); }, 30000));
    EXPECT_EQ(pane->progressView()->messageLabel()->text(), QStringLiteral("Loading “slow”…"));
    EXPECT_EQ(qobject_cast<StatusLabel*>(pane->statusLabel())->fullText(), QStringLiteral("Loading “slow”…"));
    answer(*source, *pane, "/o/slow", {});
    EXPECT_FALSE(pane->progressView()->isVisible());
    EXPECT_EQ(qobject_cast<StatusLabel*>(pane->statusLabel())->fullText(), QStringLiteral("0 items"));

    // The pane's own view, not in a window: the error shows in red in the status line.
    auto lonelyProvider = makeProvider();
    // Built without addPane, which would place the view in the shown window. Asking for view() is
    // enough for the listing to be requested, as the wait below relies on.
    auto* lonely = new PaneViewController(lonelyProvider, "/gone", FileViewMode::list);
    panes.append(lonely);
    (void)lonely->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lonelyProvider->pendingListings().contains("/gone"); }, 30000));
    lonelyProvider->failListing("/gone", std::make_exception_ptr(FileSystemProviderError::notFound("/gone")));
    auto* status = qobject_cast<StatusLabel*>(lonely->statusLabel());
    ASSERT_TRUE(QTest::qWaitFor([&] { return status->isShowingError(); }, 30000));
    EXPECT_EQ(status->fullText(), FileSystemProviderError::notFound("/gone").description());
}

TEST_F(PaneViewTest, ConnectingOverlayNamesTheServerUntilItFails)
{
    auto source = makeProvider();
    auto* pane = addPane(source, "/c", {});
    int appearanceChanges = 0;
    pane->onTabAppearanceChange = [&] { ++appearanceChanges; };
    bool cancelled = false;
    // The first round only proves that the cancel button runs the given callback; the test then
    // shows the overlay again for the failure.
    pane->showConnecting("Files Server", [&] { cancelled = true; });
    EXPECT_EQ(pane->connectingServerName(), QStringLiteral("Files Server"));
    EXPECT_EQ(pane->progressView()->messageLabel()->text(), QStringLiteral("Connecting to Files Server…"));
    EXPECT_EQ(qobject_cast<StatusLabel*>(pane->statusLabel())->fullText(),
              QStringLiteral("Connecting to Files Server…"));
    pane->progressView()->cancelButton()->click();
    EXPECT_TRUE(cancelled);

    pane->showConnecting("Files Server", {});
    // The failure replaces the connecting state: the server name is empty again, the title says
    // what failed and the detail line carries the error's own text.
    pane->showConnectionFailure("Files Server", std::make_exception_ptr(GenericError("The server refused.")),
                                {});
    EXPECT_FALSE(pane->connectingServerName());
    EXPECT_EQ(pane->progressView()->messageLabel()->text(),
              QStringLiteral("Couldn’t connect to Files Server"));
    EXPECT_EQ(pane->progressView()->detailLabel()->text(), QStringLiteral("The server refused."));
    // At least one change for each of the two showConnecting calls and the failure; further
    // notifications are allowed.
    EXPECT_GE(appearanceChanges, 3);

    // Dismissing the failure brings the usual status back.
    pane->progressView()->cancelButton()->click();
    EXPECT_EQ(qobject_cast<StatusLabel*>(pane->statusLabel())->fullText(), QStringLiteral("0 items"));
}

TEST_F(PaneViewTest, PathControlShowsTheFoldersAndGoesToTheClickedOne)
{
    auto source = makeProvider();
    source->name = QStringLiteral("Server");
    auto* pane = addPane(source, "/p/q/r", {});
    auto* control = pane->view()->findChild<PathControl*>();
    ASSERT_NE(control, nullptr);
    QStringList titles;
    for (const auto& item : control->items())
        titles.append(item.title);
    // The root appears under the provider's name, so button 1 is p and not the root.
    EXPECT_EQ(titles, (QStringList{"Server", "p", "q", "r"}));
    // A click on the path must not take the keyboard away from the file list.
    EXPECT_EQ(control->focusPolicy(), Qt::NoFocus);
    control->button(1)->click();
    answer(*source, *pane, "/p", {folderItem("/p/q")});
    EXPECT_EQ(pane->history().currentPath, QStringLiteral("/p"));
}

TEST_F(PaneViewTest, NamesThatAreNotUtf8ShowAReplacementCharacterAndKeepTheirBytes)
{
    TemporaryFolder disk;
    // 0xE9 followed by a dot is not valid UTF-8, so decoding has to replace it. The shell writes
    // the same byte as octal 351, since 3 * 64 + 5 * 8 + 1 = 233 = 0xE9.
    const QByteArray rawName("caf\xe9.txt");
    ASSERT_EQ(runShell(QStringLiteral("printf x > \"$(printf '%1/caf\\351.txt')\"").arg(disk.path())), 0);
    // A real folder on disk is needed here, so the pane is set up by hand and the test waits for
    // its one row. The file is created first, so that the first listing finds it.
    auto* pane = new PaneViewController(LocalFileSystemProvider::create(), disk.path(), FileViewMode::list);
    panes.append(pane);
    layout->addWidget(pane->tabContentView());
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->items().size() == 1; }, 30000));
    const QString shown = pane->tableView()->model()->index(0, 0).data().toString();
    EXPECT_EQ(shown, QStringLiteral("caf\uFFFD.txt"));
    // The shown name loses the byte, but the path must still convert back to it exactly, or the
    // file could not be reached under its real name.
    EXPECT_EQ(LocalPath::toBytes(pane->items().first().path),
              LocalPath::toBytes(disk.path()) + "/" + rawName);
}

TEST_F(PaneViewTest, LineFeedsAndBidirectionalControlsInNamesShowAsMarksOnOneLine)
{
    const auto source = makeProvider();
    // The leading letters a, b and c fix the rows as 0, 1 and 2. U+202E reverses the text after
    // it, so drawn as it is the third name would seem to end in txt.
    auto* pane = addPane(source, QStringLiteral("/f"),
                         {fileItem(QStringLiteral("/f/a line\nfeed")), fileItem(QStringLiteral("/f/b plain")),
                          fileItem(QStringLiteral("/f/c bidi-\u202Etxt.exe"))});
    auto* table = pane->tableView();
    const auto shown = [&](int row) { return table->model()->index(row, 0).data().toString(); };
    EXPECT_EQ(shown(0), QStringLiteral("a line\u240Afeed"));
    EXPECT_EQ(shown(2), QStringLiteral("c bidi-\u27E8U+202E\u27E9txt.exe"));
    // The name drawn needs no more height than any other row's.
    const QFontMetrics metrics(table->font());
    // Without Qt::TextSingleLine the metrics break text at a line feed, so a raw one would make
    // the first rectangle two lines high.
    EXPECT_EQ(metrics.boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignLeft, shown(0)).height(),
              metrics.boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignLeft, shown(1)).height());
    EXPECT_EQ(table->visualRect(table->model()->index(0, 0)).height(),
              table->visualRect(table->model()->index(1, 0)).height());
    // The item keeps its real name.
    EXPECT_EQ(pane->items().first().name, QStringLiteral("a line\nfeed"));
}

TEST_F(PaneViewTest, TypeSelectMatchesShownNamesWhateverTheSortColumn)
{
    auto source = makeProvider();
    FileItem renamed = fileItem("/y/zz-raw", 5);
    renamed.displayName = QStringLiteral("Beta shown");
    auto* pane = addPane(source, "/y", {fileItem("/y/alpha", 30), renamed, fileItem("/y/gamma", 1)});
    // By ascending size the rows are gamma with 1, the renamed file with 5 and alpha with 30, so
    // the wanted row is neither first nor current.
    pane->applySortOrder(FileSortOrder{FileSortField::size, true});
    auto* table = pane->tableView();
    table->setFocus();
    // The current cell is put in the Size column, because Qt's standard keyboard search compares
    // the text of the current column, and no size starts with be.
    table->setCurrentIndex(table->model()->index(0, ListColumns::index(ListColumn::size)));
    QTest::keyClicks(table, QStringLiteral("be"));
    // The raw name starts with zz, so only the shown name Beta shown can have matched.
    EXPECT_EQ(pane->selectedPaths(), QSet<QString>{"/y/zz-raw"});
}
