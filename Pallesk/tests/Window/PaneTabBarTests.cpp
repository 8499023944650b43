/*
 * Drives a shown PaneTabBar with tab lists and synthetic events, then reads back widths, scroll
 * position, button states, callbacks and accessibility data. The fixture gives the row of tabs 600
 * points and runs pending events after a change, because layout is measured only once it has
 * settled. Gestures come back through the strip's callbacks with a tab index. A changed tab list
 * replaces the tab views, so tests fetch them again after such a change.
 */
#include "PaneTabBar.h"

#include "PaneTabView.h"
#include "ProgressSpinner.h"
#include "TabsScrollView.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

// The strip is 28 points high; its new-tab button (24) and trailing inset (4) leave the scroller 28 points
// narrower than the strip while nothing overflows.
constexpr int fixedButtonsWidth = 28;

// Titles and paths derive from the index alone, so two calls with the same count give equal lists.
// The test for kept views relies on this. The last two values mean no server and not connecting.
QList<PaneTabBar::Tab> localTabs(int count)
{
    QList<PaneTabBar::Tab> tabs;
    for (int index = 0; index < count; ++index)
        tabs.append({QStringLiteral("Folder %1").arg(index), QStringLiteral("/f/%1").arg(index), std::nullopt,
                     false});
    return tabs;
}

// Handling one event can post others, such as layout requests, so several rounds run before
// anything is measured.
void settle()
{
    for (int round = 0; round < 5; ++round)
        QApplication::processEvents();
}

// Each test gets its own fixture object, so tabs, selection and callbacks don't carry over from
// one test to the next.
class PaneTabBarTest : public ::testing::Test {
protected:
    PaneTabBar strip;

    void SetUp() override
    {
        // Keep the pointer away from the strip, so that only the tests' own events hover tabs.
        QCursor::setPos(-1000, -1000);
        strip.resize(600 + fixedButtonsWidth, 28);
        // Children of a hidden window report isVisible() as false, so the button checks need the
        // strip on screen.
        strip.show();
        settle();
    }

    void setTabs(int count)
    {
        strip.setTabs(localTabs(count));
        settle();
    }

    // The width left for tabs: 600 points when they fit, less the overflow button when they don't.
    int visibleWidth() const { return strip.tabsScrollView()->viewport()->width(); }

    // The angle is in eighths of a degree, 120 for one wheel notch; pixels stay null for a plain
    // mouse wheel. sendEvent returns after the event is handled, so the new origin can be read at
    // once.
    void wheel(QPoint angle, QPoint pixels = {})
    {
        auto* viewport = strip.tabsScrollView()->viewport();
        QWheelEvent event(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), pixels, angle,
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    }

    // The x position within the row of tabs that sits at the left edge of the view.
    int origin() const { return strip.tabsScrollView()->horizontalScrollBar()->value(); }
};

} // namespace

// Three tabs get 600 / 3 = 200 points each and five get 120. Eight would get 75, but stay at 100
// and make the row 800 wide, which brings up the overflow button.
TEST_F(PaneTabBarTest, TabsShareTheWidthUntilTheyOverflow)
{
    setTabs(3);
    ASSERT_EQ(visibleWidth(), 600);
    for (auto* view : strip.tabViews())
        EXPECT_EQ(view->width(), 200);
    EXPECT_FALSE(strip.overflowButton()->isVisible());
    // A hidden widget can keep its old size, so the width is checked apart from visibility.
    EXPECT_EQ(strip.overflowButton()->width(), 0);

    setTabs(8);
    EXPECT_EQ(strip.tabsStack()->width(), 800);
    for (auto* view : strip.tabViews())
        EXPECT_EQ(view->width(), 100);
    EXPECT_TRUE(strip.overflowButton()->isVisible());
    EXPECT_EQ(strip.overflowButton()->width(), PaneTabBar::overflowButtonWidth);
    EXPECT_EQ(visibleWidth(), 600 - PaneTabBar::overflowButtonWidth);

    setTabs(5);
    EXPECT_FALSE(strip.overflowButton()->isVisible());
    EXPECT_EQ(strip.overflowButton()->width(), 0);
    EXPECT_EQ(visibleWidth(), 600);
    for (auto* view : strip.tabViews())
        EXPECT_EQ(view->width(), 120);
}

TEST_F(PaneTabBarTest, OverflowMenuListsTabsOutOfViewAndSelects)
{
    setTabs(8);
    strip.setSelectedIndex(7);
    settle();
    // 580 points show tabs 2.2 to 7: tab 2 is cut off, 0 and 1 are out of view.
    EXPECT_EQ(origin(), 800 - 580);
    // The view covers 220 to 800. Tab 2 spans 200 to 300 and loses 20 points, which is enough to
    // be listed.
    auto menu = strip.makeOverflowMenu();
    QStringList titles;
    for (auto* item : menu->actions())
        titles.append(item->text());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Folder 0"), QStringLiteral("Folder 1"),
                                   QStringLiteral("Folder 2")}));
    EXPECT_FALSE(menu->actions().at(0)->isChecked());

    std::vector<int> selected;
    // Acts as the owner: it records the index and hands it back as the selection, which scrolls
    // tab 0 into view.
    strip.onSelectTab = [&](int index) {
        selected.push_back(index);
        strip.setSelectedIndex(index);
    };
    menu->actions().at(0)->trigger();
    settle();
    EXPECT_EQ(selected, std::vector<int>{0});
    EXPECT_EQ(origin(), 0);

    // The list depends on the scroll position, so the menu is made again. The view now covers 0 to
    // 580, which leaves tab 7 out. The selected tab 0 is in view, so no listed item is checked.
    auto menuAtStart = strip.makeOverflowMenu();
    ASSERT_FALSE(menuAtStart->actions().isEmpty());
    EXPECT_EQ(menuAtStart->actions().last()->text(), QStringLiteral("Folder 7"));
    for (auto* item : menuAtStart->actions())
        EXPECT_FALSE(item->isChecked()) << item->text().toStdString();
}

TEST_F(PaneTabBarTest, WheelScrollsAnOverflowingRowSideways)
{
    setTabs(8);
    // With the overflow button shown this is 800 - 580 = 220, the furthest the row can scroll.
    const int overflow = 800 - visibleWidth();
    wheel(QPoint(0, -120 * 3)); // three lines down: 30 points to the right
    EXPECT_EQ(origin(), 30);
    // Pixel deltas count one to one, without the 10 points per notch: 30 + 7 = 37.
    wheel(QPoint(0, 0), QPoint(0, -7)); // trackpad: 7 points
    EXPECT_EQ(origin(), 37);
    // A hundred notches would be 1000 points; the origin stops at the end of the row.
    wheel(QPoint(0, -120 * 100));
    EXPECT_EQ(origin(), overflow);
    wheel(QPoint(0, 120 * 100));
    EXPECT_EQ(origin(), 0);

    // A mostly horizontal gesture is left to the standard handling, which does not move the vertical offset.
    wheel(QPoint(-240, 120));
    EXPECT_EQ(strip.tabsScrollView()->verticalScrollBar()->value(), 0);

    // Two tabs fit into the 600 points, so there is nothing to scroll.
    setTabs(2);
    wheel(QPoint(0, -360));
    EXPECT_EQ(origin(), 0);
}

TEST_F(PaneTabBarTest, CloseButtonsSeparatorsAndSelectionBar)
{
    setTabs(1);
    auto* only = strip.tabViews().first();
    strip.setSelectedIndex(0);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // Selected and hovered, either of which shows the button in a longer row, yet a sole tab
    // doesn't offer to close.
    QApplication::sendEvent(only, &enter);
    EXPECT_FALSE(only->closeButton()->isVisible());
    EXPECT_FALSE(only->showsLeadingSeparator);

    setTabs(3);
    strip.setSelectedIndex(1);
    // Fetched after setTabs, which has replaced the view that `only` points to.
    const auto views = strip.tabViews();
    EXPECT_FALSE(views.at(0)->showsLeadingSeparator);
    EXPECT_TRUE(views.at(2)->showsLeadingSeparator);
    // The selected tab shows its close button without hovering; tab 2 shows it only between the
    // enter and leave events.
    EXPECT_TRUE(views.at(1)->closeButton()->isVisible());
    EXPECT_FALSE(views.at(2)->closeButton()->isVisible());
    QApplication::sendEvent(views.at(2), &enter);
    EXPECT_TRUE(views.at(2)->isHovered());
    EXPECT_TRUE(views.at(2)->closeButton()->isVisible());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(views.at(2), &leave);
    EXPECT_FALSE(views.at(2)->closeButton()->isVisible());

    strip.setActiveSide(true);
    EXPECT_EQ(views.at(1)->selectionBarColor(), strip.palette().color(QPalette::Highlight));
    EXPECT_FALSE(views.at(0)->selectionBarColor().has_value());
    strip.setActiveSide(false);
    // Needed before the next check, because an empty optional also differs from the highlight
    // color.
    ASSERT_TRUE(views.at(1)->selectionBarColor().has_value());
    EXPECT_NE(views.at(1)->selectionBarColor(), strip.palette().color(QPalette::Highlight));
}

TEST_F(PaneTabBarTest, EqualTabsKeepTheViewsAndAnyChangeRebuildsThem)
{
    setTabs(3);
    const auto before = strip.tabViews();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // Hovering is state held by the view, so it shows whether the view was kept.
    QApplication::sendEvent(before.at(1), &enter);
    strip.setTabs(localTabs(3));
    EXPECT_EQ(strip.tabViews(), before);
    EXPECT_TRUE(strip.tabViews().at(1)->isHovered());

    auto changed = localTabs(3);
    changed[2].title = QStringLiteral("Renamed");
    strip.setTabs(changed);
    // One new title replaces all three views, not just the third, and the hover state goes with
    // them.
    for (auto* view : strip.tabViews()) {
        EXPECT_FALSE(before.contains(view));
        EXPECT_FALSE(view->isHovered());
    }
}

TEST_F(PaneTabBarTest, ServerTabsOfferDisconnectOrShowTheSpinner)
{
    QList<PaneTabBar::Tab> tabs{
        {QStringLiteral("Home"), QStringLiteral("/home/me"), std::nullopt, false},
        {QStringLiteral("www"), QStringLiteral("me@host: /srv/www"), QStringLiteral("me@host"), true}};
    strip.setTabs(tabs);
    settle();
    EXPECT_FALSE(strip.tabViews().at(0)->disconnectButton()->isVisible());
    EXPECT_TRUE(strip.tabViews().at(1)->connectingSpinner()->isSpinning());
    EXPECT_FALSE(strip.tabViews().at(1)->disconnectButton()->isVisible());

    // The list now differs from the one set before, so the server tab's view has to be fetched
    // again.
    tabs[1].isConnecting = false;
    strip.setTabs(tabs);
    settle();
    auto* server = strip.tabViews().at(1);
    EXPECT_FALSE(server->connectingSpinner()->isSpinning());
    EXPECT_TRUE(server->disconnectButton()->isVisible());
    // The tooltip takes the server name from the tab's third value, not its title "www".
    EXPECT_EQ(server->disconnectButton()->toolTip(), QStringLiteral("Disconnect from “me@host”"));
}

TEST_F(PaneTabBarTest, GesturesReachTheOwnerWithTheTabIndex)
{
    setTabs(3);
    std::vector<std::string> calls;
    strip.onSelectTab = [&](int index) { calls.push_back("select " + std::to_string(index)); };
    strip.onCloseTab = [&](int index) { calls.push_back("close " + std::to_string(index)); };
    strip.onDisconnectTab = [&](int index) { calls.push_back("disconnect " + std::to_string(index)); };
    strip.onNewTab = [&] { calls.push_back("new"); };
    // The empty pointer lets the index be recorded without a menu opening.
    strip.makeTabMenu = [&](int index) {
        calls.push_back("menu " + std::to_string(index));
        return std::unique_ptr<QMenu>();
    };

    const auto views = strip.tabViews();
    // The press alone selects; no release follows. The middle button closes on release.
    QTest::mousePress(views.at(2), Qt::LeftButton, Qt::NoModifier, QPoint(50, 14));
    QTest::mouseRelease(views.at(1), Qt::MiddleButton, Qt::NoModifier, QPoint(50, 14));
    QContextMenuEvent context(QContextMenuEvent::Mouse, QPoint(50, 14),
                              views.at(0)->mapToGlobal(QPoint(50, 14)));
    QApplication::sendEvent(views.at(0), &context);
    // Makes the close button of tab 1 visible for the click. The list below has no "select 1", so
    // neither this call nor the click on the button reports a selection.
    strip.setSelectedIndex(1);
    settle();
    QTest::mouseClick(views.at(1)->closeButton(), Qt::LeftButton);
    // click() also works on a hidden button, so a local tab is enough to check the index.
    views.at(2)->disconnectButton()->click();
    strip.newTabButton()->click();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"select 2", "close 1", "menu 0", "close 1", "disconnect 2", "new"}));
}

TEST_F(PaneTabBarTest, AssistiveTechnologySeesATabGroupOfRadioButtons)
{
    setTabs(2);
    strip.setSelectedIndex(1);
    int selected = -1;
    strip.onSelectTab = [&](int index) { selected = index; };
    auto* group = QAccessible::queryAccessibleInterface(&strip);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->role(), QAccessible::PageTabList);
    EXPECT_EQ(group->text(QAccessible::Name), QStringLiteral("Tabs"));
    auto* first = QAccessible::queryAccessibleInterface(strip.tabViews().at(0));
    auto* second = QAccessible::queryAccessibleInterface(strip.tabViews().at(1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->role(), QAccessible::RadioButton);
    EXPECT_EQ(first->text(QAccessible::Name), QStringLiteral("Folder 0"));
    EXPECT_FALSE(first->state().checked);
    EXPECT_TRUE(second->state().checked);
    // Pressing through accessibility takes the same route as a mouse press and ends in
    // onSelectTab.
    first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(selected, 0);
}
