// Selecting every item of a folder in the application's window, with the keys and the palette a user has.
#include "WindowScene.h"

#include "CommandRouter.h"
#include "FileListModel.h"
#include "PaneCommands.h"
#include "PaneQuickSelect.h"
#include "QuickSelectPaletteView.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using Pallesk::Testing::WindowScene;
namespace C = Pallesk::PaneCommands;

namespace {

constexpr int fileCount = 300;

// The left pane shows a folder of 300 files and has the keyboard.
class PaneSelectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QStringList names;
        for (int index = 0; index < fileCount; ++index)
            names.append(
                files.write(QStringLiteral("file%1.txt").arg(index, 3, 10, QChar(u'0'))).section(u'/', -1));
        pane().navigate(files.path(), NavigationIntent::visit());
        ASSERT_TRUE(scene.waitForNames(pane(), names));
        pane().focusCurrentFileView();
    }

    PaneViewController& pane() { return scene.leftPane(); }
    PaneController& controller() { return pane().controller(); }
    [[nodiscard]] qsizetype ranges() { return controller().selectionModel().selection().size(); }
    bool enabled(const QString& id)
    {
        CommandItem item{CommandItem::Kind::toolbarItem, id, {}, 0, {}, {}, {}, {}};
        return CommandRouter::shared().validate(item, pane().currentFileView());
    }

    WindowScene scene;
    Testing::TemporaryFolder files;
};

} // namespace

// Every way of selecting all items leaves one range of rows, however many rows there are; the status line
// and the commands read it without walking the rows.
TEST_F(PaneSelectionTest, SelectingEverythingIsOneRangeOfRows)
{
    QTest::keyClick(pane().currentFileView(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(controller().selectedCount(), fileCount);
    EXPECT_EQ(ranges(), 1);
    EXPECT_EQ(controller().status().text.section(u',', 0, 0), QStringLiteral("300 of 300 items selected"));
    EXPECT_TRUE(enabled(C::copyToOtherPane));
    EXPECT_TRUE(enabled(C::moveToTrash));
    EXPECT_FALSE(enabled(C::openInNewTab)) << "not one folder";

    controller().selectRows({0, 2});
    CommandRouter::shared().perform(Command{C::invertSelection}, pane().currentFileView());
    EXPECT_EQ(controller().selectedCount(), fileCount - 2);
    EXPECT_EQ(ranges(), 2);

    controller().selectRows({});
    ASSERT_TRUE(CommandRouter::shared().perform(Command{C::showQuickSelect}, pane().currentFileView()));
    QuickSelectPaletteView* palette = pane().quickSelect().palette();
    ASSERT_NE(palette, nullptr);
    QTest::keyClicks(palette->field(), QStringLiteral("*"));
    EXPECT_EQ(controller().selectedCount(), fileCount) << "the preview of Select Matches";
    QTest::keyClick(palette->field(), Qt::Key_Return);
    EXPECT_EQ(pane().quickSelect().palette(), nullptr);
    EXPECT_EQ(controller().selectedCount(), fileCount);
    EXPECT_EQ(ranges(), 1);

    // Leaving the folder with everything selected shows its parent.
    QTest::keyClick(pane().currentFileView(), Qt::Key_Up, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !controller().isLoading() && controller().currentPath() != files.path(); }, 30000));
    EXPECT_EQ(controller().selectedPaths(), QSet<QString>{files.path()}) << "the folder left is selected";
}
