/*
 * Drives a NavigationHistory through visits and steps, then compares its whole state with the
 * expected one. Both stacks keep the nearest entry at the end, so the back stack reads oldest
 * first. expectHistory also ties canGoBack and canGoForward to whether the expected stacks hold
 * anything, so a flag that disagrees with its stack fails too.
 */
#include "NavigationHistory.h"

#include <gtest/gtest.h>

namespace Pallesk {
namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

void expectHistory(const NavigationHistory& history, const char* current, const QStringList& back,
                   const QStringList& forward)
{
    EXPECT_EQ(history.currentPath, s(current));
    EXPECT_EQ(history.backStack, back);
    EXPECT_EQ(history.forwardStack, forward);
    EXPECT_EQ(history.canGoBack(), !back.isEmpty());
    EXPECT_EQ(history.canGoForward(), !forward.isEmpty());
}

TEST(NavigationHistoryTests, AFreshHistory)
{
    NavigationHistory history(s("/start"));
    expectHistory(history, "/start", {}, {});
    EXPECT_EQ(history.previousPath(), std::nullopt);
    EXPECT_EQ(history.nextPath(), std::nullopt);
    // Stepping with nothing on either stack must change nothing and must not throw.
    history.goBack();
    history.goForward();
    expectHistory(history, "/start", {}, {});
}

TEST(NavigationHistoryTests, VisitBackAndForward)
{
    NavigationHistory history(s("/s"));
    history.visit(s("/a"));
    history.visit(s("/b"));
    history.visit(s("/a"));
    // Repeated paths are kept: the first /a stays on the back stack although /a is current again.
    expectHistory(history, "/a", {s("/s"), s("/a"), s("/b")}, {});

    history.goBack();
    expectHistory(history, "/b", {s("/s"), s("/a")}, {s("/a")});
    EXPECT_EQ(history.previousPath(), s("/a"));
    EXPECT_EQ(history.nextPath(), s("/a"));

    history.visit(s("/b"));
    EXPECT_TRUE(history.canGoForward()) << "visiting the current path keeps the forward stack";

    history.goBack();
    expectHistory(history, "/a", {s("/s")}, {s("/a"), s("/b")});
    // Unlike the visit to the current path above, a new path pushes /a onto the back stack and
    // drops both forward entries.
    history.visit(s("/c"));
    expectHistory(history, "/c", {s("/s"), s("/a")}, {});
}

TEST(NavigationHistoryTests, BackThenForwardRestoresTheHistory)
{
    NavigationHistory history(s("/a"));
    history.visit(s("/b"));
    history.goBack();
    history.goForward();
    expectHistory(history, "/b", {s("/a")}, {});
}

TEST(NavigationHistoryTests, PathsCompareExactly)
{
    NavigationHistory history(s("/a"));
    history.visit(s("/a/"));
    expectHistory(history, "/a/", {s("/a")}, {});
}

} // namespace
} // namespace Pallesk
