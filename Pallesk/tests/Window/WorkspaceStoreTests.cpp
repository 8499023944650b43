/*
 * Checks that workspaces survive being saved, replaced, removed and read back, and that the menu
 * built from them shows and deletes the right ones. The store tests share a fixture whose Defaults
 * lie in a temporary folder; a second WorkspaceStore on the same Defaults shows what was really
 * written. The menu test goes from the store through fillMenu to the actions, then through the
 * question box back to the store.
 */
#include "WorkspaceStore.h"

#include "CommandRouter.h"
#include "TemporaryFolder.h"
#include "WindowCommands.h"
#include "WindowTestSupport.h"
#include "WorkspaceMenuController.h"

#include <QApplication>

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

PaneTabsState tabs(std::initializer_list<const char*> paths, qint64 selected = 0)
{
    PaneTabsState state;
    for (const char* path : paths)
        state.tabs.append(PaneLocation{QString::fromUtf8(path)});
    state.selectedIndex = selected;
    return state;
}

// Each call makes a new id, so two workspaces of the same name can still be told apart.
Workspace workspace(const char* name, PaneTabsState left = tabs({"/a"}), PaneTabsState right = tabs({"/b"}))
{
    return Workspace{QUuid::createUuid(), QString::fromUtf8(name), std::move(left), std::move(right)};
}

class WorkspaceStoreTest : public ::testing::Test {
protected:
    Testing::TemporaryFolder folder;
    // Declared after folder because it is built from the folder's path; the order also lets it go
    // before the folder does.
    Defaults defaults{QStringLiteral("workspaces"), folder.path()};
};

} // namespace

TEST_F(WorkspaceStoreTest, SavesInOrderAndReplacesByNameWithoutRegardToCase)
{
    WorkspaceStore store(defaults);
    const auto taxes = workspace("Taxes");
    const auto web = workspace("Web site");
    store.save(taxes);
    store.save(web);

    // Differs from "Taxes" in the case of its name, and has an id of its own that must not replace
    // the stored one.
    const auto replacement = workspace("taxes", tabs({"/x", "/y", "/z"}, 2), tabs({}));
    store.save(replacement);
    ASSERT_EQ(store.workspaces().size(), 2);
    const auto& replaced = store.workspaces().at(0);
    // The entry keeps its place and its id while name and tabs are taken over, so anything that
    // refers to the workspace by id still finds it.
    EXPECT_EQ(replaced.id, taxes.id);
    EXPECT_EQ(replaced.name, QStringLiteral("taxes"));
    EXPECT_EQ(replaced.left, replacement.left);
    EXPECT_EQ(store.workspace(QStringLiteral("TAXES"))->id, taxes.id);
    EXPECT_EQ(store.workspace(web.id)->name, QStringLiteral("Web site"));
    EXPECT_FALSE(store.workspace(QStringLiteral("Photos")).has_value());

    // A new store reads back what was written.
    WorkspaceStore reread(defaults);
    EXPECT_EQ(reread.workspaces(), store.workspaces());
}

TEST_F(WorkspaceStoreTest, RemovesEveryWorkspaceWithTheId)
{
    WorkspaceStore store(defaults);
    const auto first = workspace("One");
    store.save(first);
    store.save(workspace("Two"));
    // An id that is not in the store removes nothing.
    store.remove(QUuid::createUuid());
    EXPECT_EQ(store.workspaces().size(), 2);
    store.remove(first.id);
    ASSERT_EQ(store.workspaces().size(), 1);
    EXPECT_EQ(store.workspaces().first().name, QStringLiteral("Two"));
    // Read through a new store, so the removal must have reached the defaults and not just the
    // first store's list.
    EXPECT_EQ(WorkspaceStore(defaults).workspaces().size(), 1);
}

TEST_F(WorkspaceStoreTest, AnUnreadableRecordIsSkippedAndTheFirstOfTwoNamesWins)
{
    const auto good = workspace("Kept");
    const auto twin = workspace("kept");
    QJsonObject missingRight = workspace("Broken").toJson();
    missingRight.remove(QStringLiteral("right"));
    QJsonObject badTab = workspace("Bad tab").toJson();
    // The path is a number instead of a string, which makes the whole workspace unreadable, not
    // just this tab.
    badTab.insert(QStringLiteral("left"),
                  QJsonObject{{"tabs", QJsonArray{QJsonObject{{"path", 1}}}}, {"selectedIndex", 0}});
    defaults.setArray(QStringLiteral("Workspaces"),
                      QJsonArray{good.toJson(), missingRight, badTab, 7, twin.toJson()});

    WorkspaceStore store(defaults);
    // Of five entries two remain, the complete records. Reading does not merge names as save does:
    // the twin stays in the list, but a lookup by name finds the earlier one.
    ASSERT_EQ(store.workspaces().size(), 2);
    EXPECT_EQ(store.workspace(QStringLiteral("KEPT"))->id, good.id);

    // A string under the key, even one that spells an empty array, counts as no workspaces rather
    // than as a failure.
    defaults.setString(QStringLiteral("Workspaces"), QStringLiteral("[]"));
    EXPECT_TRUE(WorkspaceStore(defaults).workspaces().isEmpty());
}

TEST(Workspace, StoredFormAndToolTip)
{
    const auto saved = workspace("Site", tabs({"/a", "/b", "/c"}, 1), tabs({"/d"}));
    const auto json = saved.toJson();
    EXPECT_EQ(json.value(QStringLiteral("id")).toString(), uuidText(saved.id));
    EXPECT_TRUE(json.value(QStringLiteral("left")).isObject());
    EXPECT_EQ(Workspace::fromJson(json), saved);

    // The two counts choose their wording separately: 3 and 0 take "tabs", 1 takes "tab".
    EXPECT_EQ(workspaceToolTip(saved), QStringLiteral("3 tabs on the left, 1 tab on the right"));
    EXPECT_EQ(workspaceToolTip(workspace("Empty", tabs({}), tabs({"/x"}))),
              QStringLiteral("0 tabs on the left, 1 tab on the right"));
}

namespace {

QStringList titles(QMenu* menu)
{
    QStringList result;
    // Separators have no text worth comparing, so a dash marks their place and one list checks
    // both order and grouping.
    for (auto* item : menu->actions())
        result.append(item->isSeparator() ? QStringLiteral("-") : item->text());
    return result;
}

} // namespace

TEST_F(WorkspaceStoreTest, TheMenuListsWorkspacesAndAsksBeforeDeleting)
{
    WorkspaceStore store(defaults);
    WorkspaceMenuController controller(store);
    auto* menu = controller.menu();
    controller.fillMenu(menu);
    EXPECT_EQ(titles(menu), (QStringList{"No Saved Workspaces", "-", "Save Workspace…", "Delete Workspace"}));
    EXPECT_FALSE(menu->actions().at(0)->isEnabled());
    // With nothing saved the placeholder takes index 0, so the delete entry is at 3; with two
    // workspaces it moves to 4.
    EXPECT_FALSE(menu->actions().at(3)->isEnabled());
    EXPECT_EQ(menu->actions().at(3)->menu(), controller.deleteMenu());

    const auto site = workspace("Site", tabs({"/a", "/b", "/c"}), tabs({"/d"}));
    store.save(site);
    store.save(workspace("Taxes"));
    // Filling the same menu again replaces its entries: the placeholder is gone and nothing is
    // listed twice.
    controller.fillMenu(menu);
    EXPECT_EQ(titles(menu), (QStringList{"Site", "Taxes", "-", "Save Workspace…", "Delete Workspace"}));
    auto* first = menu->actions().at(0);
    EXPECT_EQ(CommandRouter::commandID(first), WindowCommands::openWorkspace);
    // The workspace entries are told apart by the id they carry as data, not by their title.
    EXPECT_EQ(first->data().toUuid(), site.id);
    EXPECT_EQ(first->toolTip(), QStringLiteral("3 tabs on the left, 1 tab on the right"));
    EXPECT_EQ(CommandRouter::commandID(menu->actions().at(3)), WindowCommands::saveWorkspace);
    EXPECT_TRUE(menu->actions().at(4)->isEnabled());

    // Filled here with the same function as the main menu; the first action, "Site", is triggered
    // further down.
    controller.fillMenu(controller.deleteMenu());
    EXPECT_EQ(titles(controller.deleteMenu()), (QStringList{"Site", "Taxes"}));

    QWidget window;
    window.show();
    // confirmDelete is passed no window, so one is shown and made active beforehand.
    QApplication::setActiveWindow(&window);
    controller.confirmDelete(site.id);
    // The box is already visible once confirmDelete has returned, so the call does not wait for
    // the answer; the deletion has to follow from the button click.
    auto* question = Testing::shownAlert(&window);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), QStringLiteral("Delete the workspace “Site”?"));
    EXPECT_EQ(question->informativeText(),
              QStringLiteral("This can’t be undone. The folders in its tabs aren’t affected."));
    Testing::answer(question, QStringLiteral("Cancel"));
    EXPECT_EQ(store.workspaces().size(), 2);
    // The menu entry leads to the same question as the direct call, and this time the answer
    // removes "Site".
    controller.deleteMenu()->actions().at(0)->trigger();
    Testing::answer(Testing::shownAlert(&window), QStringLiteral("Delete"));
    ASSERT_EQ(store.workspaces().size(), 1);
    EXPECT_EQ(store.workspaces().first().name, QStringLiteral("Taxes"));
}
