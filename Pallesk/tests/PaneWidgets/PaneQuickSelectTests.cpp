/*
 * Drives a pane's Quick Select palette in a window with key strokes and checks what the pane has
 * selected after each step. The fixture fills a folder and waits for its listing; show() then
 * opens the palette through the command router, and type() and key() send to its field. Typed text
 * changes the pane's selection at once, as a preview. Return and a loss of focus keep the result,
 * while Escape goes back to the selection at opening, so many checks compare the two.
 */
#include "WindowScene.h"

#include "CommandRouter.h"
#include "Defaults.h"
#include "FileListModel.h"
#include "FileTableView.h"
#include "PaneCommands.h"
#include "PaneQuickSelect.h"
#include "QuickSelectPaletteView.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using Pallesk::Testing::WindowScene;
namespace C = Pallesk::PaneCommands;

namespace {

// A window whose left pane shows a folder of 20 items: ten pictures and ten notes, "note0.txt" selected.
class PaneQuickSelectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recent patterns are kept in the shared defaults, which outlast a single test, and
        // one test below expects the list to start empty.
        Defaults::standard().remove(QuickSelectPattern::recentPatternsKey);
        QStringList names;
        for (int index = 0; index < 10; ++index) {
            names << QStringLiteral("pic%1.jpg").arg(index) << QStringLiteral("note%1.txt").arg(index);
            files.write(names.at(names.size() - 2));
            files.write(names.last());
        }
        // The listing may arrive after navigate returns, so the names are awaited before
        // "note0.txt" is selected among them.
        pane().navigate(files.path(), NavigationIntent::visit());
        ASSERT_TRUE(scene.waitForNames(pane(), names));
        pane().selectItem(files.filePath(QStringLiteral("note0.txt")));
        pane().focusCurrentFileView();
    }

    PaneViewController& pane() { return scene.leftPane(); }
    // Null while no palette is open, which the tests use to see that it closed. Ask for it anew
    // after a step that may close it.
    QuickSelectPaletteView* palette() { return pane().quickSelect().palette(); }

    void show()
    {
        ASSERT_TRUE(CommandRouter::shared().perform(Command{C::showQuickSelect}, pane().currentFileView()));
        ASSERT_NE(palette(), nullptr);
    }
    void type(const QString& text) { QTest::keyClicks(palette()->field(), text); }
    void key(Qt::Key key) { QTest::keyClick(palette()->field(), key); }

    // The expected paths come from the pattern's own matcher over the pane's items. The tests
    // therefore check that the selection follows the matcher, not what a glob means.
    QSet<QString> paths(const QString& glob) const
    {
        QSet<QString> result;
        for (const auto& item : scene.leftPane().items()) {
            if (QuickSelectPattern(glob).matches(item, QDateTime::currentDateTimeUtc()))
                result.insert(item.path);
        }
        return result;
    }

    WindowScene scene;
    Testing::TemporaryFolder files;
};

} // namespace

TEST_F(PaneQuickSelectTest, APatternPreviewsItsMatchesAndEscapeRestoresTheOpeningSelection)
{
    const QSet<QString> opening = pane().selectedPaths();
    show();
    EXPECT_EQ(pane().selectedPaths(), opening) << "Select All highlighted previews nothing";
    type(QStringLiteral("*.jpg"));
    EXPECT_EQ(pane().selectedPaths(), paths(QStringLiteral("*.jpg")));
    key(Qt::Key_Escape);
    EXPECT_EQ(palette(), nullptr);
    EXPECT_EQ(pane().selectedPaths(), opening);
    EXPECT_TRUE(pane().currentFileView()->hasFocus());
}

TEST_F(PaneQuickSelectTest, ThePreviewScrollsToTheFirstMatch)
{
    // The list has to overflow, or the last row would be visible without any scrolling. The scroll
    // bar's range confirms it.
    scene.window->resize(scene.window->minimumSize());
    auto* table = pane().tableView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->verticalScrollBar()->maximum() > 0; }, 30000));
    // The notes sort before the pictures, so "pic9.jpg" is the last of 20 items and its row is 20
    // - 1 = 19.
    ASSERT_EQ(pane().items().last().name, QStringLiteral("pic9.jpg"));
    const QModelIndex last = pane().controller().model().index(int(pane().items().size()) - 1, 0);
    // A row that is partly inside the viewport counts as shown.
    auto shown = [&] { return table->viewport()->rect().intersects(table->visualRect(last)); };
    show();
    type(QStringLiteral("pic9"));
    // Adding to "note0.txt" (the first row, which becomes current) still shows the match.
    key(Qt::Key_Down);
    // "note0.txt" from the opening selection and the match "pic9.jpg".
    EXPECT_EQ(pane().selectedPaths().size(), 2);
    EXPECT_TRUE(shown());
    // Removing it from the selection selects nothing new but still scrolls to it.
    key(Qt::Key_Down);
    EXPECT_EQ(pane().selectedPaths(), QSet<QString>{files.filePath(QStringLiteral("note0.txt"))});
    EXPECT_TRUE(shown());
}

TEST_F(PaneQuickSelectTest, CommandsWorkOnTheOpeningSelectionAndMatchCommandsRecordTheirText)
{
    show();
    type(QStringLiteral("*.jpg"));
    palette()->field()->clear();
    // A lone space is no pattern, so the palette offers its general commands, and two steps down
    // reach Invert Selection.
    type(QStringLiteral(" "));
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Return); // Invert Selection
    EXPECT_EQ(palette(), nullptr);
    // 20 items less "note0.txt" are 19: the inversion starts from the opening selection, not from
    // the ten pictures previewed on the way.
    QSet<QString> inverted = paths(QStringLiteral("*"));
    inverted.remove(files.filePath(QStringLiteral("note0.txt")));
    EXPECT_EQ(pane().selectedPaths(), inverted);
    EXPECT_TRUE(QuickSelectPattern::recentPatterns(Defaults::standard()).isEmpty());

    show();
    type(QStringLiteral("  *.txt  "));
    key(Qt::Key_Down);
    key(Qt::Key_Return); // Add to Selection
    // The palette opened on those 19 items this time. Adding the ten notes brings "note0.txt"
    // back, which makes all 20.
    EXPECT_EQ(pane().selectedPaths(), inverted + paths(QStringLiteral("*.txt")));
    // The text is recorded without its outer spaces.
    EXPECT_EQ(QuickSelectPattern::recentPatterns(Defaults::standard()), QStringList{"*.txt"});
}

TEST_F(PaneQuickSelectTest, ShowingAgainRefocusesWithTheSameOpeningSelection)
{
    show();
    type(QStringLiteral("*.jpg"));
    pane().focusCurrentFileView();
    ASSERT_EQ(palette(), nullptr) << "the end of editing keeps the preview";
    EXPECT_EQ(pane().selectedPaths(), paths(QStringLiteral("*.jpg")));

    pane().selectItem(files.filePath(QStringLiteral("note1.txt")));
    show();
    type(QStringLiteral("*.jpg"));
    // The palette is already open here. If this call took the selection anew, Escape would restore
    // the ten previewed pictures instead of "note1.txt".
    show();
    EXPECT_EQ(palette()->field()->selectedText(), QStringLiteral("*.jpg"));
    EXPECT_TRUE(palette()->field()->hasFocus());
    key(Qt::Key_Escape);
    EXPECT_EQ(pane().selectedPaths(), QSet<QString>{files.filePath(QStringLiteral("note1.txt"))});
}

TEST_F(PaneQuickSelectTest, NavigatingClosesTheQuickSelectButAReloadDoesNot)
{
    show();
    pane().navigate(files.path(), NavigationIntent::reload());
    // Checked right after the call, as is the visit below, so neither result depends on waiting
    // for the new listing.
    EXPECT_NE(palette(), nullptr);
    pane().navigate(scene.folder.path(), NavigationIntent::visit());
    EXPECT_EQ(palette(), nullptr);
    ASSERT_TRUE(scene.waitForNames(pane(), {"a.txt", "b.txt", "other", "sub"}));
    pane().navigate(scene.path(QStringLiteral("other")), NavigationIntent::visit());
    ASSERT_TRUE(scene.waitForNames(pane(), {}));
    CommandItem item{CommandItem::Kind::menuItem, C::showQuickSelect, {}, 0, {}, {}, {}, {}};
    EXPECT_FALSE(CommandRouter::shared().validate(item, pane().currentFileView())) << "an empty folder";
    // A direct call does not pass the router's validation, so the pane itself has to decline in an
    // empty folder.
    pane().presentQuickSelect();
    EXPECT_EQ(palette(), nullptr);
}
