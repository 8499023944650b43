/*
 * Tests how a split view shares its height between a pane and a terminal below it. showTerminal
 * places the terminal at a requested, remembered or default height, limited by a minimum for each
 * part, and dragging the divider stores the new height in the shared defaults. A later split view
 * reads it from there, so the fixture clears that key around each test. Placing a terminal or
 * resizing the view stores nothing.
 */
#include "PaneTerminalSplitView.h"

#include <QApplication>
#include <QSplitterHandle>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

const QString terminalHeightKey = QStringLiteral("TerminalHeight");

class PaneTerminalSplitViewTest : public ::testing::Test {
protected:
    void SetUp() override { Defaults::standard().remove(terminalHeightKey); }
    void TearDown() override { Defaults::standard().remove(terminalHeightKey); }

    std::unique_ptr<PaneTerminalSplitView> makeSplit(int height)
    {
        auto split = std::make_unique<PaneTerminalSplitView>(new QWidget);
        split->resize(300, height);
        split->show();
        QApplication::processEvents();
        return split;
    }

    // Part 0 is the pane and part 1 the terminal; value(1) gives 0 if there is no second part.
    static int terminalPart(const PaneTerminalSplitView& split) { return split.sizes().value(1); }

    // Drags the divider to a position in the split view's coordinates.
    static void dragDivider(PaneTerminalSplitView& split, int position)
    {
        QSplitterHandle* handle = split.handle(1);
        // Gripped at its top edge, so that the position given is where the top of the divider
        // should land.
        const QPoint grab(handle->width() / 2, 0);
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grab);
        const QPoint target = handle->mapFromGlobal(split.mapToGlobal(QPoint(grab.x(), position)));
        // The event is built by hand because a splitter handle follows a move only if the left
        // button is among the buttons held.
        QMouseEvent move(QEvent::MouseMove, target, handle->mapToGlobal(target), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        // The handle has moved with the divider; the button comes up where the pointer is.
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier,
                            handle->mapFromGlobal(split.mapToGlobal(QPoint(grab.x(), position))));
    }
};

} // namespace

TEST_F(PaneTerminalSplitViewTest, OpensAtTheRememberedHeightWithinTheLimits)
{
    struct Case {
        const char* name;
        std::optional<QJsonValue> stored;
        int splitHeight;
        std::optional<double> requested;
        // The height on screen and the height remembered can differ. At 400 the pane keeps 140 and
        // the divider 1, which leaves 259 of the 300 requested. At 200 only 59 would be left, so
        // the terminal gets its minimum of 110 while 150 is remembered.
        int expectedTerminal;
        double expectedRemembered;
    };
    const std::vector<Case> cases{
        {"nothing stored", std::nullopt, 600, std::nullopt, 220, 220},
        {"stored value of another type", QJsonValue(QStringLiteral("300")), 600, std::nullopt, 220, 220},
        {"stored number", QJsonValue(180.0), 600, std::nullopt, 180, 180},
        {"requested height, limited by the pane part", std::nullopt, 400, 300.0, 259, 300},
        {"short split view gives the terminal minimum", std::nullopt, 200, 150.0, 110, 150},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Defaults::standard().remove(terminalHeightKey);
        if (testCase.stored)
            Defaults::standard().replaceAll([&] {
                // One key is added to a copy of all the defaults, so replacing them loses none of
                // the others.
                auto all = Defaults::standard().snapshot();
                all.insert(terminalHeightKey, *testCase.stored);
                return all;
            }());
        auto split = makeSplit(testCase.splitHeight);
        QWidget terminal;
        split->showTerminal(&terminal, testCase.requested);
        EXPECT_EQ(split->dividerThickness(), 1);
        EXPECT_TRUE(split->isShowingTerminal());
        EXPECT_EQ(terminalPart(*split), testCase.expectedTerminal);
        EXPECT_EQ(split->terminalHeight(), testCase.expectedRemembered);
        // The terminal is on the stack, and a Qt parent deletes its children, so it is taken out
        // before the split view goes.
        terminal.setParent(nullptr);
    }
}

TEST_F(PaneTerminalSplitViewTest, PlacingIsNotRecordedAndShowingTwiceChangesNothing)
{
    auto split = makeSplit(600);
    int changes = 0;
    split->onTerminalHeightChange = [&] { ++changes; };
    QWidget terminal;
    split->showTerminal(&terminal, 300.0);
    const auto sizes = split->sizes();
    // The terminal is already showing, so the other height requested here is ignored.
    split->showTerminal(&terminal, 150.0);
    EXPECT_EQ(split->sizes(), sizes);
    EXPECT_EQ(split->terminalHeight(), 300);
    split->resize(500, 600); // wider: the terminal keeps its height
    QApplication::processEvents();
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(Defaults::standard().contains(terminalHeightKey));
    terminal.setParent(nullptr);
}

TEST_F(PaneTerminalSplitViewTest, DraggingKeepsBothPartsAboveTheirMinimumsAndIsRemembered)
{
    auto split = makeSplit(600);
    int changes = 0;
    split->onTerminalHeightChange = [&] { ++changes; };
    QWidget terminal;
    split->showTerminal(&terminal);

    dragDivider(*split, 350);
    // The divider's top is at 350 and it is 1 thick, which leaves 249 for the terminal.
    EXPECT_EQ(terminalPart(*split), 600 - 350 - 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Defaults::standard().real(terminalHeightKey), 249.0);

    dragDivider(*split, 20);
    // The pane stops at its minimum of 140 instead of shrinking to 20.
    EXPECT_EQ(split->sizes().value(0), 140);
    dragDivider(*split, 590);
    // Position 590 would leave 600 - 590 - 1 = 9, so the terminal's minimum of 110 holds, and that
    // is the height remembered.
    EXPECT_EQ(terminalPart(*split), 110);
    EXPECT_EQ(split->terminalHeight(), 110);

    // A new pane opens its terminal at the height last dragged in any pane.
    auto other = makeSplit(600);
    QWidget otherTerminal;
    other->showTerminal(&otherTerminal);
    EXPECT_EQ(terminalPart(*other), 110);
    terminal.setParent(nullptr);
    otherTerminal.setParent(nullptr);
}

TEST_F(PaneTerminalSplitViewTest, ATerminalTakenOutComesBackAtItsHeight)
{
    auto split = makeSplit(600);
    QWidget terminal;
    split->showTerminal(&terminal, 200.0);
    terminal.setParent(nullptr);
    EXPECT_FALSE(split->isShowingTerminal());
    // Taking the widget out by its parent does not make the split view forget it.
    EXPECT_EQ(split->terminalView(), &terminal);
    split->showTerminal(&terminal);
    EXPECT_TRUE(split->isShowingTerminal());
    // No height is requested and none is stored, so 200 comes from the split view itself; a fresh
    // one would open at 220.
    EXPECT_EQ(terminalPart(*split), 200);
    terminal.setParent(nullptr);
}
