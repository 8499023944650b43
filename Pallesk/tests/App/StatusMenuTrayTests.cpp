/*
 * Drives the status menu on a live X desktop, with real windows, a tray host and pointer clicks.
 * Helper processes provide windows of chosen names, xprop tells which window is active and xdotool
 * moves and clicks the pointer. The fixture waits for the tray before it creates the delegate. One
 * test builds its own controller, while the others use the one that finishLaunching gives the
 * delegate. The window manager and the tray host act in their own time, so their effects are
 * polled for.
 */
#include "StatusMenuController.h"

#include "AppDelegate.h"
#include "BrowserSplitViewController.h"
#include "Defaults.h"
#include "DualPaneViewController.h"
#include "MainWindowController.h"
#include "OpenApplications.h"
#include "PaneTabsStorage.h"
#include "PaneTabsViewController.h"
#include "PaneViewController.h"
#include "QueuedCalls.h"
#include "StandardLocation.h"
#include "TemporaryFolder.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;

// Under Xvfb with openbox (which lists its clients) and trayer (a tray host), started by run-with-tray.sh.

namespace {

// The window xprop names as active, as a number.
quint32 activeWindow()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    if (!xprop.waitForFinished(30000))
        return 0;
    const QString text = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    bool ok = false;
    // The id is the last word of the line: from "window id # 0x1400003" the section is
    // "0x1400003", which base 16 accepts with its prefix and turns into 20971523. A last word that
    // is no number gives 0, the same result as a failed xprop.
    const quint32 window = text.section(u' ', -1).toUInt(&ok, 16);
    return ok ? window : 0;
}

std::unique_ptr<QProcess> startWindow(const QString& name)
{
    // The caller has to keep the returned pointer for as long as it needs the window, because
    // destroying a QProcess kills its program.
    auto process = std::make_unique<QProcess>();
    process->start(QStringLiteral(PALLESK_TRAY_TEST_WINDOW), {name});
    // An EXPECT and not an ASSERT, since GoogleTest's fatal checks return without a value and so
    // cannot stand in a function that returns one.
    EXPECT_TRUE(process->waitForStarted(30000));
    return process;
}

// The listed application whose windows have that class.
std::optional<OpenApplication> application(const QString& windowClass)
{
    // A list that cannot be read and a class that is not in it both give no value, so callers can
    // simply poll until one appears.
    const auto listed = OpenApplications::list();
    if (!listed)
        return std::nullopt;
    for (const auto& found : *listed) {
        if (found.windowClass == windowClass.toUtf8())
            return found;
    }
    return std::nullopt;
}

QAction* item(QMenu* menu, const QString& title)
{
    // Looks at the top level only and returns null without reporting a failure, so the title has
    // to be one the menu is known to show. Items of a submenu are reached by clicks instead.
    Q_EMIT menu->aboutToShow();
    for (auto* action : menu->actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

// A real click of the pointer at a point of the screen (xdotool), as a user's.
void clickAt(const QPoint& point)
{
    // Starting at -1 makes the check below fail unless the run really reports 0.
    int status = -1;
    Testing::runProgram(QStringLiteral("xdotool"),
                        {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                         QStringLiteral("click"), QStringLiteral("1")},
                        &status);
    EXPECT_EQ(status, 0);
}

// The centre of the item of that title in a shown menu, on the screen; none without it.
std::optional<QPoint> itemCentre(QMenu* menu, const QString& title)
{
    // The menu is not announced as about to show here: it is already open, and an update could
    // replace the items about to be clicked. Their geometry is laid out in the menu's own
    // coordinates, while xdotool needs those of the screen.
    for (auto* action : menu->actions()) {
        if (action->text() == title)
            return menu->mapToGlobal(menu->actionGeometry(action).center());
    }
    return std::nullopt;
}

class StatusMenuTrayTest : public ::testing::Test {
protected:
    Testing::TemporaryFolder folder;
    std::unique_ptr<AppDelegate> delegate;
    int quits = 0;

    void SetUp() override
    {
        // The stored tabs and window state are shared by the tests of this process, so they are
        // cleared before the known folders are saved.
        for (const char* key : {"PaneTabs.left", "PaneTabs.right", "MainWindow", "BrowserSplit", "Pallesk"})
            Defaults::standard().remove(QString::fromLatin1(key));
        saveTabsState(PaneTabsState{{PaneLocation{folder.makeFolder("left")}}, 0}, PaneSide::left);
        saveTabsState(PaneTabsState{{PaneLocation{folder.makeFolder("right")}}, 0}, PaneSide::right);
        // The tray host is a separate program that may still be starting, and the delegate should
        // find a tray from the beginning.
        ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 30000))
            << "no tray host";
        delegate = std::make_unique<AppDelegate>();
        // The hook only counts, so a test can go on after a quit and check for a second one.
        delegate->quitApplication = [this] { ++quits; };
    }

    void TearDown() override
    {
        for (auto* window : delegate->windowControllers())
            window->deleteLater();
        delegate.reset();
        Testing::settle();
        // Deferred deletions may be left over after settling, so they are delivered here and no
        // window reaches into the next test.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

TEST_F(StatusMenuTrayTest, OpenAppsListsTheDesktopsApplicationsAndSwitchesToOne)
{
    // Alpha has a desktop entry that names it; Beta is named by its window class.
    Testing::TemporaryFolder applications;
    // StartupWMClass ties the window class "AlphaTool" to this entry, which is why the menu is
    // expected to show "Alpha Editor" and not the class.
    applications.write(
        "applications/alpha-tool.desktop",
        "[Desktop Entry]\nType=Application\nName=Alpha Editor\nExec=true\nStartupWMClass=AlphaTool\n");
    // The variable names the folder above "applications", where desktop entries are looked up. It
    // is set before the controller exists and before a window is listed.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(applications.path()));
    // A local object ends with the test body, before TearDown destroys the delegate it refers to.
    StatusMenuController controller(*delegate);
    controller.install();
    // Gives this process a window, which accounts for the third entry counted below.
    delegate->openNewMainWindow();
    const auto alpha = startWindow(QStringLiteral("AlphaTool"));
    // Waiting for Alpha before Beta is started fixes the order, so Beta is the last to appear and
    // ends up active.
    ASSERT_TRUE(QTest::qWaitFor([] { return application("AlphaTool").has_value(); }, 30000));
    const auto beta = startWindow(QStringLiteral("BetaTool"));
    ASSERT_TRUE(QTest::qWaitFor([] { return application("BetaTool").has_value(); }, 30000));
    // The window manager activates a new window: Beta's.
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            const auto beta = application("BetaTool");
            return beta && beta->windows.contains(activeWindow());
        },
        10000));

    auto* menu = controller.menu();
    Q_EMIT menu->aboutToShow();
    QStringList apps;
    bool inApps = false;
    for (const auto* action : menu->actions()) {
        // A separator with the text "Open Apps" starts the section and the next separator of
        // another text ends it, so just the items between them are collected.
        if (action->isSeparator()) {
            inApps = action->text() == QStringLiteral("Open Apps");
            continue;
        }
        if (inApps)
            apps.append(action->text() + (action->isChecked() ? " (checked)" : ""));
    }
    EXPECT_TRUE(apps.contains("Alpha Editor")) << apps.join(", ").toStdString();
    EXPECT_TRUE(apps.contains("BetaTool (checked)")) << apps.join(", ").toStdString();
    // A missing entry would have index -1 and could pass this comparison, so the two checks above
    // have to hold as well.
    EXPECT_LT(apps.indexOf("Alpha Editor"), apps.indexOf("BetaTool (checked)"));
    // This process's own window is listed as well.
    EXPECT_EQ(apps.size(), 3) << apps.join(", ").toStdString();

    // Choosing the other one activates its window.
    item(menu, QStringLiteral("Alpha Editor"))->trigger();
    // Activation goes through the window manager, so the result is read back from the desktop and
    // not from the menu's check mark.
    EXPECT_TRUE(QTest::qWaitFor(
        [] {
            const auto alpha = application("AlphaTool");
            return alpha && alpha->windows.contains(activeWindow());
        },
        10000));

    // Choosing this process's own entry brings its main window forward, as "Pallesk" does.
    const auto listed = OpenApplications::list();
    ASSERT_TRUE(listed);
    // The entry is found by its flag and its name is read from the list, so the test does not
    // depend on what the desktop calls this process.
    const auto own = std::find_if(listed->cbegin(), listed->cend(),
                                  [](const OpenApplication& app) { return app.isThisApplication; });
    ASSERT_NE(own, listed->cend());
    item(menu, own->name)->trigger();
    // Under X11 winId() is the id of the X window, so it can be compared with the number xprop
    // prints.
    const auto window = quint32(delegate->windowControllers().first()->winId());
    EXPECT_TRUE(QTest::qWaitFor([&] { return activeWindow() == window; }, 30000));
    alpha->kill();
    beta->kill();
    // Waiting after the kill lets both programs end before their QProcess objects are destroyed.
    alpha->waitForFinished();
    beta->waitForFinished();
}

TEST_F(StatusMenuTrayTest, WithTheTrayShownClosingTheLastWindowKeepsRunningUntilQuit)
{
    delegate->finishLaunching();
    auto* controller = delegate->statusMenuController();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->statusItem()->isVisible());
    ASSERT_EQ(delegate->windowControllers().size(), 1);
    delegate->windowControllers().first()->close();
    // Closing takes effect through the event loop, so the list of windows does not empty at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate->windowControllers().isEmpty(); }, 30000));
    // The quit would come on a later turn of the event loop.
    ASSERT_TRUE(Testing::runQueuedCalls());
    // The wait above comes first because a count read straight after the close would be 0 even if
    // a quit were on its way.
    EXPECT_EQ(quits, 0);

    item(controller->menu(), QStringLiteral("Quit Pallesk"))->trigger();
    EXPECT_EQ(quits, 1);

    // Switched off in the settings: no item, and the last window's close quits again.
    controller->setShown(false);
    EXPECT_FALSE(controller->statusItem()->isVisible());
    delegate->openNewMainWindow();
    delegate->windowControllers().first()->close();
    Testing::settle();
    // The counter stands at 1 from the menu's Quit, which did not end the process, so this close
    // has to raise it to 2.
    EXPECT_TRUE(QTest::qWaitFor([&] { return quits == 2; }, 30000));
}

TEST_F(StatusMenuTrayTest, AClickOnTheTrayItemOpensItsMenuWhoseSubmenuOpensAPlaceInANewTab)
{
    const QString documents = StandardLocation::Folders::standard().documents;
    ASSERT_TRUE(QDir().mkpath(documents));
    delegate->finishLaunching();
    auto* controller = delegate->statusMenuController();
    ASSERT_NE(controller, nullptr);
    // Two things have to be ready before the click: the tray host must have given the item a place
    // on the screen, and the search for places must have finished, or the menu would lack
    // Documents.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return controller->statusItem()->geometry().isValid() &&
                   !controller->statusItem()->geometry().isEmpty() && !controller->places().isEmpty();
        },
        10000));
    auto* tabs = delegate->windowControllers()
                     .first()
                     ->browserViewController()
                     ->dualPaneViewController()
                     ->activeTabs();
    // The count is compared with this value and not with a fixed number, so the check holds for
    // whatever tabs the window opened with.
    const auto before = tabs->panes().size();

    // The tray host passes the click on: the menu opens under the pointer.
    clickAt(controller->statusItem()->geometry().center());
    auto* menu = controller->menu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 30000)) << "no menu";
    // The other way of the places is a submenu, reached without a modifier key.
    const auto submenuItem = itemCentre(menu, QStringLiteral("Open in New Tab"));
    ASSERT_TRUE(submenuItem);
    clickAt(*submenuItem);
    QMenu* alternates = nullptr;
    // The submenu opens some time after the click, so the items are searched again on each poll
    // until one has a visible menu.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (auto* action : menu->actions()) {
                if (action->menu() && action->menu()->isVisible())
                    alternates = action->menu();
            }
            return alternates != nullptr;
        },
        5000))
        << "no submenu";
    const auto documentsItem = itemCentre(alternates, QStringLiteral("Documents in New Tab"));
    ASSERT_TRUE(documentsItem);
    clickAt(*documentsItem);

    // Only the tab count shows that the click arrived, so it is awaited before the menu and the
    // path are checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->panes().size() == before + 1; }, 30000));
    // Choosing an item in the submenu has to close the outer menu too.
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(tabs->selectedPane()->history().currentPath, documents);
}
