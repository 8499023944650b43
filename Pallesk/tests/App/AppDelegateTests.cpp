/*
 * Runs a real AppDelegate with its windows to pin down when windows open, when the application
 * asks before closing and when it quits. The fixture replaces quitting by a counter and stores one
 * tab per side before each launch. Tests act on the delegate or a window, let pending events
 * settle, then read the window list, tab paths and alerts. The standard defaults and the shared
 * objects outlive a single test, so setup clears the stored layout and tests close the shared
 * windows they open.
 */
#include "AppDelegate.h"

#include "AppSettings.h"
#include "BrowserSplitViewController.h"
#include "CommandRouter.h"
#include "DualPaneViewController.h"
#include "FeedbackWindowController.h"
#include "HistoryTableView.h"
#include "LocalFileSystemProvider.h"
#include "MainWindowController.h"
#include "PaneTabsStorage.h"
#include "PaneTabsViewController.h"
#include "PaneViewController.h"
#include "RunningCommandsAlert.h"
#include "ServerFileEditor.h"
#include "SettingsWindowController.h"
#include "TemporaryFolder.h"
#include "TransferHistory.h"
#include "TransferHistoryWindowController.h"
#include "TransfersViewController.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

// Gives the percent-encoded text form, since the delegate takes URLs as strings.
QString fileUrl(const QString& path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

class AppDelegateTest : public ::testing::Test {
protected:
    // Declared ahead of the delegate and therefore destroyed after it, so the folders outlast the
    // windows that show them.
    Testing::TemporaryFolder folder;
    QStringList folders;
    std::unique_ptr<AppDelegate> delegate = std::make_unique<AppDelegate>();
    int quits = 0;

    void SetUp() override
    {
        // Counts instead of quitting, which lets a test go on after the last window has closed.
        delegate->quitApplication = [this] { ++quits; };
        // State left by an earlier test would otherwise come back at the next launch.
        for (const char* key : {"PaneTabs.left", "PaneTabs.right", "MainWindow", "BrowserSplit", "DualPane"})
            Defaults::standard().remove(QString::fromLatin1(key));
        // Indices 0 to 3 of the list stand for the folders a to d throughout the tests.
        for (const char* name : {"a", "b", "c", "d"})
            folders.append(folder.makeFolder(QString::fromLatin1(name)));
        // Has to be stored before finishLaunching(), which opens the first window with these tabs:
        // a on the left, b on the right.
        saveTabsState(PaneTabsState{{PaneLocation{folders[0]}}, 0}, PaneSide::left);
        saveTabsState(PaneTabsState{{PaneLocation{folders[1]}}, 0}, PaneSide::right);
    }

    void TearDown() override
    {
        // Windows still open at the end of a test are only marked for deletion here, as the list
        // belongs to the delegate.
        for (auto* window : delegate->windowControllers())
            window->deleteLater();
        delegate.reset();
        Testing::settle();
        // Deferred deletions are not run by processing events at the same loop level, so they are
        // sent explicitly; otherwise windows could live on into the next test.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static QStringList leftPaths(MainWindowController* window)
    {
        return Testing::currentPaths(
            window->browserViewController()->dualPaneViewController()->leftTabs()->panes());
    }
};

} // namespace

TEST_F(AppDelegateTest, OneHandOverGivesOneFileRequestThenTheProgramUrls)
{
    // The three file URLs end up in one request that comes first, although a program URL stands
    // between them. The unknown program URL and the web address yield nothing, which leaves two
    // requests.
    const auto requests = AppDelegate::openRequests(
        {fileUrl(folders[0]), QStringLiteral("pallesk://open?path=/tmp&placement=other"), fileUrl(folders[1]),
         QStringLiteral("pallesk://nothing"), QStringLiteral("https://example.org/"), fileUrl(folders[2])});
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].urls, (QList<QUrl>{QUrl::fromLocalFile(folders[0]), QUrl::fromLocalFile(folders[1]),
                                             QUrl::fromLocalFile(folders[2])}));
    EXPECT_EQ(requests[0].placement, OpenRequest::Placement::activePane);
    EXPECT_EQ(requests[1].placement, OpenRequest::Placement::otherPane);
    EXPECT_TRUE(AppDelegate::openRequests({QStringLiteral("garbage")}).isEmpty());
}

TEST_F(AppDelegateTest, RequestsWaitForTheLaunchAndArriveInOrder)
{
    EXPECT_TRUE(delegate->isLaunching());
    // Arrives before the launch has finished, so it must be held back: no window may exist until
    // finishLaunching().
    delegate->handleOpenURLs({fileUrl(folders[2])});
    delegate->handleOpenURLs({QStringLiteral("pallesk://open?path=") + folders[3]});
    EXPECT_TRUE(delegate->windowControllers().isEmpty());

    delegate->finishLaunching();
    EXPECT_FALSE(delegate->isLaunching());
    ASSERT_EQ(delegate->windowControllers().size(), 1);
    auto* window = delegate->windowControllers().first();
    EXPECT_TRUE(window->isVisible());
    // The stored tab a comes first, then one tab per request in order of arrival, c before d.
    EXPECT_EQ(leftPaths(window), (QStringList{folders[0], folders[2], folders[3]}));
}

TEST_F(AppDelegateTest, ClosingTheLastWindowQuits)
{
    delegate->finishLaunching();
    // The launch opened one window, so there are now two; only closing the second may raise the
    // counter.
    delegate->openNewMainWindow();
    auto* first = delegate->windowControllers().first();
    EXPECT_EQ(first->size(), QSize(MainWindowController::initialWidth, MainWindowController::initialHeight));
    EXPECT_EQ(first->minimumSize(),
              QSize(MainWindowController::minimumWidth, MainWindowController::minimumHeight));
    first->close();
    // The effects of closing are checked only after the event loop has run.
    Testing::settle();
    EXPECT_EQ(quits, 0);
    delegate->windowControllers().first()->close();
    Testing::settle();
    EXPECT_TRUE(delegate->windowControllers().isEmpty());
    EXPECT_EQ(quits, 1);
}

TEST_F(AppDelegateTest, WithTheStatusItemClosingTheLastWindowKeepsRunningAndARequestOpensANewOne)
{
    // The launch's tray item decides (none offscreen); a shown one keeps the application.
    delegate->finishLaunching();
    // Must follow finishLaunching(), which sets this itself and would overwrite the value.
    delegate->setKeptReachableByStatusItem(true);
    delegate->windowControllers().first()->close();
    Testing::settle();
    EXPECT_TRUE(delegate->windowControllers().isEmpty());
    EXPECT_EQ(quits, 0);

    delegate->handleOpenURLs({fileUrl(folders[3])});
    ASSERT_EQ(delegate->windowControllers().size(), 1);
    // Looks at the last tab only, because a new window can bring back stored tabs ahead of the
    // requested one.
    EXPECT_EQ(leftPaths(delegate->windowControllers().first()).last(), folders[3]);
}

TEST_F(AppDelegateTest, ReopeningOpensAWindowOnlyWhenNoneIsVisible)
{
    delegate->finishLaunching();
    // One window is visible, so reopening must not add another.
    delegate->handleReopen();
    EXPECT_EQ(delegate->windowControllers().size(), 1);
    // QWidget::isVisible() stays true for a minimised window, yet a second window is expected:
    // reopening has to count a minimised one as not visible.
    delegate->windowControllers().first()->showMinimized();
    Testing::settle();
    delegate->handleReopen();
    EXPECT_EQ(delegate->windowControllers().size(), 2);
}

TEST_F(AppDelegateTest, QuittingAndClosingAskWhileTerminalsRunCommands)
{
    Testing::RunningTerminals running;
    delegate->finishLaunching();
    delegate->openNewMainWindow();
    ASSERT_EQ(delegate->windowControllers().size(), 2);
    auto* first = delegate->windowControllers().at(0);
    auto* second = delegate->windowControllers().at(1);

    // Two in the first window (one in a background tab of the right side), one in the second.
    auto* right = first->browserViewController()->dualPaneViewController()->rightTabs();
    right->openNewTab();
    // The new tab is at index 1; selecting index 0 puts it in the background, which shows that
    // hidden tabs count too.
    right->selectTab(0, false);
    running.panes = {first->browserViewController()->dualPaneViewController()->leftTabs()->panes().at(0),
                     right->panes().at(1),
                     second->browserViewController()->dualPaneViewController()->leftTabs()->panes().at(0)};
    EXPECT_EQ(delegate->runningTerminalCount(), 3);

    // Quitting counts the terminals of all windows, 2 + 1 = 3, and asks on the first window.
    delegate->requestQuit();
    auto* question = Testing::shownAlert(first);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), QStringLiteral("Quit Pallesk while 3 Terminals are running commands?"));
    EXPECT_EQ(question->informativeText(), QStringLiteral("What’s running in them will stop."));
    Testing::answer(question, QStringLiteral("Cancel"));
    EXPECT_EQ(delegate->windowControllers().size(), 2);

    // Closing counts just this window's terminals, hence 2 instead of 3.
    first->close();
    Testing::settle();
    auto* closing = Testing::shownAlert(first);
    ASSERT_NE(closing, nullptr);
    EXPECT_EQ(closing->text(), QStringLiteral("Close the window while 2 Terminals are running commands?"));
    Testing::answer(closing, QStringLiteral("Cancel"));
    EXPECT_TRUE(first->isVisible());
    // The cancelled attempt left the window open, so closing it again must ask again; this time
    // the answer lets it go.
    first->close();
    Testing::settle();
    Testing::answer(Testing::shownAlert(first), QStringLiteral("Close"));
    EXPECT_EQ(delegate->windowControllers(), QList<MainWindowController*>{second});

    // With no command running, the second window must close without a question.
    running.panes.clear();
    second->close();
    Testing::settle();
    EXPECT_TRUE(delegate->windowControllers().isEmpty());
}

TEST_F(AppDelegateTest, QuittingAndClosingTheLastWindowAskWhileEditedServerFilesAreNotOnTheirServers)
{
    delegate->finishLaunching();
    // A copy opened for editing and saved: its change has not reached the server yet.
    const QString copy = folder.write("cache/notes.txt", "opened");
    FileItem item;
    item.path = folder.filePath("server-notes.txt");
    item.name = QStringLiteral("notes.txt");
    // A bare object is enough to identify the pane; the other two members stay empty.
    QObject pane;
    ServerFileEditor::shared().openForEditing(copy, item, LocalFileSystemProvider::create("elsewhere"),
                                              ServerFileEditor::Pane{&pane, {}, {}});
    // Different content written after the file was opened is what makes the copy unsynced; the
    // assertion below makes sure of that before the actual test.
    folder.write("cache/notes.txt", "edited, not uploaded");
    ASSERT_EQ(ServerFileEditor::shared().unsyncedCopies(), QStringList{copy});

    // Unlike with running terminals, the question appears after the window has closed, so
    // cancelling has to open a window again.
    delegate->windowControllers().first()->close();
    Testing::settle();
    QWidget elsewhere; // the closed window is gone; the question is the application's
    auto* closing = Testing::shownAlert(&elsewhere);
    ASSERT_NE(closing, nullptr);
    EXPECT_EQ(closing->text(), QStringLiteral("\u201Cnotes.txt\u201D isn\u2019t saved to its server."));
    Testing::answer(closing, QStringLiteral("Cancel"));
    EXPECT_EQ(quits, 0);
    ASSERT_EQ(delegate->windowControllers().size(), 1) << "staying opens a window again";

    // The copy is still not on its server, so quitting asks once more, and "Quit" raises the
    // counter.
    delegate->requestQuit();
    auto* quitting = Testing::shownAlert(delegate->windowControllers().first());
    ASSERT_NE(quitting, nullptr);
    Testing::answer(quitting, QStringLiteral("Quit"));
    EXPECT_EQ(quits, 1);
}

TEST(AppSettings, StoredValuesOfAnotherTypeReadAsTheirDefaults)
{
    Testing::TemporaryFolder folder;
    // Uses a store in its own folder, so the standard defaults stay untouched.
    Defaults defaults(QStringLiteral("settings"), folder.path());
    EXPECT_EQ(AppSettings::maximumConcurrentTransfers(defaults), 3);
    // Numbers are limited to 1 to 8: 0 and -3 become 1, 20 becomes 8, and 5 stays.
    for (const auto& [stored, expected] :
         std::vector<std::pair<qint64, int>>{{0, 1}, {20, 8}, {5, 5}, {-3, 1}}) {
        defaults.setInteger(QStringLiteral("MaximumConcurrentTransfers"), stored);
        EXPECT_EQ(AppSettings::maximumConcurrentTransfers(defaults), expected) << stored;
    }
    // A string is not converted to a number: "6" gives the default 3, and likewise "no" below
    // reads as the default true.
    defaults.setString(QStringLiteral("MaximumConcurrentTransfers"), QStringLiteral("6"));
    EXPECT_EQ(AppSettings::maximumConcurrentTransfers(defaults), 3);
    defaults.setString(QStringLiteral("SharesAnonymousUsage"), QStringLiteral("no"));
    EXPECT_TRUE(AppSettings::sharesAnonymousUsage(defaults));
    defaults.setBoolean(QStringLiteral("NotifiesAboutTransfers"), false);
    EXPECT_FALSE(AppSettings::notifiesAboutTransfers(defaults));
    AppSettings::setPushService(QStringLiteral("ntfy"), defaults);
    EXPECT_EQ(defaults.string(QStringLiteral("PushService")), QStringLiteral("ntfy"));
    // Setting no service removes the key instead of storing an empty value.
    AppSettings::setPushService(std::nullopt, defaults);
    EXPECT_FALSE(defaults.contains(QStringLiteral("PushService")));
    // Two dots mean a version of three parts, as in "1.2.3".
    EXPECT_EQ(AppInfo::osVersion().count(u'.'), 2);
}

TEST_F(AppDelegateTest, ALaterWindowOpensAtTheSavedFrame)
{
    delegate->finishLaunching();
    auto* first = delegate->windowControllers().first();
    first->resize(900, 500);
    first->move(40, 30);
    // Lets the resize and move take effect, so that the geometry read next is the one that gets
    // saved.
    Testing::settle();
    const QRect frame = first->geometry();
    // This is the last window, but quitting only raises the counter, so the delegate can open
    // another.
    first->close();
    Testing::settle();

    delegate->openNewMainWindow();
    Testing::settle();
    EXPECT_EQ(delegate->windowControllers().first()->geometry(), frame);

    // The window cannot be made smaller than its minimum.
    auto* window = delegate->windowControllers().first();
    // Qt limits the requested size to the window's minimum size.
    window->resize(300, 200);
    EXPECT_EQ(window->size(), QSize(MainWindowController::minimumWidth, MainWindowController::minimumHeight));
}

TEST(RunningCommandsAlert, CountsTerminalsInItsSentences)
{
    // The third argument serves twice: it begins the sentence and labels the first button. A count
    // of 1 takes the singular wording, "a Terminal is" and "in it".
    const auto one = makeRunningCommandsAlert(1, QStringLiteral("the window"), QStringLiteral("Close"));
    EXPECT_EQ(one.messageText, QStringLiteral("Close the window while a Terminal is running a command?"));
    EXPECT_EQ(one.informativeText, QStringLiteral("What’s running in it will stop."));
    EXPECT_EQ(one.buttons, (QStringList{QStringLiteral("Close"), QStringLiteral("Cancel")}));
    const auto three = makeRunningCommandsAlert(3, QStringLiteral("Pallesk"), QStringLiteral("Quit"));
    EXPECT_EQ(three.messageText, QStringLiteral("Quit Pallesk while 3 Terminals are running commands?"));
    EXPECT_EQ(three.buttons.first(), QStringLiteral("Quit"));
}

TEST_F(AppDelegateTest, TransferHistoryOpensFromTheWindowMenuAndShowsAFolderInANewTab)
{
    delegate->finishLaunching();
    auto* window = delegate->windowControllers().first();
    TransferRecord record;
    record.id = QUuid::createUuid();
    record.title = QStringLiteral("Copied “a.txt” to “c”");
    record.destinationLocation = QStringLiteral("~/c");
    // This path is what showing the record opens, as the tab list checked below confirms.
    record.destinationFolderPath = folders[2];
    record.startedAt = record.endedAt = QDateTime::currentDateTimeUtc();
    TransferHistory::shared().setRecords({record});

    CommandItem item{CommandItem::Kind::menuItem, TransfersViewController::showTransferHistoryCommand};
    EXPECT_TRUE(CommandRouter::shared().validate(item, window));
    EXPECT_TRUE(CommandRouter::shared().perform(Command{TransfersViewController::showTransferHistoryCommand},
                                                window));
    auto* history = TransferHistoryWindowController::sharedIfExists();
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(history->isVisible());

    // Row 0 is the only record; showInPallesk() acts on the selected row, so the selection comes
    // first.
    history->tableView()->selectRow(0);
    history->showInPallesk();
    auto* tabs = window->browserViewController()->dualPaneViewController()->leftTabs();
    // The folder opens in a new tab after a and is selected, leaving the existing tab as it was.
    EXPECT_EQ(leftPaths(window), (QStringList{folders[0], folders[2]}));
    EXPECT_EQ(tabs->selectedIndex(), 1);
    history->close();
    // Waits so that no history write is still under way when the fixture is torn down.
    TransferHistory::shared().waitForPendingWrites();
}

TEST_F(AppDelegateTest, SettingsAndFeedbackOpenOneWindowEachAndTheStoredShortcutsApply)
{
    // Stored before the launch, because the menus take up their shortcuts then.
    Defaults::standard().setData(QStringLiteral("KeyboardShortcuts"),
                                 R"({"File › New Tab": {"key": "j", "modifierRawValue": 1572864}})");
    delegate->finishLaunching();
    auto* window = delegate->windowControllers().first();
    QAction* newTab = nullptr;
    for (auto* top : window->menuBar()->actions()) {
        for (auto* item : top->menu()->actions()) {
            // Menus and items are found by their exact texts, so renaming either makes the search
            // come up empty.
            if (top->text() == "File" && item->text() == "New Tab")
                newTab = item;
        }
    }
    // Ends the test if nothing was found, as the next line dereferences the pointer.
    ASSERT_TRUE(newTab);
    EXPECT_EQ(newTab->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_J));

    // Shortcuts fire only in the active window, so the key press has to wait for activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
    auto& settings = SettingsWindowController::shared();
    EXPECT_TRUE(settings.isVisible());
    // Opens the settings a second time, now by command; the count below must still be 1, as the
    // same window is reused.
    EXPECT_TRUE(CommandRouter::shared().perform(Command{QStringLiteral("showSettings")}, window));
    // Held in a variable because each call returns a new list, and begin() and end() must come
    // from the same one.
    const auto topLevels = QApplication::topLevelWidgets();
    const auto settingsWindows = std::count_if(topLevels.begin(), topLevels.end(), [](QWidget* widget) {
        return qobject_cast<SettingsWindowController*>(widget) != nullptr;
    });
    EXPECT_EQ(settingsWindows, 1);
    settings.close();

    CommandItem feedback{CommandItem::Kind::menuItem, QStringLiteral("showFeedback")};
    EXPECT_TRUE(CommandRouter::shared().validate(feedback, window));
    EXPECT_TRUE(CommandRouter::shared().perform(Command{QStringLiteral("showFeedback")}, window));
    EXPECT_TRUE(FeedbackWindowController::shared().isVisible());
    FeedbackWindowController::shared().close();
}
