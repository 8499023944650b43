/*
 * Builds the context menu of a file pane in front of a test host and compares its entries with the
 * titles expected for the selection, the provider and the feature areas built in. The entries are
 * flattened to plain strings, so a check can compare a whole menu, its order included, or look for
 * one title. MenuOfPane joins the menu with the command sets that add to it, and the host supplies
 * items, selection and search state. The menu reads them anew when its entries are asked for, so a
 * test changes the host or a captured variable and asks again. The last test goes on to the real
 * QMenu, which has to be rebuilt before its actions are read.
 */
#include "CommandRouter.h"
#include "CommandsTestSupport.h"
#include "LocalFileSystemProvider.h"
#include "PaneCommands.h"
#include "PaneContextMenu.h"
#include "PaneServerActions.h"
#include "PaneTemplateCommands.h"
#include "PlatformWords.h"
#include "PresentFeaturesScope.h"
#include "ServerModules.h"
#include "TemplateStore.h"
#include "TestPaneHost.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// The entries as text: titles, "-" for separators, a submenu's title followed by ">".
QStringList titles(const QList<ContextMenuEntry>& entries)
{
    QStringList result;
    for (const auto& entry : entries) {
        // The switch has no default, so a compiler that warns about unhandled enum values points
        // here when a new kind of entry is added.
        switch (entry.kind) {
        case ContextMenuEntry::Kind::separator:
            result << "-";
            break;
        case ContextMenuEntry::Kind::command:
            result << entry.title;
            break;
        case ContextMenuEntry::Kind::submenu:
            result << entry.title + ">";
            break;
        case ContextMenuEntry::Kind::widget: // a row of controls, no title
        case ContextMenuEntry::Kind::group:  // a place, filled in before the menu is shown
            break;
        }
    }
    return result;
}

// Makes an item that exists in memory only: its path lies below "/shown/" and nothing is written
// to disk. That is enough for tests that look at the menu and perform none of its commands.
FileItem item(const QString& name, bool isDirectory = false, bool isPackage = false)
{
    FileItem made;
    made.name = name;
    made.path = "/shown/" + name;
    made.isDirectory = isDirectory;
    made.isPackage = isPackage;
    return made;
}

// The menu of a pane with the sets that add entries to every file pane's menu (New from Template, and the
// feature areas' of this build: Change Case, Compress …), as its bridge makes them, and the test's own
// entries; the features stay registered while it lasts, for the submenus that list the main menu's items.
// The server commands are left to the tests that add them.
struct MenuOfPane {
    // The menu's services capture this object, so it has to stay where it was made: a copy or a
    // move would leave the lambda pointing at the old one. The host is taken by reference and has
    // to outlive it.
    explicit MenuOfPane(PaneCommandHost& host, std::function<QList<ContextMenuEntry>()> more = {},
                        std::function<std::optional<QList<ContextMenuEntry>>()> replacing = {})
        : templates(host), features(featureSets(host)),
          menu(host, services(std::move(more), std::move(replacing)))
    {}

    static std::vector<std::unique_ptr<PaneCommandSet>> featureSets(PaneCommandHost& host)
    {
        std::vector<std::unique_ptr<PaneCommandSet>> sets;
        // The sets come from the registrations present at this moment, so the list differs with
        // the features built in. That is why the tests ask isFeatureBuilt before they expect a
        // feature's entry.
        for (const auto& registration : PaneCommandSets::registered()) {
            if (registration.name == PaneServerActions::registrationName)
                continue;
            // A factory may return null for a host it has nothing for; such a set is left out, so
            // the loop over features can call each one without a check.
            if (auto set = registration.factory(host))
                sets.push_back(std::move(set));
        }
        return sets;
    }

    // Binds the two callbacks of the menu: the entries added to the pane's own, and the entries
    // that replace them when the optional holds a list.
    PaneContextMenu::Services services(std::function<QList<ContextMenuEntry>()> more,
                                       std::function<std::optional<QList<ContextMenuEntry>>()> replacing)
    {
        // The body runs when the menu asks for its entries, not here, so it sees the selection of
        // that moment. Templates come first, then the features in the order of their registration,
        // then the test's own entries.
        return {[this, more] {
                    auto entries = templates.contextMenuEntries();
                    for (const auto& set : features)
                        entries << set->contextMenuEntries();
                    return entries + (more ? more() : QList<ContextMenuEntry>{});
                },
                std::move(replacing)};
    }

    // Members are constructed in the order of declaration and destroyed in reverse. The scope
    // therefore stands before the sets, which are looked up among the registrations, and the menu
    // stands last, because its services read templates and features.
    PresentFeaturesScope present;
    PaneTemplateCommands templates;
    std::vector<std::unique_ptr<PaneCommandSet>> features;
    PaneContextMenu menu;
};

class PaneContextMenuTest : public ::testing::Test {
protected:
    // An empty folder of the test's own stands in for the user's templates, so the template
    // submenu has the same content on every machine. The folder setting outlives a single test,
    // which is why TearDown resets it.
    void SetUp() override { TemplateStore::setFolderPathForTesting(folder.makeFolder("Empty Templates")); }
    void TearDown() override { TemplateStore::setFolderPathForTesting({}); }

    TemporaryFolder folder;
    FileSystemProviderPtr local = LocalFileSystemProvider::create();
    std::shared_ptr<ServerLikeProvider> server = makeServerLikeProvider();
};

} // namespace

TEST_F(PaneContextMenuTest, ARightClickChoosesTheRowsTheMenuActsOn)
{
    TestPaneHost host(local, folder.path());
    host.setItems({item("a.txt"), item("b.txt"), item("c.txt"), item("d.txt")});
    MenuOfPane pane(host);
    auto& menu = pane.menu;

    // Rows 0 and 1 are selected and the click falls on row 3, outside the selection, so the menu
    // has to act on row 3 alone. With one item left, the plain "Rename" is offered.
    host.setSelectedRows({0, 1});
    menu.rebuild(nullptr, 3);
    EXPECT_EQ(host.selectedRows(), QList<int>{3}) << "an unselected row becomes the only selection";
    EXPECT_TRUE(titles(menu.entries()).contains("Rename"));

    // This time the click falls on row 1, inside the selection 0 to 2, so the three rows stay and
    // the titles have to count them.
    host.setSelectedRows({0, 1, 2});
    menu.rebuild(nullptr, 1);
    EXPECT_EQ(host.selectedRows(), (QList<int>{0, 1, 2})) << "a selected row keeps the selection";
    const auto three = titles(menu.entries());
    if (isFeatureBuilt("BatchRename")) {
        EXPECT_TRUE(three.contains("Rename 3 Items…"));
    }
    if (isFeatureBuilt("ArchiveCommands")) {
        EXPECT_TRUE(three.contains("Compress 3 Items"));
    }
    EXPECT_FALSE(three.contains("Rename"));

    // Row -1 stands for a click on the empty area. It clears the selection, and with nothing
    // selected the menu is the one for the shown folder.
    menu.rebuild(nullptr, -1);
    EXPECT_TRUE(host.selectedRows().isEmpty()) << "beside the rows nothing stays selected";
    // The whole list is compared, so an entry added, dropped or moved shows up here. No feature
    // condition is needed: the built-in features add nothing to the folder menu.
    EXPECT_EQ(
        titles(menu.entries()),
        (QStringList{"New Folder", "New File", "New from Template>", "-", "Paste", "Move Items Here", "-",
                     "Get Info", "Copy Path", PlatformWords::showInFileManager(), "Open in Terminal", "-",
                     "Duplicate Tab in Other Pane", "Show Hidden Files", "Refresh"}));
}

TEST_F(PaneContextMenuTest, TheItemMenuOfALocalFile)
{
    TestPaneHost host(local, folder.path());
    host.setItems({item("report.pdf")});
    host.setSelectedRows({0});
    MenuOfPane pane(host);
    auto& menu = pane.menu;
    // The entries of the feature areas of this build among the pane's own.
    QStringList expected{"Open", "-", "Get Info", "Rename"};
    if (isFeatureBuilt("BatchRename"))
        expected << "Change Case>";
    // The list grows in menu order. Entries of a feature stand between the pane's own, so each
    // optional part has to be appended at exactly its place.
    expected += QStringList{"Duplicate", "Make Alias", "Make Symbolic Link"};
    if (isFeatureBuilt("ArchiveCommands"))
        expected += QStringList{"Compress “report.pdf”", "Compress As>"};
    expected += QStringList{"Copy to Other Pane",
                            "Move to Other Pane",
                            "-",
                            "Copy",
                            "Share…",
                            "Copy Path",
                            PlatformWords::showInFileManager(),
                            "-",
                            "Move to Trash"};
    EXPECT_EQ(titles(menu.entries()), expected);
}

TEST_F(PaneContextMenuTest, FoldersPackagesAndSearchesChangeWhatIsOffered)
{
    TestPaneHost host(local, folder.path());
    // Both items are directories, and the second is a package as well. Only that flag sets them
    // apart, so the differences below come from it.
    host.setItems({item("folder", true), item("Tool.app", true, true)});
    MenuOfPane pane(host);
    auto& menu = pane.menu;

    host.setSelectedRows({0});
    auto entries = titles(menu.entries());
    EXPECT_TRUE(entries.contains("Open in New Tab"));
    EXPECT_TRUE(entries.contains("Open in Terminal"));

    host.setSelectedRows({1});
    entries = titles(menu.entries());
    EXPECT_FALSE(entries.contains("Open in New Tab")) << "a package is no folder";
    EXPECT_FALSE(entries.contains("Open in Terminal"));

    // The package is still selected. The two flags are tried one after the other, with the first
    // switched off again, so each of them has to hide the submenu by itself.
    host.fileSearch = true;
    EXPECT_FALSE(titles(menu.entries()).contains("Change Case>"));
    host.fileSearch = false;
    host.taggedItemsRoot = true;
    EXPECT_FALSE(titles(menu.entries()).contains("Change Case>"));
}

TEST_F(PaneContextMenuTest, AServerPaneOffersItsURLsAndDeletes)
{
    folder.write("a.txt");
    // The sftp module is registered by hand for this test. The registry is shared by the whole
    // process, so the entry has to be taken out again at the end.
    ServerModules::add({QStringLiteral("sftp"), QStringLiteral("sftp"), {}});
    TestPaneHost host(server, folder.path());
    PaneServerActions serverActions(host);
    // The server commands are not among the sets MenuOfPane makes, so they come in through the
    // additional entries. The lambda refers to serverActions, which is declared before the pane
    // and so outlives it.
    MenuOfPane pane(host, [&] { return serverActions.contextMenuEntries(); });
    auto& menu = pane.menu;
    EXPECT_TRUE(titles(menu.entries()).contains("Upload…"));
    EXPECT_TRUE(titles(menu.entries()).contains("Copy URL")) << "the shown folder's URL";

    // With a file selected, the menu changes from the folder's to the item's. "Copy URL" has to be
    // in both.
    host.select({"a.txt"});
    const auto entries = titles(menu.entries());
    EXPECT_TRUE(entries.contains("Copy URL"));
    for (const auto* absent : {"Make Alias", "Compress “a.txt”", "Compress As>", "Open With>", "Share…"})
        EXPECT_FALSE(entries.contains(absent)) << absent;
    EXPECT_FALSE(entries.contains(PlatformWords::showInFileManager()));
    EXPECT_FALSE(entries.contains("Open in Terminal")) << "no ssh destination";
    EXPECT_EQ(entries.last(), "Delete…");

    // The provider is asked again for each menu, so switching its URLs off takes effect without a
    // new pane.
    server->hasURLs = false;
    EXPECT_FALSE(titles(menu.entries()).contains("Copy URL"));
    // The checks above are EXPECT, which carry on after a failure, so this line is still reached
    // and later tests find the registry as it was.
    ServerModules::remove(QStringLiteral("sftp"));
}

TEST_F(PaneContextMenuTest, SetsPlaceTheirEntriesByGroupOrReplaceTheMenu)
{
    folder.write("a.txt");
    TestPaneHost host(local, folder.path());
    host.select({"a.txt"});
    using E = ContextMenuEntry;
    // Empty at first, which means the pane's own menu is used. The menu holds a lambda that reads
    // this variable by reference, so assigning a list later replaces the menu at the next request.
    std::optional<QList<E>> replacing;
    MenuOfPane pane(
        host,
        [] {
            // A group names the place in the menu, and the number orders the entries within it:
            // the separator with 0 comes before the "Git" submenu with 1.
            return QList<E>{E::command("Extract Here", QStringLiteral("test.extractHere"))
                                .inGroup(ContextMenuGroups::itemArchive, 1),
                            E::separator().inGroup(ContextMenuGroups::git, 0),
                            E::submenu("Git", [] { return new QMenu; }).inGroup(ContextMenuGroups::git, 1)};
        },
        [&] { return replacing; });
    auto& menu = pane.menu;

    const auto entries = titles(menu.entries());
    // The entry in front of the archive group's place depends on the build: with the archive
    // feature its own entries come first, without it the link commands are the nearest.
    const char* const beforeExtract =
        isFeatureBuilt("ArchiveCommands") ? "Compress As>" : "Make Symbolic Link";
    EXPECT_EQ(entries.at(entries.indexOf(beforeExtract) + 1), "Extract Here");
    const auto git = entries.indexOf("Git>");
    // An ASSERT, because the next line reads the entry at git - 1. If the title were not found,
    // indexOf would give -1 and the index would be out of range.
    ASSERT_GT(git, 0);
    EXPECT_EQ(entries.at(git - 1), "-");
    EXPECT_EQ(entries.last(), "Move to Trash") << "the groups stand inside the menu";

    replacing = QList<E>{E::command("Start", QStringLiteral("test.start"))};
    EXPECT_EQ(titles(menu.entries()), QStringList{"Start"});
    host.setSelectedRows({});
    EXPECT_EQ(titles(menu.entries()), QStringList{"Start"}) << "the folder menu too";

    // A menu in place of the pane's holds the copy entries at its copy place, and the sets' entries at the
    // places it names only.
    replacing = QList<E>{E::command("Import", QStringLiteral("test.import")), E::separator(),
                         E::groupPlace(ContextMenuGroups::copySection),
                         E::groupPlace(ContextMenuGroups::itemArchive)};
    // The selection is still empty from above, so the copy section is that of the shown folder and
    // includes "Open in Terminal". The git entries do not appear, as the replacing list names no
    // place for their group.
    EXPECT_EQ(titles(menu.entries()),
              (QStringList{"Import", "-", "Copy Path", PlatformWords::showInFileManager(), "Open in Terminal",
                           "Extract Here"}));
}

TEST_F(PaneContextMenuTest, TheMenuSendsCommandsThroughTheChain)
{
    folder.write("a.txt");
    TestPaneHost host(local, folder.path());
    host.select({"a.txt"});
    MenuOfPane pane(host);
    auto& menu = pane.menu;
    // Creates the actions of the QMenu for row 0, which is selected already. Up to here the tests
    // compared descriptions; from here on it is the menu the user gets.
    menu.rebuild(nullptr, 0);
    QStringList ids;
    QMenu* templates = nullptr;
    for (auto* action : menu.menu()->actions()) {
        if (action->menu() && action->text() == "Change Case") {
            EXPECT_EQ(action->menu()->actions().size(), 8) << "the main menu's Change Case items";
        }
        // Separators and submenus carry no command of their own. Leaving them out means that an
        // empty id in the list can only come from a command item.
        if (!action->isSeparator() && !action->menu())
            ids << CommandRouter::commandID(action);
    }
    EXPECT_EQ(ids.first(), PaneCommands::openSelection);
    EXPECT_EQ(ids.last(), PaneCommands::moveToTrash);
    EXPECT_FALSE(ids.contains(QString())) << "every command item carries its command";

    // The second rebuild is for the folder menu, where "New from Template" stands. The ids of the
    // item menu were collected before it, so no action of the first menu is needed any more.
    menu.rebuild(nullptr, -1);
    for (auto* action : menu.menu()->actions()) {
        if (action->menu() && action->text() == "New from Template")
            templates = action->menu();
    }
    ASSERT_TRUE(templates);
    QStringList templateTitles;
    for (auto* action : templates->actions())
        templateTitles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    // The template folder was set to an empty one in SetUp, hence the "No Templates" line in front
    // of the two commands that are offered regardless.
    EXPECT_EQ(templateTitles,
              (QStringList{"No Templates", "-", "Save as Template", "Show Templates Folder"}));
}
