// The file commands on a real pane controller: the controller forwards them, validates them by its rules,
// reloads after their changes and starts the rename they ask for.
#include "BridgedPane.h"
#include "CommandRouter.h"
#include "CommandsTestSupport.h"
#include "Defaults.h"
#include "FileListModel.h"
#include "FilePasteboard.h"
#include "FileTableView.h"
#include "FolderViewOptionsStore.h"
#include "LocalFileSystemProvider.h"
#include "PaneCommandBridge.h"
#include "PaneCommandSet.h"
#include "PaneCommands.h"
#include "PaneController.h"
#include "PaneFileCommands.h"
#include "PaneServerActions.h"
#include "PaneViewController.h"
#include "RecentFolderStore.h"
#include "ServerModules.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>

using namespace Pallesk;
using namespace Pallesk::Testing;
namespace C = Pallesk::PaneCommands;

namespace {

// Holds what a pane is built from. Each test makes its panes as local variables, so they are
// destroyed before the stores and the queue they were given.
class PaneCommandBridgeTest : public ::testing::Test {
protected:
    // The clipboard outlives a test, and files left on it would enable Paste where a test expects
    // it to be disabled.
    void SetUp() override { QApplication::clipboard()->clear(); }

    PrivateTrash trash;
    TemporaryFolder folder;
    // Kept apart from the browsed folder, so that settings written there cannot show up as an
    // extra row.
    TemporaryFolder settingsFolder;
    Defaults defaults{QStringLiteral("bridge-test"), settingsFolder.path()};
    // Both stores are built from defaults, so it has to be declared before them.
    FolderViewOptionsStore viewOptions{defaults};
    RecentFolderStore recentFolders{defaults};
    TestTransferQueue transfers;
    FileSystemProviderPtr local = LocalFileSystemProvider::create();
};

} // namespace

TEST_F(PaneCommandBridgeTest, CopyToTheOtherPaneReachesItsFolder)
{
    folder.write("left/a.txt", "a");
    folder.makeFolder("right");
    BridgedPane left(local, folder.filePath("left"), defaults, viewOptions, recentFolders, transfers.queue());
    BridgedPane right(local, folder.filePath("right"), defaults, viewOptions, recentFolders,
                      transfers.queue());
    // Only the left pane is told of a neighbour. The right one takes no part in the command and
    // just has to notice that its folder changed.
    left.controller.findOtherPane = [&] { return &right.controller; };
    ASSERT_TRUE(left.waitForRows(1));
    // The right pane starts with no rows, so the row it gains later can only be the copy.
    ASSERT_TRUE(right.waitForRows(0));

    EXPECT_FALSE(left.bridge->validateAction(C::copyToOtherPane)) << "nothing selected";
    left.select("a.txt");
    EXPECT_TRUE(left.bridge->validateAction(C::copyToOtherPane));
    left.send(C::copyToOtherPane);
    // The copy is finished when the queue is idle, but the reload it causes comes afterwards,
    // which is why the rows are waited for separately.
    ASSERT_TRUE(transfers.waitUntilIdle());
    EXPECT_TRUE(right.waitForRows(1)) << "the other pane reloads the changed folder";
}

TEST_F(PaneCommandBridgeTest, PasteFollowsTheClipboardAndNewFolderStartsItsRename)
{
    folder.write("a.txt", "a");
    BridgedPane pane(local, folder.path(), defaults, viewOptions, recentFolders, transfers.queue());
    ASSERT_TRUE(pane.waitForRows(1));

    EXPECT_FALSE(pane.bridge->validateAction(C::paste));
    // The file is pasted into the folder it already lies in. Its name is taken, so the copy
    // becomes "a 2.txt" and the pane has two rows.
    QApplication::clipboard()->setMimeData(FilePasteboard::makeData({folder.filePath("a.txt")}));
    EXPECT_TRUE(pane.bridge->validateAction(C::paste));
    pane.send(C::paste);
    ASSERT_TRUE(transfers.waitUntilIdle());
    ASSERT_TRUE(pane.waitForRows(2));
    EXPECT_TRUE(exists(folder.filePath("a 2.txt")));

    pane.send(C::newFolder);
    ASSERT_TRUE(pane.waitForRows(3));
    // The folder is created, then listed, and only then can its row be edited, so the editor may
    // open some time after the third row appears.
    ASSERT_TRUE(waitUntil([&] { return pane.bridge->fileCommands().isRenamingInline(); }));
    EXPECT_EQ(pane.controller.selectedPaths(), QSet<QString>{folder.filePath("untitled folder")});
    auto* field = pane.bridge->fileCommands().renameEditor().field();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->selectedText(), "untitled folder");
    field->setText("Photos");
    // Emitting the signal by hand stands for the user leaving the field; it commits the name
    // without needing keyboard focus.
    field->editingFinished();
    ASSERT_TRUE(waitUntil([&] { return exists(folder.filePath("Photos")); }));
    EXPECT_FALSE(pane.bridge->fileCommands().isRenamingInline());
}

TEST_F(PaneCommandBridgeTest, TrashRemovesTheRowAndSelectsItsNeighbour)
{
    folder.write("a.txt");
    folder.write("b.txt");
    folder.write("c.txt");
    BridgedPane pane(local, folder.path(), defaults, viewOptions, recentFolders, transfers.queue());
    ASSERT_TRUE(pane.waitForRows(3));
    // The middle row has a neighbour on both sides, which shows that the selection moves on to the
    // next item, c.txt, and not back to a.txt.
    pane.select("b.txt");
    pane.send(C::moveToTrash);
    ASSERT_TRUE(pane.waitForRows(2));
    EXPECT_EQ(pane.controller.selectedPaths(), QSet<QString>{folder.filePath("c.txt")});
    EXPECT_EQ(trash.listedBelow(folder.path()), QStringList{folder.filePath("b.txt")});
    EXPECT_TRUE(pane.bridge->validateAction(C::openInTerminal));
}

// The pane itself: its list view carries the commands, the drops and the context menu.
TEST_F(PaneCommandBridgeTest, ThePaneListViewCarriesTheCommands)
{
    folder.write("a.txt");
    QWidget window;
    PaneViewController pane(local, folder.path(), FileViewMode::list);
    auto* view = pane.view();
    view->setParent(&window);
    window.resize(600, 400);
    window.show();
    // The first listing arrives later, so both the end of loading and the row are waited for
    // before a command is sent.
    ASSERT_TRUE(waitUntil([&] { return !pane.controller().isLoading() && pane.items().size() == 1; }));
    auto* table = pane.tableView();
    EXPECT_EQ(table->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_TRUE(table->viewport()->acceptDrops());

    Command command;
    command.id = C::newFolder;
    // The router is given only the table and has to find the pane's commands from there, as it
    // would from the focused widget.
    ASSERT_TRUE(CommandRouter::shared().perform(command, table));
    ASSERT_TRUE(waitUntil([&] { return pane.items().size() == 2; }));
    // The test made no bridge of its own; the pane brings one, and it is looked up by its
    // controller.
    auto* bridge = PaneCommandBridge::of(&pane.controller());
    ASSERT_TRUE(bridge);
    ASSERT_TRUE(waitUntil([&] { return bridge->fileCommands().isRenamingInline(); }));
    auto* field = bridge->fileCommands().renameEditor().field();
    EXPECT_EQ(field->parentWidget(), table->viewport()) << "over the name cell of the list";
    EXPECT_EQ(field->text(), "untitled folder");
}

// A refused name ("/" in it) ends that rename only: Rename opens the field again on the same row.
TEST_F(PaneCommandBridgeTest, RenameOpensAgainOnTheRowWhoseNameWasRefused)
{
    folder.write("a.txt");
    folder.write("b.txt");
    QWidget window;
    PaneViewController pane(local, folder.path(), FileViewMode::list);
    pane.view()->setParent(&window);
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return !pane.controller().isLoading() && pane.items().size() == 2; }));
    auto* bridge = PaneCommandBridge::of(&pane.controller());
    ASSERT_TRUE(bridge);
    auto* table = pane.tableView();
    // Row 0 is a.txt, as the text of the reopened field confirms below.
    pane.controller().selectRows({0});
    Command rename;
    rename.id = C::renameSelection;
    ASSERT_TRUE(CommandRouter::shared().perform(rename, table));
    ASSERT_TRUE(bridge->fileCommands().isRenamingInline());
    auto* field = bridge->fileCommands().renameEditor().field();
    field->setText("a/b.txt");
    QTest::keyClick(field, Qt::Key_Return);
    // The refused name closes the field right away, while the alert that explains it is waited
    // for.
    EXPECT_FALSE(bridge->fileCommands().isRenamingInline());
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (alert = window.findChild<QMessageBox*>()) != nullptr; }));
    EXPECT_EQ(alert->informativeText(), "A name can’t contain “/”.");
    alert->buttons().first()->click();
    // Lets the alert finish closing before the next rename is asked for.
    QApplication::processEvents();

    ASSERT_TRUE(CommandRouter::shared().perform(rename, table));
    ASSERT_TRUE(bridge->fileCommands().isRenamingInline()) << "the same row";
    // Fetched again because the earlier pointer belongs to a rename that has ended.
    field = bridge->fileCommands().renameEditor().field();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "a.txt");
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(exists(folder.filePath("a.txt")));
}

namespace {

// A command set of a feature: one command, enabled while allowed is set, with its own context-menu entry.
class GreetingCommands final : public PaneCommandSet {
public:
    // The counter and the switch are held by reference, since the pane owns the set and the test
    // can reach it only through them. Both must outlive the pane.
    GreetingCommands(QString id, int& performed, bool& allowed)
        : m_id(std::move(id)), m_performed(performed), m_allowed(allowed)
    {}
    bool handles(const QString& id) const override { return id == m_id; }
    bool isEnabled(const QString&) const override { return m_allowed; }
    void perform(const Command&) override { ++m_performed; }
    QList<ContextMenuEntry> contextMenuEntries() const override
    {
        return {ContextMenuEntry::command("Greet", m_id)};
    }
    // No value leaves the pane's own menu in place, with contextMenuEntries added to it; a list
    // takes the place of the whole menu.
    std::optional<QList<ContextMenuEntry>> replacingMenuEntries() const override
    {
        if (!replacesTheMenu)
            return std::nullopt;
        return QList<ContextMenuEntry>{ContextMenuEntry::command("Greet Only", m_id)};
    }

    // Public, so that a factory can set it after construction.
    bool replacesTheMenu = false;

private:
    QString m_id;
    int& m_performed;
    bool& m_allowed;
};

} // namespace

TEST_F(PaneCommandBridgeTest, RegisteredCommandSetsServeThePanesOfTheirScheme)
{
    int performed = 0;
    bool allowed = false;
    // "FILE" fits the local pane, so schemes are compared without regard to case; "elsewhere" fits
    // no pane here.
    for (const auto& [name, scheme] :
         {std::pair{"greet-file", "FILE"}, std::pair{"greet-elsewhere", "elsewhere"}}) {
        const QString id = QString::fromLatin1(name);
        // The id is captured by copy because it ends with each turn of the loop, while the factory
        // runs later, when a pane is built.
        PaneCommandSets::add({id, QString::fromLatin1(scheme), [&, id](PaneCommandHost&) {
                                  return std::make_unique<GreetingCommands>(id, performed, allowed);
                              }});
    }
    BridgedPane pane(local, folder.path(), defaults, viewOptions, recentFolders, transfers.queue());
    // A pane makes its sets when it is built, so the registrations can go at once. Removing them
    // before the first ASSERT keeps them from reaching other tests if this one stops early.
    PaneCommandSets::remove("greet-file");
    PaneCommandSets::remove("greet-elsewhere");
    ASSERT_TRUE(pane.waitForRows(0));

    EXPECT_FALSE(pane.bridge->respondsToCommand("greet-elsewhere")) << "the set of another scheme";
    EXPECT_FALSE(pane.bridge->validateAction("greet-file")) << "the set decides";
    allowed = true;
    EXPECT_TRUE(pane.bridge->validateAction("greet-file"));
    pane.send("greet-file");
    EXPECT_EQ(performed, 1);
    EXPECT_TRUE(pane.bridge->validateAction(C::newFolder)) << "the pane's own rules still hold";

    // No view and row -1 ask for the menu of the folder itself, not of an item.
    pane.bridge->contextMenu().rebuild(nullptr, -1);
    const auto actions = pane.bridge->contextMenu().menu()->actions();
    // The check on the count must come first, as the next line reads the entry before the last
    // one. The set's entries follow the pane's own, behind a separator.
    ASSERT_GE(actions.size(), 2);
    EXPECT_TRUE(actions.at(actions.size() - 2)->isSeparator());
    EXPECT_EQ(actions.last()->text(), "Greet");
}

TEST_F(PaneCommandBridgeTest, RegisteredCommandSetsServeTheProvidersOfTheirKind)
{
    auto server = makeServerLikeProvider();
    // The module owns the provider, whose address scheme ("sftp") is not its kind.
    ServerModules::add({QStringLiteral("greeting"), QStringLiteral("greeter"),
                        [server](const FileSystemProvider& provider) { return &provider == server.get(); }});
    int performed = 0;
    bool allowed = true;
    // An empty scheme or kind accepts any. "greet-kind" fits by kind alone, again in any case, and
    // "greet-both" fits by both. "greet-mismatch" has the right kind but asks for webdav, and
    // "greet-other-kind" asks for s3, so neither is served.
    for (const auto& [name, scheme, kind] :
         {std::tuple{"greet-kind", "", "GREETER"}, std::tuple{"greet-both", "sftp", "greeter"},
          std::tuple{"greet-mismatch", "webdav", "greeter"}, std::tuple{"greet-other-kind", "", "s3"}}) {
        const QString id = QString::fromLatin1(name);
        PaneCommandSets::add({id, QString::fromLatin1(scheme),
                              [&, id](PaneCommandHost&) {
                                  auto set = std::make_unique<GreetingCommands>(id, performed, allowed);
                                  // Only this set replaces the menu. "greet-both" also serves the
                                  // server pane, but its "Greet" entry must not appear beside the
                                  // replacement.
                                  set->replacesTheMenu = id == "greet-kind";
                                  return set;
                              },
                              QString::fromLatin1(kind)});
    }
    BridgedPane serverPane(server, folder.path(), defaults, viewOptions, recentFolders, transfers.queue());
    BridgedPane localPane(local, folder.path(), defaults, viewOptions, recentFolders, transfers.queue());
    // Both panes have made their sets by now, so the registrations are no longer needed.
    for (const auto* name : {"greet-kind", "greet-both", "greet-mismatch", "greet-other-kind"})
        PaneCommandSets::remove(QString::fromLatin1(name));
    ASSERT_TRUE(serverPane.waitForRows(0));
    ASSERT_TRUE(localPane.waitForRows(0));

    EXPECT_TRUE(serverPane.bridge->respondsToCommand("greet-kind"));
    EXPECT_TRUE(serverPane.bridge->respondsToCommand("greet-both"));
    EXPECT_FALSE(serverPane.bridge->respondsToCommand("greet-mismatch")) << "scheme and kind must both fit";
    EXPECT_FALSE(serverPane.bridge->respondsToCommand("greet-other-kind"));
    EXPECT_FALSE(localPane.bridge->respondsToCommand("greet-kind")) << "this computer has no kind";

    serverPane.bridge->contextMenu().rebuild(nullptr, -1);
    const auto actions = serverPane.bridge->contextMenu().menu()->actions();
    ASSERT_EQ(actions.size(), 1) << "the set of the provider's kind gives the whole menu";
    EXPECT_EQ(actions.first()->text(), "Greet Only");
    localPane.bridge->contextMenu().rebuild(nullptr, -1);
    // The local pane was not given the replacing set, so it keeps its usual menu.
    EXPECT_GT(localPane.bridge->contextMenu().menu()->actions().size(), 1);
    ServerModules::remove(QStringLiteral("greeting"));
}

TEST_F(PaneCommandBridgeTest, TheFolderMenuOffersUploadOnServerPanesOnly)
{
    // This time no ownership function is given; the provider's scheme, sftp, equals the name and
    // kind of the module.
    ServerModules::add({QStringLiteral("sftp"), QStringLiteral("sftp"), {}});
    // Upload… is the server commands' entry, as a launch registers them.
    PaneServerActions::registerCommandSet();
    // Separators are included and give empty titles, so neighbours in this list are true
    // neighbours in the menu.
    const auto folderMenuTitles = [](BridgedPane& pane) {
        pane.bridge->contextMenu().rebuild(nullptr, -1);
        QStringList titles;
        for (auto* action : pane.bridge->contextMenu().menu()->actions())
            titles << action->text();
        return titles;
    };
    auto server = makeServerLikeProvider();
    BridgedPane serverPane(server, folder.path(), defaults, viewOptions, recentFolders, transfers.queue());
    BridgedPane localPane(local, folder.path(), defaults, viewOptions, recentFolders, transfers.queue());
    ASSERT_TRUE(serverPane.waitForRows(0));
    ASSERT_TRUE(localPane.waitForRows(0));

    const auto onServer = folderMenuTitles(serverPane);
    // The server menu has been read into a list, so both registrations can be removed before an
    // ASSERT has a chance to leave the test.
    ServerModules::remove(QStringLiteral("sftp"));
    PaneCommandSets::remove(PaneServerActions::registrationName);
    ASSERT_TRUE(onServer.contains("Move Items Here"));
    // The ASSERT above matters here: for a missing title indexOf gives -1, and this would then
    // compare the first entry. If the title were last, value() would answer an empty string
    // instead of reading past the end.
    EXPECT_EQ(onServer.value(onServer.indexOf("Move Items Here") + 1), "Upload…");
    EXPECT_FALSE(folderMenuTitles(localPane).contains("Upload…"));
}
