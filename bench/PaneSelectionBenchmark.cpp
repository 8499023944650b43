// Selecting every item of a large folder in the real pane, as the application opens it (its window with the
// main menu and the toolbar, offscreen), against a bare table view over the same rows. Run by
// bench/pane-selection.sh, which names the folder and judges the figures.
//   pane_selection FOLDER
// Prints, in milliseconds, each the best of its runs:
//   select_all_ours / select_all_peer   Ctrl+A in the pane until it has painted and its toolbar and menus are
//                                       validated / selectAll of a bare table view until it has painted
//   validate                            every toolbar item and the File menu validated, all selected
//   quick_select                        "*" typed into Quick Select (the Select Matches preview), then Return
//   quick_select_from_all               all selected, "*.txt" (every other file) put into Quick Select (its
//                                       preview), then Return
//   restore_runs                        Escape from a Quick Select previewing all rows whose selection at
//                                       opening was the "*.txt" files, one run each
//   leave_selected                      Enclosing Folder with all selected, until the parent is listed
// and the process's peak resident size.

#include "AppDelegate.h"
#include "BrowserSplitViewController.h"
#include "CommandRouter.h"
#include "DualPaneViewController.h"
#include "FileListModel.h"
#include "LocalPath.h"
#include "MainWindowController.h"
#include "PaneCommands.h"
#include "PaneController.h"
#include "PaneQuickSelect.h"
#include "PaneTabsViewController.h"
#include "PaneViewController.h"
#include "PresentFeatures.h"
#include "ProcessMemory.h"
#include "QuickSelectPaletteView.h"
#include "SavedServerKinds.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>

#include <cstdio>
#include <functional>
#include <sys/resource.h>

using namespace Pallesk;

namespace {

// The rows of the pane's model, for the bare table: each item's name in the first of six columns.
class PlainRows : public QAbstractTableModel {
public:
    explicit PlainRows(QList<FileItem> items) : m_items(std::move(items)) {}
    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : int(m_items.size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 6; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return index.column() == 0 ? QVariant(m_items.at(index.row()).name) : QVariant(QStringLiteral("--"));
    }

private:
    QList<FileItem> m_items;
};

void settle()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

double bestOf(int runs, const std::function<void()>& prepare, const std::function<void()>& measured)
{
    double best = -1;
    for (int run = 0; run < runs; ++run) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        measured();
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        if (best < 0 || elapsed < best)
            best = elapsed;
    }
    return best;
}

QMenu* menuTitled(QMenuBar* bar, const QString& title)
{
    for (auto* action : bar->actions()) {
        if (action->menu() && action->text().remove(u'&') == title)
            return action->menu();
    }
    return nullptr;
}

// What opening a menu validates.
void validateMenu(QMenu* menu)
{
    if (menu)
        Q_EMIT menu->aboutToShow();
}

// The command sets a launch registers: the features' and the server kinds'.
void registerCommandSets()
{
    registerPresentFeatures();
    SavedServerKinds::registerCommands();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    ProcessMemory::keepLargeBlocksMapped();
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc < 2) {
        std::fprintf(stderr, "usage: pane_selection FOLDER\n");
        return 2;
    }
    const QString folder = LocalPath::fromBytes(QByteArray(argv[1]));
    registerCommandSets();

    AppDelegate delegate;
    delegate.quitApplication = [] {};
    delegate.finishLaunching();
    MainWindowController* window = delegate.windowControllers().first();
    window->resize(1200, 800);
    (void)QTest::qWaitForWindowExposed(window);
    PaneViewController& pane =
        *window->browserViewController()->dualPaneViewController()->leftTabs()->selectedPane();
    PaneController& controller = pane.controller();
    pane.navigate(folder, NavigationIntent::visit());
    if (!waitFor([&] { return !controller.isLoading() && controller.currentPath() == folder; })) {
        std::fprintf(stderr, "pane_selection: the folder was not listed\n");
        return 1;
    }
    const int rows = int(controller.items().size());
    pane.focusCurrentFileView();
    settle();
    QWidget* fileView = pane.currentFileView();
    QMenu* fileMenu = menuTitled(window->menuBar(), QStringLiteral("File"));
    const auto menus = window->menuBar()->actions();

    auto deselect = [&] {
        controller.selectRows({});
        fileView->setFocus();
        settle();
    };
    auto selectAll = [&] {
        controller.selectionModel().select(
            QItemSelection(controller.model().index(0, 0),
                           controller.model().index(rows - 1, controller.model().columnCount() - 1)),
            QItemSelectionModel::ClearAndSelect);
        settle();
    };

    const double selectAllOurs = bestOf(3, deselect, [&] {
        QTest::keyClick(fileView, Qt::Key_A, Qt::ControlModifier);
        settle();
        CommandRouter::shared().validateToolBars();
        for (auto* menu : menus)
            validateMenu(menu->menu());
    });
    const bool allSelected = controller.selectedCount() == rows;

    QWidget peerWindow;
    peerWindow.resize(1200, 800);
    PlainRows peerRows(controller.items());
    auto* table = new QTableView(&peerWindow);
    table->setModel(&peerRows);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->resize(peerWindow.size());
    peerWindow.show();
    (void)QTest::qWaitForWindowExposed(&peerWindow);
    const double selectAllPeer = bestOf(
        3,
        [&] {
            table->clearSelection();
            settle();
        },
        [&] {
            table->selectAll();
            settle();
        });
    delete table;
    peerWindow.hide();

    window->activateWindow();
    pane.focusCurrentFileView();
    const double validate = bestOf(5, selectAll, [&] {
        CommandRouter::shared().validateToolBars();
        validateMenu(fileMenu);
    });

    const double quickSelect = bestOf(3, deselect, [&] {
        CommandRouter::shared().perform(Command{PaneCommands::showQuickSelect}, fileView);
        QuickSelectPaletteView* palette = pane.quickSelect().palette();
        if (!palette)
            return;
        QTest::keyClick(palette->field(), Qt::Key_Asterisk);
        QTest::keyClick(palette->field(), Qt::Key_Return);
        settle();
    });
    const bool quickSelectedAll = controller.selectedCount() == rows;

    // Every other file is a "*.txt" file: selecting them makes one run of rows each.
    QList<int> textRows;
    for (int row = 0; row < rows; ++row) {
        if (controller.items().at(row).name.endsWith(QStringLiteral(".txt")))
            textRows.append(row);
    }
    auto openQuickSelect = [&](const QString& pattern) -> QuickSelectPaletteView* {
        CommandRouter::shared().perform(Command{PaneCommands::showQuickSelect}, fileView);
        QuickSelectPaletteView* palette = pane.quickSelect().palette();
        if (palette)
            palette->field()->insert(pattern);
        return palette;
    };
    const double quickSelectFromAll = bestOf(3, selectAll, [&] {
        if (QuickSelectPaletteView* palette = openQuickSelect(QStringLiteral("*.txt")))
            QTest::keyClick(palette->field(), Qt::Key_Return);
        settle();
    });
    const bool quickSelectedText = controller.selectedRows() == textRows;

    const double restoreRuns = bestOf(
        3,
        [&] {
            controller.selectRows(textRows);
            fileView->setFocus();
            openQuickSelect(QStringLiteral("*"));
            settle();
        },
        [&] {
            if (QuickSelectPaletteView* palette = pane.quickSelect().palette())
                QTest::keyClick(palette->field(), Qt::Key_Escape);
            settle();
        });
    const bool restoredText = controller.selectedRows() == textRows && !pane.quickSelect().palette();

    const QString parent = folder.section(u'/', 0, -2);
    const double leaveSelected = bestOf(
        3,
        [&] {
            if (controller.currentPath() != folder) {
                pane.navigate(folder, NavigationIntent::visit());
                waitFor([&] { return !controller.isLoading() && controller.currentPath() == folder; });
            }
            pane.focusCurrentFileView();
            selectAll();
        },
        [&] {
            CommandRouter::shared().perform(Command{PaneCommands::goToEnclosingFolder}, fileView);
            waitFor([&] { return !controller.isLoading() && controller.currentPath() == parent; });
            settle();
        });

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("rows %d\n", rows);
    std::printf("select_all_ours %.3f\nselect_all_peer %.3f\nselected_all %d\n", selectAllOurs, selectAllPeer,
                allSelected ? 1 : 0);
    std::printf("validate %.3f\nquick_select %.3f\nquick_selected_all %d\nleave_selected %.3f\n", validate,
                quickSelect, quickSelectedAll ? 1 : 0, leaveSelected);
    std::printf("text_rows %lld\nquick_select_from_all %.3f\nquick_selected_text %d\n",
                qlonglong(textRows.size()), quickSelectFromAll, quickSelectedText ? 1 : 0);
    std::printf("restore_runs %.3f\nrestored_text %d\n", restoreRuns, restoredText ? 1 : 0);
    std::printf("peak_rss_mib %.1f\n", double(usage.ru_maxrss) / 1024.0);
    std::fflush(stdout);
    // The windows and their workers go with the process.
    ::_exit(0);
}
