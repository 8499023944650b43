/*
 * Runs a pane's terminal with a real shell: showing, hiding, closing, restoring and following the
 * pane's folder. The fixture puts a pane on screen under a temporary home and installs the hooks
 * through which PaneTerminal's functions reach the controller. Tests then act through the
 * controller, the hooks or the widgets, and compare the controller's state with what the split
 * view shows. The shell is a separate process, so its results are polled with a time limit.
 */
#include "PaneTerminalController.h"

#include "FileTableView.h"
#include "FileViewMode.h"
#include "LocalFileSystemProvider.h"
#include "PaneTerminal.h"
#include "PaneTerminalSplitView.h"
#include "PaneView.h"
#include "PaneViewController.h"
#include "TerminalShell.h"
#include "TerminalView.h"
#include "TerminalViewController.h"

#include "QueuedCalls.h"
#include "TemporaryFolder.h"
#include "TerminalTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

// This is an upper limit, not a delay: each wait ends as soon as its condition holds.
constexpr int timeoutMilliseconds = 30000;

// A pane on screen in its tab content, the split view that its terminal goes into.
class PaneTerminalTest : public ::testing::Test {
protected:
    // HOME changes before any shell can start, so that a shell finds an empty home folder and not
    // the user's own startup files there.
    void SetUp() override
    {
        savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(folder.makeFolder(QStringLiteral("home"))));
        pane = std::make_unique<PaneViewController>(LocalFileSystemProvider::create(), paneFolder,
                                                    FileViewMode::list);
        pane->onBecameActive = [this] { ++activations; };
        pane->onTerminalChange = [this] { ++terminalChanges; };
        split = pane->tabContentView();
        split->resize(800, 600);
        split->show();
        // The tests check visibility and sizes, which are settled only once the window is on
        // screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(split));
        PaneTerminalController::installHooks();
        PaneTerminal::restoreIfNeeded(*pane); // as the tab set does when it shows the pane
    }

    void TearDown() override
    {
        // The hooks go first, so none can be called for a pane that is being destroyed. HOME comes
        // back only after the pane is gone.
        PaneTerminal::install({});
        pane.reset();
        qputenv("HOME", savedHome);
    }

    // Works for a pane without a terminal too: the controller then has a null
    // terminalViewController().
    PaneTerminalController& terminal() { return PaneTerminalController::of(*pane); }
    // Call this only while a terminal exists, since the view controller is used without a null
    // check.
    TerminalShell& shell() { return terminal().terminalViewController()->shell(); }

    bool waitUntilIdle()
    {
        // The typed line appears on screen as well, but with quotes inside the word. The unbroken
        // "ready" can therefore come only from the command's output. Output can arrive before the
        // prompt is back, so the shell must be idle too.
        shell().session().send("echo \"rea\"\"dy\"\r");
        return QTest::qWaitFor(
            [&] {
                return shell().session().emulator().screenText().contains(QStringLiteral("ready")) &&
                       shell().isShellIdle();
            },
            timeoutMilliseconds);
    }

    bool waitUntilRunningCommand()
    {
        // The command lasts long enough to be seen running. The state is polled because the shell
        // needs a moment to start it.
        shell().session().send("sleep 30\r");
        return QTest::qWaitFor([&] { return terminal().isTerminalRunningCommand(); }, timeoutMilliseconds);
    }

    // The question the pane's window shows, once it is there.
    QMessageBox* question()
    {
        QMessageBox* box = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                const auto boxes = split->findChildren<QMessageBox*>();
                // The last child is the newest box, in case one answered earlier is still among
                // the children.
                box = boxes.isEmpty() ? nullptr : boxes.last();
                return box && box->isVisible();
            },
            timeoutMilliseconds);
        return box;
    }

    // FAIL() returns without a value, so this function has to be void. The early return keeps a
    // successful click from reaching it.
    static void press(QMessageBox* box, const QString& title)
    {
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == title) {
                button->click();
                return;
            }
        }
        FAIL() << "no button " << title.toStdString();
    }

    Testing::TemporaryFolder folder;
    // The initializer uses the folder, which therefore has to be declared first. The space in the
    // name also tests that the shell gets such a path whole.
    QString paneFolder = folder.makeFolder(QStringLiteral("pane folder"));
    QByteArray savedHome;
    std::unique_ptr<PaneViewController> pane;
    // A plain pointer taken from the pane in SetUp; the fixture does not delete it.
    PaneTerminalSplitView* split = nullptr;
    int activations = 0;
    int terminalChanges = 0;
};

} // namespace

TEST_F(PaneTerminalTest, TogglingAPaneWithoutATerminalMakesShowsAndFocusesIt)
{
    EXPECT_FALSE(terminal().isHiddenTerminalButtonVisible());
    // Showing the pane in SetUp may already have activated it, so only the increase counts.
    const int activationsBefore = activations;
    terminal().toggleTerminal();
    ASSERT_TRUE(terminal().terminalViewController());
    EXPECT_TRUE(terminal().isTerminalShown());
    EXPECT_TRUE(PaneTerminal::isShown(*pane));
    // Index 0 is the pane's height and index 1 the terminal's. With no second part, value(1) gives
    // 0 and the check fails without a crash.
    EXPECT_EQ(split->sizes().value(1), int(PaneTerminalSplitView::defaultTerminalHeight));
    EXPECT_TRUE(shell().isShellRunning());
    EXPECT_EQ(shell().shellFolderPath(), paneFolder);
    EXPECT_EQ(activations, activationsBefore + 1);
    EXPECT_GE(terminalChanges, 1);
    EXPECT_FALSE(terminal().isHiddenTerminalButtonVisible());
}

TEST_F(PaneTerminalTest, HidingKeepsTheShellAndTheStatusButtonBringsItBack)
{
    terminal().toggleTerminal();
    ASSERT_TRUE(waitUntilIdle());
    // The same process id after showing again proves that the shell was kept and not started anew.
    const pid_t shellProcess = shell().session().process().processId();
    terminal().toggleTerminal();
    EXPECT_FALSE(terminal().isTerminalShown());
    EXPECT_FALSE(PaneTerminal::isShown(*pane));
    EXPECT_TRUE(shell().isShellRunning());

    // The pane's status bar offers it back.
    QToolButton* button = qobject_cast<PaneView*>(split->contentView())->hiddenTerminalButton();
    EXPECT_TRUE(terminal().isHiddenTerminalButtonVisible());
    EXPECT_FALSE(button->isHidden());
    // Its image is the "Terminal" badge, shown at the badge's own size.
    EXPECT_FALSE(button->icon().isNull());
    const QSize badge = button->icon().actualSize(QSize(1000, 1000));
    EXPECT_EQ(button->iconSize(), badge);
    // A badge more than twice as wide as high has room for its label beside the symbol.
    EXPECT_GT(badge.width(), 2 * badge.height());

    button->click();
    EXPECT_TRUE(terminal().isTerminalShown());
    EXPECT_EQ(shell().session().process().processId(), shellProcess);
    EXPECT_TRUE(button->isHidden());
}

TEST_F(PaneTerminalTest, ClosingAnIdleTerminalAsksNothing)
{
    terminal().toggleTerminal();
    ASSERT_TRUE(waitUntilIdle());
    terminal().requestCloseTerminal();
    // No event loop runs between the request and these checks, so closing an idle terminal has to
    // finish within the call.
    EXPECT_TRUE(split->findChildren<QMessageBox*>().isEmpty());
    EXPECT_FALSE(terminal().terminalViewController());
    EXPECT_FALSE(terminal().isHiddenTerminalButtonVisible());
    EXPECT_FALSE(PaneTerminal::isShown(*pane));
}

TEST_F(PaneTerminalTest, ClosingWhileACommandRunsAsksFirst)
{
    terminal().toggleTerminal();
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(waitUntilRunningCommand());
    EXPECT_TRUE(PaneTerminal::isRunningCommand(*pane));

    terminal().requestCloseTerminal();
    QMessageBox* box = question();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("Close the Terminal while it’s running a command?"));
    EXPECT_EQ(box->informativeText(), QStringLiteral("What’s running in it will stop."));
    press(box, QStringLiteral("Cancel"));
    // Cancel must leave both the terminal and the running command as they were.
    EXPECT_TRUE(terminal().terminalViewController());
    EXPECT_TRUE(terminal().isTerminalRunningCommand());

    // The id has to be read now: once the terminal is closed, shell() has nothing to return.
    const pid_t shellProcess = shell().session().process().processId();
    terminal().requestCloseTerminal();
    box = question();
    ASSERT_TRUE(box);
    press(box, QStringLiteral("Close"));
    EXPECT_FALSE(terminal().terminalViewController());
    EXPECT_FALSE(PaneTerminal::isRunningCommand(*pane));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // An ended process either has no stat file any more or, until its parent collects it,
            // shows the state Z after its name in parentheses.
            QFile status(QStringLiteral("/proc/%1/stat").arg(shellProcess));
            return !status.open(QIODevice::ReadOnly) || status.readAll().contains(") Z ");
        },
        timeoutMilliseconds));
}

TEST_F(PaneTerminalTest, ASavedTabsTerminalIsRestoredOnceAtItsHeight)
{
    pane->terminalHeightToRestore = 300;
    PaneTerminal::restoreIfNeeded(*pane);
    // The height is taken at once, although the terminal appears later, so a second call finds
    // nothing to restore.
    EXPECT_FALSE(pane->terminalHeightToRestore.has_value());
    EXPECT_FALSE(terminal().isTerminalShown()); // in a later turn
    ASSERT_TRUE(QTest::qWaitFor([&] { return terminal().isTerminalShown(); }, timeoutMilliseconds));
    EXPECT_EQ(split->sizes().value(1), 300);
    EXPECT_EQ(shell().shellFolderPath(), paneFolder);

    // Closed by the user, it stays closed when the tab comes back on screen.
    terminal().closeTerminal();
    PaneTerminal::restoreIfNeeded(*pane);
    // Without running the queued calls, the next check would pass before a wrongly queued restore
    // had its turn.
    ASSERT_TRUE(Testing::runQueuedCalls()); // a restore comes in a later turn
    EXPECT_FALSE(terminal().terminalViewController());

    // A height the window cannot give is clamped, so the pane keeps its minimum.
    pane->terminalHeightToRestore = 5000;
    PaneTerminal::restoreIfNeeded(*pane);
    ASSERT_TRUE(QTest::qWaitFor([&] { return terminal().isTerminalShown(); }, timeoutMilliseconds));
    // The split view is about 600 high, so 5000 cannot fit: the terminal gets what remains above
    // the pane's minimum.
    EXPECT_EQ(split->sizes().value(0), int(PaneTerminalSplitView::minimumPaneHeight));
}

TEST_F(PaneTerminalTest, APaneWithoutATerminalRunsNothingAndShowsNothing)
{
    EXPECT_FALSE(PaneTerminal::isRunningCommand(*pane));
    EXPECT_FALSE(PaneTerminal::isShown(*pane));
    EXPECT_FALSE(terminal().terminalViewController());
    PaneViewController other(LocalFileSystemProvider::create(), paneFolder, FileViewMode::list);
    EXPECT_FALSE(PaneTerminal::isRunningCommand(other));
    // Asking whether a command runs must not create a controller as a side effect.
    EXPECT_EQ(PaneTerminalController::find(other), nullptr);
}

TEST_F(PaneTerminalTest, TheToggleHookReachesThePanesTerminalAndItFollowsTheListedFolder)
{
    const QString inner = folder.makeFolder(QStringLiteral("pane folder/inner"));
    PaneTerminal::toggle(*pane);
    ASSERT_TRUE(terminal().isTerminalShown());
    // With the shell at its prompt first, the wait below covers only the move to the inner folder.
    ASSERT_TRUE(waitUntilIdle());

    pane->navigate(inner, NavigationIntent::visit());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell().shellFolderPath() == inner; }, timeoutMilliseconds));

    PaneTerminal::toggle(*pane);
    EXPECT_FALSE(terminal().isTerminalShown());
    // Toggling a shown terminal hides it and leaves its shell running, through the hook as through
    // the controller.
    EXPECT_TRUE(shell().isShellRunning());
}
