/*
 * Checks the contents of the status menu, what its items do and how its icon is painted, without
 * needing a tray. The fixture resets the shared settings, gives each pane side one temporary
 * folder and installs a controller whose places arrive later from a pool. item() and lines()
 * announce the menu as about to show before they read it, as a real opening would. Folders load
 * asynchronously, so checks of a pane's path wait where an existing pane navigates.
 */
#include "StatusMenuController.h"

#include "AppDelegate.h"
#include "BrowserSplitViewController.h"
#include "Defaults.h"
#include "DualPaneViewController.h"
#include "MainWindowController.h"
#include "PaneTabsStorage.h"
#include "PaneTabsViewController.h"
#include "PaneViewController.h"
#include "SMBDestination.h"
#include "SavedServerStore.h"
#include "SettingsModel.h"
#include "SettingsWindowController.h"
#include "StandardLocation.h"
#include "TemporaryFolder.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

// The item of that title in the menu or in one of its submenus.
QAction* item(QMenu* menu, const QString& title)
{
    // The signal gives the controller its chance to bring the menu up to date, so settings or
    // servers changed since the last call are seen.
    Q_EMIT menu->aboutToShow();
    for (auto* action : menu->actions()) {
        if (action->text() == title)
            return action;
        // The search goes one level down and takes the first match in menu order. Titles must
        // match in full, so "Documents" finds the place itself and "Documents in New Tab" the
        // submenu's item.
        if (action->menu()) {
            for (auto* inner : action->menu()->actions()) {
                if (inner->text() == title)
                    return inner;
            }
        }
    }
    ADD_FAILURE() << "no item " << title.toStdString();
    return nullptr;
}

// The menu's lines: titles, "-" for a separator, "== NAME" for a section header.
QStringList lines(QMenu* menu)
{
    Q_EMIT menu->aboutToShow();
    QStringList found;
    for (const auto* action : menu->actions()) {
        // Qt stores a section header as a separator with a text, so the text alone tells the two
        // apart.
        if (action->isSeparator())
            found.append(action->text().isEmpty() ? QStringLiteral("-") : "== " + action->text());
        else
            found.append(action->text() + (action->isChecked() ? " (checked)" : "") +
                         (action->isEnabled() ? "" : " (off)"));
    }
    return found;
}

class StatusMenuTest : public ::testing::Test {
protected:
    Testing::TemporaryFolder folder;
    QString documents;
    std::unique_ptr<AppDelegate> delegate = std::make_unique<AppDelegate>();
    StatusMenuController* controller = nullptr;
    int quits = 0;

    void SetUp() override
    {
        // Counting replaces the real quit, so the test process lives on and can check how often a
        // quit was asked for.
        delegate->quitApplication = [this] { ++quits; };
        // The standard defaults outlive a single test; tabs or window state left by an earlier one
        // would otherwise shape the next window.
        for (const char* key :
             {"PaneTabs.left", "PaneTabs.right", "MainWindow", "BrowserSplit", "DualPane", "Pallesk"})
            Defaults::standard().remove(QString::fromLatin1(key));
        Defaults::standard().remove(StatusMenuController::opensInNewTabKey);
        Defaults::standard().remove(SavedServerStore::defaultsKey);
        // The shared store keeps its servers in memory, so it has to load again after its key is
        // removed.
        SavedServerStore::shared().load();
        documents = StandardLocation::Folders::standard().documents;
        // Documents has to exist before the controller looks for places, as the tests open it.
        QDir().mkpath(documents);
        // One tab per side, with index 0 selected, is the starting point for the tab counts in the
        // tests.
        saveTabsState(PaneTabsState{{PaneLocation{folder.makeFolder("left")}}, 0}, PaneSide::left);
        saveTabsState(PaneTabsState{{PaneLocation{folder.makeFolder("right")}}, 0}, PaneSide::right);
        // The delegate is also passed as the parent, so the controller goes with it in TearDown
        // and must not be deleted by hand.
        controller = new StatusMenuController(*delegate, delegate.get());
        // No value here leaves out the section of open applications, which keeps the expected
        // lines independent of the desktop the tests run on.
        controller->openApplications = [] { return std::nullopt; };
        controller->install();
        // The places are looked for on the pool.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !controller->places().isEmpty(); }, 30000));
    }

    void TearDown() override
    {
        for (auto* window : delegate->windowControllers())
            window->deleteLater();
        delegate.reset();
        Testing::settle();
        // Qt handles deferred deletions from an event loop and not in a plain round of event
        // processing, so those still pending are delivered by hand here.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Defaults::standard().remove(StatusMenuController::opensInNewTabKey);
    }

    [[nodiscard]] DualPaneViewController* dualPane() const
    {
        // Needs an open window: first() must not be called on an empty list.
        return delegate->windowControllers().first()->browserViewController()->dualPaneViewController();
    }
    [[nodiscard]] QStringList activePaths() const
    {
        return Testing::currentPaths(dualPane()->activeTabs()->panes());
    }
};

} // namespace

TEST_F(StatusMenuTest, TheMenuListsPlacesServersAndCommandsInOrder)
{
    QStringList expected{"Pallesk", "New Window", "-", "== Favorites"};
    QStringList alternates;
    // The submenu repeats the places in the same order, each with a suffix, so both expectations
    // grow in one loop.
    for (const auto& location : StandardLocation::sidebarLocations()) {
        expected.append(location.title);
        alternates.append(location.title + " in New Tab");
    }
    // With no saved server the "Servers" header is followed directly by "Connect to Server…",
    // without a submenu of its own.
    expected << "Open in New Tab"
             << "-"
             << "== Servers"
             << "Connect to Server…"
             << "-"
             << "Settings…"
             << "Quit Pallesk";
    EXPECT_EQ(lines(controller->menu()), expected);
    EXPECT_TRUE(expected.contains("Documents"));
    auto* submenu = item(controller->menu(), "Open in New Tab");
    ASSERT_TRUE(submenu && submenu->menu());
    EXPECT_EQ(lines(submenu->menu()), alternates);

    // A saved server joins its section; running applications come in their own section, the active one
    // checked. Without a tray (offscreen) there is no item, and closing the last window quits.
    SavedServer server;
    server.id = QUuid::createUuid();
    server.name = QStringLiteral("Box");
    server.destination = SMBDestination{"box.example", QStringLiteral("share"), std::nullopt};
    SavedServerStore::shared().addIfNew(server);
    controller->openApplications = [] {
        return QList<OpenApplication>{{"Editor", {}, "Editor", {1}, false, false},
                                      {"Pallesk", {}, "Pallesk", {2}, true, true}};
    };
    const auto shown = lines(controller->menu());
    const auto servers = shown.indexOf("== Servers");
    EXPECT_EQ(shown.mid(servers, 4),
              (QStringList{"== Servers", "Box", "Open in New Tab", "Connect to Server…"}));
    // lines() yields one line per action, so a line's index is also the action's. The server's
    // submenu sits two after the header; searching by title would find the submenu of the
    // favorites, which has the same name and comes first. value() gives null when the index is out
    // of range.
    auto* serverSubmenu = controller->menu()->actions().value(servers + 2);
    ASSERT_TRUE(serverSubmenu && serverSubmenu->menu());
    EXPECT_EQ(lines(serverSubmenu->menu()), QStringList{"Box in New Tab"});
    EXPECT_EQ(shown.mid(shown.indexOf("== Open Apps"), 3),
              (QStringList{"== Open Apps", "Editor", "Pallesk (checked)"}));
    EXPECT_FALSE(controller->statusItem()->isVisible());
    EXPECT_EQ(QSystemTrayIcon::isSystemTrayAvailable(), false);
    // The store is shared with the other tests, so the server must not stay in it.
    SavedServerStore::shared().remove(server);
}

TEST_F(StatusMenuTest, DocumentsOpensInTheActivePaneOrANewTabAndItsSubmenuTheOtherWay)
{
    // No window: one opens first, and Documents opens in its active pane.
    ASSERT_TRUE(delegate->windowControllers().isEmpty());
    item(controller->menu(), "Documents")->trigger();
    ASSERT_EQ(delegate->windowControllers().size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return activePaths() == QStringList{documents}; }, 30000))
        << activePaths().join(", ").toStdString();

    // The submenu's item: a new tab after the selected one, selected.
    dualPane()->activeTabs()->openNewTab();
    // Selecting the first of the two tabs makes the position telling: the new tab must land at
    // index 1, between them, and not at the end.
    dualPane()->activeTabs()->selectTab(0, false);
    auto* inNewTab = item(controller->menu(), "Documents in New Tab");
    ASSERT_TRUE(inNewTab);
    inNewTab->trigger();
    EXPECT_EQ(dualPane()->activeTabs()->panes().size(), 3);
    EXPECT_EQ(dualPane()->activeTabs()->selectedIndex(), 1);
    EXPECT_EQ(dualPane()->activeTabs()->selectedPane()->history().currentPath, documents);

    // The setting makes a new tab the rule; the submenu then opens in the active pane.
    Defaults::standard().setBoolean(StatusMenuController::opensInNewTabKey, true);
    // The same item that navigated the pane before now adds the fourth tab, and the submenu
    // changes its name to the other way.
    item(controller->menu(), "Documents")->trigger();
    EXPECT_EQ(dualPane()->activeTabs()->panes().size(), 4);
    EXPECT_TRUE(item(controller->menu(), "Open in Current Tab"));
    // The selected tab already shows Documents, so it is moved elsewhere first; otherwise the wait
    // below would succeed even if the item did nothing.
    const QString elsewhere = folder.makeFolder("elsewhere");
    dualPane()->showLocalFolder(elsewhere);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return dualPane()->activeTabs()->selectedPane()->history().currentPath == elsewhere; }, 30000));
    auto* inCurrentTab = item(controller->menu(), "Documents in Current Tab");
    ASSERT_TRUE(inCurrentTab);
    inCurrentTab->trigger();
    // Still four tabs: the item reused the selected one.
    EXPECT_EQ(dualPane()->activeTabs()->panes().size(), 4);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return dualPane()->activeTabs()->selectedPane()->history().currentPath == documents; }, 30000));

    // New Window and Quit go to the delegate.
    item(controller->menu(), "New Window")->trigger();
    EXPECT_EQ(delegate->windowControllers().size(), 2);
    item(controller->menu(), "Quit Pallesk")->trigger();
    EXPECT_EQ(quits, 1);
}

TEST(StatusMenuImageTest, TheRingAndArmsAreDrawnInTheColour)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels, and the corner check needs it to be transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // For a width of 32 the radius is 0.44 × 32 = 14.08 around (16, 16), so the ring crosses the
    // middle row near x = 30. The point (1, 1) is about 21 from the centre and lies outside.
    StatusMenuController::paintStatusImage(painter, QRectF(0, 0, 32, 32), QColor(200, 10, 10));
    painter.end();
    // On the ring (radius 0.44 w to the right of the centre), and at the centre where the arms start.
    EXPECT_GT(qAlpha(image.pixel(16 + 14, 16)), 128);
    EXPECT_EQ(qRed(image.pixel(16 + 14, 16)), 200);
    EXPECT_GT(qAlpha(image.pixel(16, 16)), 64);
    // Between the ring and the corner nothing.
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
}

TEST_F(StatusMenuTest, SettingsOpensTheSettingsWindowWhereTheItemCanBeHidden)
{
    // Launching gives the delegate a status menu controller of its own, apart from the fixture's.
    // The item is triggered in the fixture's menu, while the switch further down is checked on the
    // delegate's.
    delegate->finishLaunching();
    controller->menuNeedsUpdate();
    QAction* settings = nullptr;
    for (auto* action : controller->menu()->actions()) {
        if (action->text() == "Settings…")
            settings = action;
    }
    ASSERT_TRUE(settings);
    settings->trigger();
    auto& window = SettingsWindowController::shared();
    EXPECT_TRUE(window.isVisible());
    // The launch's tray item is the one the General page shows and hides.
    ASSERT_TRUE(delegate->statusMenuController());
    EXPECT_TRUE(window.model().isMenuBarIconShown());
    // One change in the model has to reach both the live controller and the stored setting.
    window.model().setMenuBarIconShown(false);
    EXPECT_FALSE(delegate->statusMenuController()->isShown());
    EXPECT_EQ(Defaults::standard().boolean(StatusMenuController::visibilityKey), false);
    // The window is shared and outlives the test, so it is closed here.
    window.close();
}
