// The tag row of a real pane's context menu: offered where tags can be written, and its clicks toggling a
// tag on every selected item.
#include "BridgedPane.h"
#include "CommandsTestSupport.h"
#include "FileTags.h"
#include "FinderTagColors.h"
#include "LocalFileSystemProvider.h"
#include "PaneContextMenu.h"
#include "PaneTagCommands.h"
#include "TagMenuItemView.h"

#include <QAbstractButton>
#include <QMenu>
#include <QWidgetAction>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// Keeps the order in which the tags are stored, so the comparisons below check the order as well
// as the names.
QStringList tagNames(const QString& path)
{
    QStringList names;
    for (const auto& tag : FileTags::tags(path))
        names.append(tag.name);
    return names;
}

// The tag row of the menu as it was built, or null; whether a separator comes right before it.
TagMenuItemView* tagRow(QMenu* menu, bool* afterSeparator = nullptr)
{
    // The first action that carries a widget decides the result; a widget of some other type there
    // gives null through the cast, without a look at later actions.
    const auto actions = menu->actions();
    for (int index = 0; index < actions.size(); ++index) {
        auto* action = qobject_cast<QWidgetAction*>(actions.at(index));
        if (!action)
            continue;
        // Written only once a widget action is found, so callers start it as false. The check on
        // index keeps a row at the very top from reading the action before the first.
        if (afterSeparator)
            *afterSeparator = index > 0 && actions.at(index - 1)->isSeparator();
        return qobject_cast<TagMenuItemView*>(action->defaultWidget());
    }
    return nullptr;
}

// Relies on tags() and circleButtons() running in parallel, one button for each tag by index. The
// name is compared exactly, case included, and a name the row lacks clicks nothing.
void clickTag(TagMenuItemView* row, const QString& name)
{
    for (int index = 0; index < row->tags().size(); ++index) {
        if (row->tags().at(index).name == name)
            row->circleButtons().at(index)->click();
    }
}

class PaneTagCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        first = folder.write("first.txt");
        second = folder.write("second.txt");
        // Some file systems refuse user extended attributes. The skip in SetUp also keeps the test
        // body from running, so such a machine reports a skip rather than failures.
        try {
            // Red on both files and Blue on the first alone is the mixed state the tests start
            // from: Red counts as applied to the selection, Blue does not.
            FileTags::setTags({"Blue", "Red"}, first);
            FileTags::setTags({"Red"}, second);
        } catch (const std::exception& error) {
            GTEST_SKIP() << "user extended attributes refused here: " << error.what();
        }
    }

    // Selects by row number, so the listing must have loaded; callers wait for two rows first.
    void selectBoth(BridgedPane& pane) { pane.controller.selectRows({0, 1}); }

    // The order of these members matters: defaults needs the path of settingsFolder, and both
    // stores are built on defaults. Destruction runs the other way round, so the folders go after
    // what uses them.
    TemporaryFolder folder;
    TemporaryFolder settingsFolder;
    Defaults defaults{QStringLiteral("tag-test"), settingsFolder.path()};
    FolderViewOptionsStore viewOptions{defaults};
    RecentFolderStore recentFolders{defaults};
    TestTransferQueue transfers;
    FileSystemProviderPtr local = LocalFileSystemProvider::create();
    QString first;
    QString second;
};

} // namespace

TEST_F(PaneTagCommandsTest, TheMenuRowTogglesATagOnEverySelectedItem)
{
    BridgedPane pane(local, folder.path(), defaults, viewOptions, recentFolders, transfers.queue());
    ASSERT_TRUE(pane.waitForRows(2));
    selectBoth(pane);
    auto& menu = pane.bridge->contextMenu();
    // The second argument is the row under the pointer, here the first item; the folder's own menu
    // is asked for with -1.
    menu.rebuild(pane.view, 0);
    bool afterSeparator = false;
    auto* row = tagRow(menu.menu(), &afterSeparator);
    ASSERT_TRUE(row);
    EXPECT_TRUE(afterSeparator);
    EXPECT_EQ(row->tags(), FinderTagColors::finderLabelColors()) << "the one table of label colours";
    EXPECT_EQ(row->appliedTagNames(), QSet<QString>{"Red"}) << "only the tag both items carry";

    // Blue is on one item only: the click adds it to both, moved to the end and listed once.
    clickTag(row, "Blue");
    // The first file goes from Blue, Red to Red, Blue and the second from Red to Red, Blue. The
    // write isn't finished when the click returns, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return tagNames(second) == QStringList{"Red", "Blue"}; }));
    EXPECT_EQ(tagNames(first), (QStringList{"Red", "Blue"}));
    // The pane reloads with the items still selected and their new tags listed.
    ASSERT_TRUE(waitUntil([&] {
        return pane.controller.items().size() == 2 && pane.controller.items().at(1).tags.size() == 2 &&
               pane.controller.selectedRows() == QList<int>{0, 1};
    }));

    // Now both carry Red and Blue; Red is drawn applied, and its click removes it from both.
    menu.rebuild(pane.view, 0);
    // The row is looked up again because the rebuild makes the menu's contents afresh; the pointer
    // from before it must not be used any more.
    row = tagRow(menu.menu());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->appliedTagNames(), (QSet<QString>{"Red", "Blue"}));
    clickTag(row, "Red");
    ASSERT_TRUE(waitUntil([&] { return tagNames(first) == QStringList{"Blue"}; }));
    EXPECT_EQ(tagNames(second), QStringList{"Blue"});
}

TEST_F(PaneTagCommandsTest, ACaseVariantIsNotAppliedAndIsReplacedByTheRowsName)
{
    // Replaces the tags from SetUp with the lower-case spelling alone, which the row must report
    // as it is stored.
    FileTags::setTags({"red"}, first);
    BridgedPane pane(local, folder.path(), defaults, viewOptions, recentFolders, transfers.queue());
    ASSERT_TRUE(pane.waitForRows(2));
    pane.select("first.txt");
    auto* row = pane.bridge->tagCommands().makeTagMenuItem();
    ASSERT_TRUE(row);
    // Made outside a menu, the row has no owner to delete it, so the test takes it over.
    std::unique_ptr<TagMenuItemView> owner(row);
    EXPECT_TRUE(row->appliedTagNames().contains("red"));
    EXPECT_FALSE(row->appliedTagNames().contains("Red"));
    clickTag(row, "Red");
    // Exactly one entry is left: the row's spelling takes the place of the variant instead of
    // being added next to it.
    ASSERT_TRUE(waitUntil([&] { return tagNames(first) == QStringList{"Red"}; }));
}

TEST_F(PaneTagCommandsTest, NoRowWithoutSelectionOrOnAServer)
{
    BridgedPane pane(local, folder.path(), defaults, viewOptions, recentFolders, transfers.queue());
    ASSERT_TRUE(pane.waitForRows(2));
    pane.bridge->contextMenu().rebuild(pane.view, -1);
    EXPECT_FALSE(tagRow(pane.bridge->contextMenu().menu())) << "the folder menu has none";
    EXPECT_FALSE(pane.bridge->tagCommands().makeTagMenuItem());

    // The same folder is shown through a server-like provider, so the provider is what makes the
    // difference to the local panes above.
    BridgedPane server(makeServerLikeProvider(), folder.path(), defaults, viewOptions, recentFolders,
                       transfers.queue());
    ASSERT_TRUE(server.waitForRows(2));
    server.controller.selectRows({0});
    server.bridge->contextMenu().rebuild(server.view, 0);
    EXPECT_FALSE(tagRow(server.bridge->contextMenu().menu()));
}

TEST_F(PaneTagCommandsTest, AClickAfterThePaneHasGoneDoesNothing)
{
    // Declared outside the block so that the row outlives the pane and its commands, as a menu
    // still open while its pane closes would.
    std::unique_ptr<TagMenuItemView> row;
    {
        BridgedPane pane(local, folder.path(), defaults, viewOptions, recentFolders, transfers.queue());
        ASSERT_TRUE(pane.waitForRows(2));
        selectBoth(pane);
        row.reset(pane.bridge->tagCommands().makeTagMenuItem());
        ASSERT_TRUE(row);
    }
    // Neither file carries Green, so a click that still got through would add a third name to the
    // list.
    clickTag(row.get(), "Green");
    (void)waitUntil([] { return false; }, 200);
    // The condition of the wait above is never true, so it runs its full 200 ms and gives a late
    // write time to show up here.
    EXPECT_EQ(tagNames(first), (QStringList{"Blue", "Red"}));
}
