// The window's menus, shortcuts and keys, driven through the real menu bar, QAction triggers and key events
// in a window the application delegate opened.

#include "WindowScene.h"

#include "CommandRouter.h"
#include "FakeTerminals.h"
#include "FileListModel.h"
#include "FileTableView.h"
#include "FileUndo.h"
#include "MainMenu.h"
#include "MainToolbarController.h"
#include "NavigationIntent.h"
#include "PaneCommands.h"
#include "PaneQuickOpen.h"
#include "PaneTerminal.h"
#include "PaneTerminalController.h"
#include "PresentFeaturesScope.h"
#include "PreviewWindow.h"
#include "QtPrinters.h"
#include "QuickOpenPaletteView.h"
#include "WindowTestSupport.h"
#include "WorkspaceNameDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QUndoStack>
#include <QUuid>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

using namespace Pallesk;
using Testing::WindowScene;

namespace {

// qWaitFor returns as soon as its condition holds, so this generous limit costs time only when a
// condition never comes true.
constexpr int timeoutMilliseconds = 30000;

// Asks the disk and not a pane's list, so a check built on it shows that the file operation itself
// ran, whatever the views display.
bool exists(const QString& path)
{
    return QFile::exists(path);
}

// The key goes to whichever widget has the focus at that moment, so the caller must put the focus
// where the key is meant to land. A failed assertion here leaves only this helper: the test is
// marked as failed but goes on with its next line.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    QTest::keyClick(focus, Qt::Key(key), modifiers);
}

// The enabled check comes first because trigger() does nothing on a disabled action, and the
// failure would then show only later as a wait that runs out.
void choose(QAction* item)
{
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->isEnabled()) << item->text().toStdString();
    item->trigger();
}

// Types name into the inline rename field that F2 opened, replacing its text, and ends with Return.
void renameSelectionTo(const QString& name)
{
    press(Qt::Key_F2);
    // The rename field is recognised only as a focused QLineEdit, so this helper must be called
    // with the focus elsewhere. With the focus already in another line edit the wait would end at
    // once and the name would be typed there.
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }, 30000));
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    field->selectAll();
    QTest::keyClicks(field, name);
    QTest::keyClick(field, Qt::Key_Return);
}

// Lists the rows in ascending order, so 4 gives 0, 1, 2, 3 and 0 gives an empty list. QList
// compares element by element, so a comparison with the selected rows checks their order too.
QList<int> allRows(int count)
{
    QList<int> rows;
    for (int row = 0; row < count; ++row)
        rows.append(row);
    return rows;
}

} // namespace

// Runs the same round for each case: make the change, undo it from the menu, redo it and undo it
// again with the shortcuts. Both predicates look at the files on disk, so a title or a stack that
// changes without its file operation does not pass.
TEST(WindowCommandsTest, UndoAndRedoGoThroughTheMenuAndTheShortcutAfterEachKindOfChange)
{
    struct Case {
        const char* name;
        QString action;
        std::function<void(WindowScene&)> change;
        // Both predicates are polled again and again while the file operation runs, so they must
        // only look and change nothing.
        std::function<bool(WindowScene&)> changed;
        std::function<bool(WindowScene&)> original;
    };
    // Serves all the cases: "a.txt" is back and neither the renamed file nor the one in "other"
    // remains. After F5 "a.txt" was there all along, so it is the missing "other/a.txt" that shows
    // the copy was undone.
    const auto originalA = [](WindowScene& s) {
        return exists(s.path("a.txt")) && !exists(s.path("renamed.txt")) && !exists(s.path("other/a.txt"));
    };
    // The scene starts with "a.txt" selected on the left and the folder "other" open on the right.
    // F5 and F6 therefore act on "a.txt" and put it in "other".
    const QList<Case> cases = {
        {"rename", QStringLiteral("Rename"),
         [](WindowScene&) { renameSelectionTo(QStringLiteral("renamed.txt")); },
         [](WindowScene& s) { return exists(s.path("renamed.txt")) && !exists(s.path("a.txt")); }, originalA},
        {"trash", QStringLiteral("Move to Trash"),
         [](WindowScene& s) {
             choose(s.menuItem(QStringList{"File", "Move to Trash"}));
         },
         [](WindowScene& s) { return !exists(s.path("a.txt")); }, originalA},
        {"F5", QStringLiteral("Copy"), [](WindowScene&) { press(Qt::Key_F5); },
         [](WindowScene& s) { return exists(s.path("a.txt")) && exists(s.path("other/a.txt")); }, originalA},
        {"F6", QStringLiteral("Move"), [](WindowScene&) { press(Qt::Key_F6); },
         [](WindowScene& s) { return !exists(s.path("a.txt")) && exists(s.path("other/a.txt")); }, originalA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case gives it fresh files and a window whose Undo item starts out
        // disabled, as the next check expects.
        WindowScene scene;
        EXPECT_FALSE(scene.menuItem(QStringList{"Edit", "Undo"})->isEnabled());
        c.change(scene);
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.changed(scene); }, timeoutMilliseconds));
        auto* stack = FileUndo::undoStack(scene.window);
        // Waited for apart from the files, because a changed folder does not prove that the undo
        // entry has already been pushed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return stack->canUndo(); }, timeoutMilliseconds));
        // Puts the focus back in the file list, whatever widget the change left it in, so the
        // shortcuts pressed further down start from the pane.
        scene.leftPane().focusCurrentFileView();

        // Edit › Undo, titled with the action, through the menu.
        QAction* undo = scene.menuItem(QStringList{"Edit", "Undo"});
        ASSERT_TRUE(undo);
        // The lookup accepts any title that begins with "Undo ", so the full title needs its own
        // check: "Undo Rename" for the first case, "Undo Move to Trash" for the second.
        EXPECT_EQ(undo->text(), QStringLiteral("Undo ") + c.action);
        choose(undo);
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.original(scene); }, timeoutMilliseconds));
        // Both conditions must hold before the next key: the file work of the undo has ended and
        // the stack has something to redo. The restored file alone proves neither.
        ASSERT_TRUE(QTest::qWaitFor([&] { return FileUndo::shared().isIdle() && stack->canRedo(); },
                                    timeoutMilliseconds));

        // Redo and Undo again through their shortcuts.
        press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.changed(scene); }, timeoutMilliseconds));
        ASSERT_TRUE(QTest::qWaitFor([&] { return FileUndo::shared().isIdle() && stack->canUndo(); },
                                    timeoutMilliseconds));
        press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.original(scene); }, timeoutMilliseconds));
        EXPECT_TRUE(QTest::qWaitFor([&] { return FileUndo::shared().isIdle(); }, timeoutMilliseconds));
    }
}

TEST(WindowCommandsTest, HomeAndEndGoToTheFirstAndTheLastItemInEveryView)
{
    WindowScene scene;
    QStringList names;
    for (int index = 0; index < 40; ++index) {
        // Pads the number to two digits, so index 7 gives "file 07.txt" and the names sort the
        // same way as text and as numbers.
        names.append(QStringLiteral("file %1.txt").arg(index, 2, 10, QLatin1Char('0')));
        scene.folder.write(QStringLiteral("sub/") + names.last());
    }
    // The scene has already put this file in "sub". The wait below compares the complete listing,
    // so leaving the name out would make it run to its limit. With it there are 41 items and the
    // last row is 40.
    names.append(QStringLiteral("inner.txt"));
    auto& pane = scene.leftPane();
    pane.controller().navigate(scene.path("sub"), NavigationIntent::visit());
    ASSERT_TRUE(scene.waitForNames(pane, names));
    const int last = int(names.size()) - 1;

    for (const char* mode : {"as List", "as Icons", "as Columns"}) {
        SCOPED_TRACE(mode);
        choose(scene.menuItem(QStringList{"View", QString::fromLatin1(mode)}));
        Testing::settle();
        pane.focusCurrentFileView();
        // Fetched again for each mode, as the pane may show another widget after the switch. A
        // pointer kept from the mode before could send the keys to a view that is no longer shown.
        auto* view = qobject_cast<QAbstractItemView*>(pane.currentFileView());
        ASSERT_TRUE(view);
        ASSERT_TRUE(view->hasFocus());
        // Starts on a row that is neither first nor last, so End has to move the selection to
        // pass.
        pane.controller().selectRows({3});

        QTest::keyClick(view, Qt::Key_End);
        EXPECT_EQ(pane.controller().selectedRows(), QList<int>{last});
        EXPECT_EQ(view->currentIndex().row(), last);
        // Reaching the last item may scroll down but must not push the view sideways.
        EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
        QTest::keyClick(view, Qt::Key_Home);
        EXPECT_EQ(pane.controller().selectedRows(), QList<int>{0});
        // Home has just made row 0 the starting point of the selection, so Shift+End must extend
        // it over all the rows, 0 to 40.
        QTest::keyClick(view, Qt::Key_End, Qt::ShiftModifier);
        EXPECT_EQ(pane.controller().selectedRows(), allRows(last + 1));
    }
}

TEST(WindowCommandsTest, ANameHoldingASlashIsRefusedWithTheReason)
{
    WindowScene scene;
    renameSelectionTo(QStringLiteral("x/y.txt"));
    QMessageBox* alert = nullptr;
    // The condition stores the alert it finds, so the pointer is ready for use once the wait has
    // succeeded.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (alert = Testing::shownAlert(scene.window)) != nullptr; }, 30000));
    EXPECT_EQ(alert->text(), QStringLiteral("Not a valid name"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("A name can’t contain “/”."));
    Testing::answer(alert, QStringLiteral("OK"));
    EXPECT_TRUE(exists(scene.path("a.txt")));
    // A refused name must leave no trace: the file keeps its name and there is nothing to undo.
    EXPECT_FALSE(FileUndo::undoStack(scene.window)->canUndo());
}

TEST(WindowCommandsTest, SelectAllAndTheTerminalToggleAreEnabledWhereTheyWork)
{
    PaneTerminalController::installHooks();
    WindowScene scene;
    auto& pane = scene.leftPane();

    QAction* selectAll = scene.menuItem(QStringList{"Edit", "Select All"});
    choose(selectAll);
    // The four rows are "a.txt", "b.txt", "other" and "sub", which the scene creates in its
    // folder.
    EXPECT_EQ(pane.controller().selectedRows(), allRows(4));
    // Clears the selection first, otherwise the rows left selected by the menu item would let the
    // shortcut's check pass without the shortcut doing anything.
    pane.controller().selectRows({});
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(pane.controller().selectedRows(), allRows(4));

    // As at launch, before any pane was clicked: the toggle goes to the active pane.
    QApplication::focusWidget()->clearFocus();
    Testing::settle();
    QAction* terminal = scene.menuItem(QStringList{"View", "Show Terminal"});
    ASSERT_TRUE(terminal);
    EXPECT_TRUE(terminal->isEnabled());
}

TEST(WindowCommandsTest, TheTerminalItemSaysWhichWayItTogglesWhereverTheFocusIs)
{
    PaneTerminalController::installHooks();
    WindowScene scene;
    auto& pane = scene.leftPane();
    const QStringList show{"View", "Show Terminal"};
    const QStringList hide{"View", "Hide Terminal"};

    choose(scene.menuItem(show));
    ASSERT_TRUE(PaneTerminal::isShown(pane));
    // The lookup goes by title, so finding nothing under "Show Terminal" shows that the item now
    // carries the other title and that the two are not listed side by side.
    EXPECT_FALSE(scene.menuItem(show));

    // In the toolbar's filter field the focus is in no pane: the item still works on the active pane.
    QLineEdit* field = scene.window->toolbarController()->filterItem();
    field->setFocus(Qt::OtherFocusReason);
    Testing::settle();
    ASSERT_EQ(QApplication::focusWidget(), field);
    choose(scene.menuItem(hide));
    EXPECT_FALSE(PaneTerminal::isShown(pane));
    // Toggling the terminal may move the focus, so it is put in the filter field again. Showing is
    // then tried from the same place as hiding.
    field->setFocus(Qt::OtherFocusReason);
    Testing::settle();
    choose(scene.menuItem(show));
    EXPECT_TRUE(PaneTerminal::isShown(pane));
}

TEST(WindowCommandsTest, OpenWithOffersTheActivePanesSelectionWhileTheFilterFieldHasTheFocus)
{
    WindowScene scene;
    const auto openWithTitles = [&scene] {
        QMenu* menu = scene.menuItem(QStringList{"File", "Open With"})->menu();
        // Announces the menu as if it were about to open, so that handlers which fill it at that
        // moment run without a popup on the screen.
        Q_EMIT menu->aboutToShow();
        QStringList titles;
        for (auto* item : menu->actions())
            titles.append(item->text());
        return titles;
    };
    const QStringList fromTheList = openWithTitles();
    // This list is the reference for the one taken from the filter field. If it were empty, or
    // only asked for a selection, the two could be equal without showing that the selection was
    // used.
    ASSERT_FALSE(fromTheList.isEmpty());
    EXPECT_FALSE(fromTheList.first().startsWith(QStringLiteral("Select Files on")));

    scene.window->toolbarController()->filterItem()->setFocus(Qt::OtherFocusReason);
    Testing::settle();
    EXPECT_EQ(openWithTitles(), fromTheList);
}

TEST(WindowCommandsTest, ATabsMenuOpensItsFolderInTheTerminal)
{
    Testing::FakeTerminals terminals;
    // Put in place before the window opens. The fake terminal leaves a record of the arguments it
    // was started with, and the test reads those at the end.
    terminals.install(QStringLiteral("gnome-terminal"));
    WindowScene scene(2);
    PaneTabsViewController& tabs = *scene.dualPane().leftTabs();
    const QString folder = tabs.panes().first()->history().currentPath;
    auto menu = tabs.tabBar()->makeTabMenu(0);
    ASSERT_TRUE(menu);
    // The scene opens two tabs with the second selected, index 1. Asking for the menu of tab 0
    // must select that tab, so that the menu's items act on the tab that was clicked.
    EXPECT_EQ(tabs.selectedIndex(), 0);
    QAction* open = nullptr;
    for (auto* item : menu->actions()) {
        if (item->text() == QStringLiteral("Open in Terminal"))
            open = item;
    }
    ASSERT_TRUE(open);
    Q_EMIT menu->aboutToShow();
    choose(open);
    const auto record = terminals.waitForRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->arguments, QStringList{"--working-directory=" + folder});
}

TEST(WindowCommandsTest, TheWindowMenuShowsItsShortcutsTheFirstTimeItOpens)
{
    WindowScene scene;
    QMenu* menu = scene.menuItem(QStringList{"Window"})->menu();
    // The first opening is the one the test is named after. The later ones check that the width
    // still fits when the same menu is shown again.
    for (int opening = 0; opening < 3; ++opening) {
        SCOPED_TRACE(opening);
        menu->popup(scene.window->mapToGlobal(QPoint(20, 20)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        const QFontMetrics metrics(menu->font());
        for (auto* item : menu->actions()) {
            if (item->isSeparator() || item->shortcut().isEmpty())
                continue;
            const QString shortcut = item->shortcut().toString(QKeySequence::NativeText);
            // A lower bound that leaves out margins, icons and the gap between the two texts, so
            // it does not depend on the style. A title of 120 pixels with a shortcut of 50 needs
            // an item at least 170 wide.
            EXPECT_GE(menu->actionGeometry(item).width(),
                      metrics.horizontalAdvance(item->text()) + metrics.horizontalAdvance(shortcut))
                << item->text().toStdString();
        }
        menu->hide();
        Testing::settle();
    }
}

TEST(WindowCommandsTest, CloseWindowIsListedOnceAndClosingTheLastWindowQuits)
{
    const auto closeItems = [](WindowScene& scene) {
        QStringList titles;
        for (auto* item : scene.menuItem(QStringList{"File"})->menu()->actions()) {
            // Joins each title and its shortcut with a space, so an item without a shortcut ends
            // in a space, as "Close Tabs to the Right " does in the expected lists. The order of
            // the menu is checked as well.
            if (item->text().startsWith(QStringLiteral("Close")))
                titles.append(item->text() + u' ' + item->shortcut().toString(QKeySequence::PortableText));
        }
        return titles;
    };
    {
        // Each scene lives in its own block, so the first window and its delegate are gone before
        // the second scene starts. With two tabs Ctrl+W belongs to Close Tab; once one tab is
        // left, Close Window takes it over and Close Tab disappears.
        WindowScene scene(2);
        EXPECT_EQ(closeItems(scene), (QStringList{"Close Tab Ctrl+W", "Close Other Tabs Ctrl+Alt+W",
                                                  "Close Tabs to the Right ", "Close Window Ctrl+Shift+W"}));
        press(Qt::Key_W, Qt::ControlModifier);
        EXPECT_EQ(scene.dualPane().leftTabs()->panes().size(), 1);
        EXPECT_EQ(closeItems(scene), (QStringList{"Close Window Ctrl+W", "Close Other Tabs Ctrl+Alt+W",
                                                  "Close Tabs to the Right "}));
        // The shortcut of the item left out still closes the window.
        scene.leftPane().focusCurrentFileView();
        press(Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
        // The scene replaces the delegate's quit function with a counter, so quitting is seen here
        // as a number while the test process keeps running.
        EXPECT_TRUE(QTest::qWaitFor([&] { return scene.quits == 1; }, 30000));
        EXPECT_TRUE(scene.delegate->windowControllers().isEmpty());
    }
    {
        WindowScene scene;
        // With a single tab from the start, Ctrl+W closes the window itself, and as it is the last
        // one the application quits.
        press(Qt::Key_W, Qt::ControlModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return scene.quits == 1; }, 30000));
        EXPECT_TRUE(scene.delegate->windowControllers().isEmpty());
    }
}

TEST(WindowCommandsTest, TheLinuxKeysGoBackUpAndDelete)
{
    WindowScene scene;
    auto& pane = scene.leftPane();
    const auto at = [&] { return pane.controller().currentPath(); };
    pane.selectItem(scene.path("sub"));
    press(Qt::Key_Return);
    ASSERT_TRUE(scene.waitForNames(pane, {QStringLiteral("inner.txt")}));

    // Backspace has to leave a way forward, because the Alt+Right that follows must return to
    // "sub". The same round is then made with Alt+Left, and Alt+Up ends it in the parent folder.
    press(Qt::Key_Backspace);
    EXPECT_TRUE(QTest::qWaitFor([&] { return at() == scene.folder.path(); }, timeoutMilliseconds));
    press(Qt::Key_Right, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return at() == scene.path("sub"); }, timeoutMilliseconds));
    press(Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return at() == scene.folder.path(); }, timeoutMilliseconds));
    press(Qt::Key_Right, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return at() == scene.path("sub"); }, timeoutMilliseconds));
    press(Qt::Key_Up, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return at() == scene.folder.path(); }, timeoutMilliseconds));
    // The path can change before the new rows are there, so the listing is awaited too before an
    // item is selected in it.
    ASSERT_TRUE(scene.waitForNames(pane, {"a.txt", "b.txt", "other", "sub"}));

    // In a text field the keys edit the text.
    pane.selectItem(scene.path("a.txt"));
    press(Qt::Key_F2);
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }, 30000));
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // Moves the cursor to the end and drops the selection. Backspace then removes the last letter
    // and Delete finds nothing to its right, so "a.txt" becomes "a.tx". Had the pane taken the
    // keys, the text would be unchanged.
    field->end(false);
    press(Qt::Key_Backspace);
    press(Qt::Key_Delete);
    EXPECT_EQ(field->text(), QStringLiteral("a.tx"));
    EXPECT_EQ(at(), scene.folder.path());
    // Escape gives up the edit, so the shortened text must not reach the file.
    press(Qt::Key_Escape);
    EXPECT_TRUE(exists(scene.path("a.txt")));

    // Delete moves to the Trash; Shift+Delete asks first and then deletes.
    pane.selectItem(scene.path("a.txt"));
    pane.focusCurrentFileView();
    press(Qt::Key_Delete);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !exists(scene.path("a.txt")); }, timeoutMilliseconds));
    ASSERT_TRUE(scene.waitForNames(pane, {"b.txt", "other", "sub"}));
    pane.selectItem(scene.path("b.txt"));
    pane.focusCurrentFileView();
    press(Qt::Key_Delete, Qt::ShiftModifier);
    QMessageBox* question = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (question = Testing::shownAlert(scene.window)) != nullptr; }, 30000));
    EXPECT_EQ(question->text(), QStringLiteral("Delete “b.txt” permanently?"));
    EXPECT_EQ(question->informativeText(), QStringLiteral("You can’t undo this action."));
    Testing::answer(question, QStringLiteral("Delete"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !exists(scene.path("b.txt")); }, timeoutMilliseconds));
    EXPECT_EQ(FileUndo::undoStack(scene.window)->count(), 1); // only the Trash can be undone
}

TEST(WindowCommandsTest, AtEightHundredBySixHundredTheSearchFieldStaysInTheToolbar)
{
    WindowScene scene;
    scene.window->resize(800, 600);
    Testing::settle(10);
    QToolBar* toolBar = scene.window->toolbarController()->toolBar();
    QLineEdit* field = scene.window->toolbarController()->filterItem();
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(field->parentWidget(), toolBar);
    // Visibility alone is not enough: a field that is visible could still be cut off at the
    // toolbar's edge. Its whole rectangle has to lie inside the toolbar, and it may shrink only
    // down to the minimum width.
    EXPECT_TRUE(toolBar->rect().contains(field->geometry()))
        << field->geometry().x() << " " << toolBar->width();
    EXPECT_GE(field->width(), MainToolbarController::minimumFilterFieldWidth);
    // In a wide window it has its full width again.
    scene.window->resize(1180, 720);
    Testing::settle(10);
    EXPECT_EQ(field->width(), MainToolbarController::filterFieldWidth);
}

TEST(WindowCommandsTest, TheItemMenusCaseAndArchiveSubmenusAreTheMainMenus)
{
    const Testing::PresentFeaturesScope features;
    WindowScene scene;
    auto& pane = scene.leftPane();
    pane.focusCurrentFileView();
    auto* view = qobject_cast<QAbstractItemView*>(pane.currentFileView());
    ASSERT_TRUE(view);
    // value(0) gives 0 when nothing is selected, so the click would then fall on the first row.
    // The rectangle is in viewport coordinates, which is why the event goes to the viewport and
    // its global position is mapped from there.
    const auto row = view->visualRect(view->model()->index(pane.controller().selectedRows().value(0), 0));
    QContextMenuEvent click(QContextMenuEvent::Mouse, row.center(),
                            view->viewport()->mapToGlobal(row.center()));
    // sendEvent delivers the click before it returns, so the popup can be looked up on the next
    // line without a wait.
    QApplication::sendEvent(view->viewport(), &click);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu) << "the right-click opens the pane's menu";

    // Gives an empty list when the menu has no such submenu, which matches the empty menu expected
    // when the feature is not built.
    const auto submenuTitles = [](QMenu* parent, const QString& title) {
        QStringList titles;
        for (auto* action : parent->actions()) {
            if (action->menu() && action->text() == title) {
                for (auto* item : action->menu()->actions())
                    titles << item->text();
            }
        }
        return titles;
    };
    for (const auto& [title, builder, feature] :
         {std::tuple{QStringLiteral("Change Case"), &makeChangeCaseMenu, "BatchRename"},
          std::tuple{QStringLiteral("Compress As"), &makeCompressMenu, "ArchiveCommands"}}) {
        SCOPED_TRACE(title.toStdString());
        // Built without a parent, so the unique_ptr is its only owner and deletes it at the end of
        // each round.
        std::unique_ptr<QMenu> mainMenu(builder(nullptr));
        QStringList expected;
        for (auto* item : mainMenu->actions())
            expected << item->text();
        // The reference menu must be empty exactly when its feature is not built. Without this
        // check two empty menus would count as equal even in a build that has the feature.
        EXPECT_EQ(expected.isEmpty(), !Testing::isFeatureBuilt(QLatin1String(feature)));
        EXPECT_EQ(submenuTitles(menu, title), expected);
    }
    menu->close();
}

// Keyboard use moves the focus into the context menu, and its items are validated and sent from the focus:
// the chain from inside the menu and its submenus must still reach the pane. (A folder menu opened after
// one used with the keys had New from Template's items all disabled and doing nothing.)
TEST(WindowCommandsTest, TheContextMenusItemsReachThePaneWhileTheMenuHasTheFocus)
{
    WindowScene scene;
    auto& pane = scene.leftPane();
    pane.focusCurrentFileView();
    auto* view = qobject_cast<QAbstractItemView*>(pane.currentFileView());
    ASSERT_TRUE(view);
    // Half way across and 5 pixels above the lower edge, below the few rows of the scene, so the
    // click meets empty space and opens the folder's menu and not an item's.
    const QPoint beside(view->viewport()->width() / 2, view->viewport()->height() - 5);
    QContextMenuEvent click(QContextMenuEvent::Mouse, beside, view->viewport()->mapToGlobal(beside));
    QApplication::sendEvent(view->viewport(), &click);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    QMenu* templates = nullptr;
    for (auto* action : menu->actions()) {
        if (action->menu() && action->text() == "New from Template")
            templates = action->menu();
    }
    ASSERT_TRUE(templates);
    menu->setFocus(Qt::PopupFocusReason);
    Q_EMIT templates->aboutToShow();
    QAction* showFolder = templates->actions().last();
    ASSERT_EQ(showFolder->text(), "Show Templates Folder");
    EXPECT_TRUE(showFolder->isEnabled());
    // The search for a receiver starts once from the menu and once from its submenu, and each must
    // find one. The casts give both pointers the one type that the braced list needs.
    for (QWidget* start : {static_cast<QWidget*>(menu), static_cast<QWidget*>(templates)})
        EXPECT_NE(CommandRouter::shared().target(PaneCommands::showTemplatesFolder, start), nullptr);
    menu->close();
}

// The transfers popover opens by itself over the panes while a copy runs: it must leave the keys to the
// active pane, and a click outside it closes it and lands where it was aimed. Events go through the
// window, as the system delivers them.
TEST(WindowCommandsTest, TheTransfersPopoverLeavesKeysAndClicksToThePanes)
{
    WindowScene scene;
    auto* toolbar = scene.window->toolbarController();
    // Events sent to the QWindow are passed on by Qt to the popup, the focus widget or the widget
    // under the pointer. Sent straight to a widget, they would skip the routing that this test is
    // about.
    QWindow* window = scene.window->windowHandle();
    ASSERT_TRUE(window);
    const auto showPopover = [&] {
        toolbar->toggleTransfersPopover();
        ASSERT_TRUE(toolbar->isTransfersPopoverShown());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(toolbar->transfersPopover()));
    };

    // Shown over the left pane, which holds the keyboard: F5 copies its selection.
    showPopover();
    QTest::keyClick(window, Qt::Key_F5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return exists(scene.path("other/a.txt")); }, timeoutMilliseconds));

    // With the right pane active, a click on "b.txt" in the left pane closes the popover, makes the left
    // pane active with "b.txt" selected, and F5 copies that file.
    // Escape closes it; so does a click on the Transfers button, which is not opened again by that click.
    ASSERT_TRUE(toolbar->isTransfersPopoverShown());
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(toolbar->isTransfersPopoverShown());
    auto* button = scene.window->toolbar()->widgetForAction(toolbar->transfersItem());
    ASSERT_TRUE(button && button->isVisible());
    showPopover();
    // The click is given in window coordinates, so the middle of the button is mapped from the
    // button to the window first.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      button->mapTo(scene.window, button->rect().center()));
    Testing::settle();
    EXPECT_FALSE(toolbar->isTransfersPopoverShown());

    scene.rightPane().focusCurrentFileView();
    Testing::settle();
    // The right pane must really be active here, otherwise the click could not show that it makes
    // the left one active.
    ASSERT_EQ(scene.dualPane().activePane(), &scene.rightPane());
    showPopover();
    QAbstractItemView* table = scene.leftPane().tableView();
    const auto& items = scene.leftPane().items();
    const auto row =
        std::find_if(items.begin(), items.end(), [](const FileItem& item) { return item.name == "b.txt"; });
    ASSERT_NE(row, items.end());
    // The position of "b.txt" in the pane's items is used as its row in the model, so the cell is
    // found wherever the sort order puts the file.
    const QRect cell = table->visualRect(table->model()->index(int(row - items.begin()), 0));
    const QPoint at = table->viewport()->mapTo(scene.window, cell.center());
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !toolbar->isTransfersPopoverShown(); }, timeoutMilliseconds));
    EXPECT_TRUE(QTest::qWaitFor([&] { return scene.dualPane().activePane() == &scene.leftPane(); },
                                timeoutMilliseconds));
    // Exactly one path: "a.txt", selected since the start, must have been dropped, so that the
    // next F5 copies "b.txt" alone.
    EXPECT_EQ(scene.leftPane().selectedPaths(), QSet<QString>{scene.path("b.txt")});
    QTest::keyClick(window, Qt::Key_F5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return exists(scene.path("other/b.txt")); }, timeoutMilliseconds));
}

// A sheet hands the keyboard back to the pane it came from when it goes, also when its answer opened a second
// one: the pane's shortcuts work at once, without a click into the pane first.
TEST(WindowCommandsTest, AfterSaveWorkspaceTheKeyboardIsBackInThePane)
{
    WindowScene scene;
    PaneViewController& pane = scene.leftPane();
    // A random name cannot meet a workspace saved earlier. The first save therefore goes through
    // without a question, and the second, under the same name, brings up the one about replacing.
    const QString name = QStringLiteral("Desk ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const auto saveAs = [&] {
        QAction* save = scene.menuItem(QStringList{"Window", "Workspaces", "Save Workspace…"});
        ASSERT_NE(save, nullptr);
        ASSERT_TRUE(save->isEnabled());
        save->trigger();
        WorkspaceNameDialog* dialog = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (dialog = scene.window->findChild<WorkspaceNameDialog*>()) != nullptr; }, 30000));
        dialog->nameField()->setText(name);
        QTest::keyClick(dialog->nameField(), Qt::Key_Return);
        Testing::settle();
    };
    const auto quickOpenFromTheKeyboard = [&] {
        // Only waits for the focus and never sets it, because the return of the keyboard without
        // help is what is being tested.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QApplication::focusWidget() == pane.currentFileView(); }, 30000))
            << "the focus is on " << (QApplication::focusWidget() ? "another widget" : "no widget");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_NE(pane.quickOpen().palette(), nullptr);
        // Closes the palette again, so the pane is back as it was and the same check can run after
        // the second save.
        QTest::keyClick(pane.quickOpen().palette()->field(), Qt::Key_Escape);
        EXPECT_EQ(pane.quickOpen().palette(), nullptr);
    };

    saveAs();
    quickOpenFromTheKeyboard();

    saveAs();
    QMessageBox* replace = Testing::shownAlert(scene.window);
    ASSERT_NE(replace, nullptr);
    EXPECT_TRUE(replace->text().startsWith(QStringLiteral("Replace the workspace")));
    Testing::answer(replace, QStringLiteral("Replace"));
    quickOpenFromTheKeyboard();
}

TEST(WindowCommandsTest, WithThePreviewWindowUpTheMenusShortcutsStillReachThePane)
{
    WindowScene scene;
    PaneViewController& pane = scene.leftPane();
    press(Qt::Key_Space);
    PreviewWindow* preview = PreviewWindow::sharedIfExists();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == preview; }, 30000));
    EXPECT_EQ(preview->currentItem().item.name, QStringLiteral("a.txt"));

    // Keys as the window system delivers them to the active preview window.
    QTest::keyClick(preview->windowHandle(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NE(pane.quickOpen().palette(), nullptr) << "Quick Open opened for the pane";
    // With the keyboard in its field.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == scene.window; }, 30000));
    EXPECT_EQ(QApplication::focusWidget(), pane.quickOpen().palette()->field());
    QTest::keyClick(scene.window->windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(pane.quickOpen().palette(), nullptr);
    EXPECT_TRUE(preview->isVisible());

    // Its own keys stay its own: Down moves the pane's selection, Space closes the window.
    QApplication::setActiveWindow(preview);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == preview; }, 30000));
    // The preview follows the pane's selection, so one step down from "a.txt" must show "b.txt".
    QTest::keyClick(preview->windowHandle(), Qt::Key_Down);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return preview->currentItem().item.name == QStringLiteral("b.txt"); }, 30000));
    QTest::keyClick(preview->windowHandle(), Qt::Key_Space);
    EXPECT_FALSE(preview->isVisible());
}
