// Every way the pane turns a selection into many separate rows, or many separate rows into another
// selection, over a folder of 100,000 items whose every other file is selected on its own: the result, one
// change for the pane's readers with no empty selection in between, and the current row.
#include "PaneViewController.h"

#include "CommandRouter.h"
#include "DeferredProvider.h"
#include "FileListModel.h"
#include "FileTableView.h"
#include "PaneCommands.h"
#include "PaneController.h"
#include "PaneQuickSelect.h"
#include "PaneTerminalSplitView.h"
#include "QuickSelectPaletteView.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>

using namespace Pallesk;
using namespace Pallesk::Testing;
namespace C = Pallesk::PaneCommands;

namespace {

// Large enough that work done row by row, or one signal per row, would show. It also fits the six
// digits of the names.
constexpr int itemCount = 100000;
const QString folder = QStringLiteral("/many");

// "entry 000001.txt", "entry 000002.dat", ...: every other item a text file, every hundredth a folder.
QList<FileItem> manyItems()
{
    QList<FileItem> items;
    items.reserve(itemCount);
    for (int index = 1; index <= itemCount; ++index) {
        // The zeros in front make the order by name the same as the order by number.
        const QString name = QStringLiteral("entry %1").arg(index, 6, 10, QChar(u'0'));
        // Multiples of 100 are even, so a folder takes the place of a .dat file and never of a
        // text file. That gives 50,000 text files, 49,000 .dat files and 1,000 folders, and no two
        // text files are neighbours.
        if (index % 100 == 0)
            items.append(folderItem(folder + u'/' + name));
        else
            items.append(fileItem(folder + u'/' + name +
                                  (index % 2 ? QStringLiteral(".txt") : QStringLiteral(".dat"))));
    }
    return items;
}

// A shown pane over those items, and what its readers see of each change of its selection. Open to the
// table of cases below.
class PaneSelectionRunsTest : public ::testing::Test {
public:
    void SetUp() override
    {
        window.resize(1000, 600);
        auto* layout = new QHBoxLayout(&window);
        pane = new PaneViewController(source, folder, FileViewMode::list);
        layout->addWidget(pane->tabContentView());
        window.show();
        // The provider holds a listing back until completeListing, which therefore has to wait
        // until the pane has asked for the folder.
        ASSERT_TRUE(QTest::qWaitFor([&] { return source->pendingListings().contains(folder); }, 30000));
        source->completeListing(folder, items);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !controller().isLoading(); }, 20000));
        ASSERT_EQ(controller().items().size(), itemCount);
        pane->focusCurrentFileView();
        // Connected after the first listing is in, so loading adds nothing to the record. The
        // count is read inside the signal and so keeps what a reader finds at that moment, even a
        // passing empty selection.
        QObject::connect(&controller(), &PaneController::selectionChanged, &window,
                         [this] { seen.append(controller().selectedCount()); });
        QObject::connect(&controller().selectionModel(), &QItemSelectionModel::selectionChanged, &window,
                         [this] { modelChanges += 1; });
    }

    void TearDown() override
    {
        // The controller is made without a parent and only its view goes into the window, so the
        // fixture deletes it, after tearDown(). The router is shared and outlives the test, so its
        // responder is cleared as well.
        pane->tearDown();
        delete pane;
        CommandRouter::shared().setApplicationResponder(nullptr);
    }

    PaneController& controller() { return pane->controller(); }
    QuickSelectPaletteView* palette() { return pane->quickSelect().palette(); }

    QSet<QString> pathsWhere(const std::function<bool(const FileItem&)>& keeps) const
    {
        QSet<QString> paths;
        for (const auto& item : items) {
            if (keeps(item))
                paths.insert(item.path);
        }
        return paths;
    }
    // Rows are looked up in the controller's present order, so this also works after sorting. They
    // come out ascending, and paths that are not listed are passed over.
    void select(const QSet<QString>& paths)
    {
        QList<int> rows;
        for (int row = 0; row < int(controller().items().size()); ++row) {
            if (paths.contains(controller().items().at(row).path))
                rows.append(row);
        }
        controller().selectRows(rows);
    }
    void openQuickSelect(const QString& pattern)
    {
        pane->presentQuickSelect();
        ASSERT_NE(palette(), nullptr);
        // The pattern goes in as one insertion and so makes one preview. Typed key by key, "*.txt"
        // would first preview "*", which matches everything, and the counts of changes would be
        // off.
        palette()->field()->insert(pattern);
    }
    void perform(const QString& command)
    {
        ASSERT_TRUE(CommandRouter::shared().perform(Command{command}, pane->currentFileView()));
    }
    // -1 when nothing is selected.
    int firstSelectedRow() { return controller().selectedRows().value(0, -1); }

    std::shared_ptr<DeferredProvider> source =
        std::make_shared<DeferredProvider>(QUuid::createUuid().toString(QUuid::WithoutBraces));
    // Has to be declared before the three sets below: members are initialized in the order of
    // their declaration, and pathsWhere reads items.
    const QList<FileItem> items = manyItems();
    const QSet<QString> texts = pathsWhere([](const FileItem& item) { return item.name.endsWith(u".txt"); });
    const QSet<QString> all = pathsWhere([](const FileItem&) { return true; });
    const QSet<QString> folders = pathsWhere([](const FileItem& item) { return item.isDirectory; });
    QWidget window;
    PaneViewController* pane = nullptr;
    // The selected count at each signal of the controller, in order; modelChanges counts the
    // signals of the selection model beside it. Both are cleared before a case acts.
    QList<qsizetype> seen;
    int modelChanges = 0;
};

struct Case {
    const char* name;
    // A pointer to a member, so that the table can name one of the fixture's sets; the loop reads
    // it with this->*.
    const QSet<QString> PaneSelectionRunsTest::*opening;
    std::function<void(PaneSelectionRunsTest&)> act;
    std::function<QSet<QString>(const PaneSelectionRunsTest&)> expected;
    // The changes the steps of act make, each seen once.
    int changes = 1;
};

} // namespace

TEST_F(PaneSelectionRunsTest, ManySeparateRowsAreSelectedInOneChange)
{
    using T = PaneSelectionRunsTest;
    // The cases share one pane and run in this order. Only the selection is set anew between them,
    // so a filter or sort order set by one case is not undone for the next.
    const QList<Case> cases{
        {"the Quick Select preview from all", &T::all,
         [](T& t) { t.openQuickSelect(QStringLiteral("*.txt")); }, [](const T& t) { return t.texts; }},
        {"Select Matches", &T::all,
         [](T& t) {
             // The insertion already selects the 50,000 text files as a preview. Return keeps that
             // selection, so the whole case is still one change.
             t.openQuickSelect(QStringLiteral("*.txt"));
             QTest::keyClick(t.palette()->field(), Qt::Key_Return);
         },
         [](const T& t) { return t.texts; }},
        {"Add to Selection (previewing Select Matches first)", &T::folders,
         [](T& t) {
             // The insertion previews 50,000 text files in place of the 1,000 folders, then Down
             // previews both together, 51,000. Return adds no third change.
             t.openQuickSelect(QStringLiteral("*.txt"));
             QTest::keyClick(t.palette()->field(), Qt::Key_Down);
             QTest::keyClick(t.palette()->field(), Qt::Key_Return);
         },
         [](const T& t) { return t.texts + t.folders; }, 2},
        {"Escape restoring the selection at opening (after previewing all)", &T::texts,
         [](T& t) {
             // From 50,000 to all 100,000 for the preview, then back to 50,000 on Escape: two
             // changes.
             t.openQuickSelect(QStringLiteral("*"));
             QTest::keyClick(t.palette()->field(), Qt::Key_Escape);
         },
         [](const T& t) { return t.texts; }, 2},
        {"Invert Selection", &T::texts, [](T& t) { t.perform(C::invertSelection); },
         [](const T& t) { return t.all - t.texts; }},
        {"Deselect All", &T::texts, [](T& t) { t.perform(C::deselectAllItems); },
         [](const T&) { return QSet<QString>(); }},
        {"a filter", &T::texts,
         [](T& t) {
             // "entry" is in every name, so no row drops out and the selection has to survive
             // whole.
             t.pane->setFilterQuery(QStringLiteral("entry"));
             t.pane->updateFilter();
         },
         [](const T& t) { return t.texts; }},
        {"a refresh", &T::texts,
         [](T& t) {
             t.pane->navigate(folder, NavigationIntent::reload());
             ASSERT_TRUE(
                 QTest::qWaitFor([&] { return t.source->pendingListings().contains(folder); }, 30000));
             t.source->completeListing(folder, t.items);
             ASSERT_TRUE(QTest::qWaitFor([&] { return !t.controller().isLoading(); }, 20000));
         },
         [](const T& t) { return t.texts; }},
        {"a new sort order", &T::texts,
         [](T& t) {
             // The new order may be in place only after the call returns, so the case waits for a
             // signal beyond those already seen.
             const int before = int(t.seen.size());
             t.pane->applySortOrder(FileSortOrder{FileSortField::name, false});
             ASSERT_TRUE(QTest::qWaitFor([&] { return t.seen.size() > before; }, 20000));
         },
         [](const T& t) { return t.texts; }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const QSet<QString>& opening = this->*test.opening;
        select(opening);
        ASSERT_EQ(controller().selectedPaths(), opening);
        // select() above has made changes of its own, which must not count towards the case.
        seen.clear();
        modelChanges = 0;
        test.act(*this);
        // The first case leaves its palette open. Dismissing it comes before the checks, so it
        // must neither alter the preview nor add a change.
        if (palette())
            pane->dismissQuickSelect();
        const QSet<QString> expected = test.expected(*this);
        EXPECT_EQ(controller().selectedPaths(), expected);
        // Each step is one change for the views, the status line, the commands, Quick Look and the
        // inspector, and none of them saw the selection empty on the way.
        EXPECT_EQ(modelChanges, test.changes);
        // Fatal on a mismatch, since seen.last() below needs at least one entry.
        ASSERT_EQ(seen.size(), test.changes);
        for (const qsizetype count : std::as_const(seen))
            EXPECT_TRUE(count > 0 || expected.isEmpty());
        EXPECT_EQ(seen.last(), expected.size());
        // For 50,000 text files the status has to begin with "50000 ", digits without separators;
        // with nothing selected it must not speak of a selection.
        const QString status = controller().status().text;
        EXPECT_TRUE(expected.isEmpty() ? !status.contains(QStringLiteral("selected"))
                                       : status.startsWith(QString::number(expected.size()) + u' '))
            << status.toStdString();
        if (!expected.isEmpty()) {
            EXPECT_EQ(pane->tableView()->currentIndex().row(), firstSelectedRow()) << "the first is current";
        }
    }
}

// After a Quick Select the keys move and extend from the first selected row, as after a click on it.
TEST_F(PaneSelectionRunsTest, KeysGoOnFromTheFirstRowAQuickSelectSelected)
{
    // Everything is selected first, so the pattern has to narrow a selection that is one solid
    // block.
    select(all);
    openQuickSelect(QStringLiteral("*.txt"));
    QTest::keyClick(palette()->field(), Qt::Key_Return);
    ASSERT_EQ(controller().selectedCount(), texts.size());
    auto* table = pane->tableView();
    ASSERT_TRUE(table->hasFocus());
    const int first = firstSelectedRow();

    QTest::keyClick(table, Qt::Key_End, Qt::ShiftModifier);
    // Shift+End reaches from the first selected row to the last row, both included: 100,000 rows
    // if first is 0, 99,999 if it is 1. An extension from another row would give another count.
    EXPECT_EQ(controller().selectedCount(), itemCount - first);
    EXPECT_EQ(firstSelectedRow(), first);

    QTest::keyClick(table, Qt::Key_Home);
    QTest::keyClick(table, Qt::Key_Down);
    // Home goes to row 0 and Down to row 1; without Shift, just that row stays selected.
    EXPECT_EQ(controller().selectedRows(), QList<int>{1});
}
