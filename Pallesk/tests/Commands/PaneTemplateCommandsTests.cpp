// New from Template, Save as Template and Show Templates Folder on real panes, with a templates folder of
// the test's own.
#include "BridgedPane.h"
#include "CommandRouter.h"
#include "CommandsTestSupport.h"
#include "FileUndo.h"
#include "LocalFileSystemProvider.h"
#include "LocalPath.h"
#include "PaneCommands.h"
#include "PaneContextMenu.h"
#include "PaneFileCommands.h"
#include "PaneTagCommands.h"
#include "PaneTemplateCommands.h"
#include "TemplateStore.h"
#include "TestPaneHost.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QUndoStack>
#include <QUrl>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace Pallesk;
using namespace Pallesk::Testing;
namespace C = Pallesk::PaneCommands;

namespace {

// A file that is missing or can't be opened reads as empty, so a comparison with text that isn't
// empty also proves that the file exists.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PaneTemplateCommandsTest : public ::testing::Test {
protected:
    // The path is only set here, the folder is not made: tests that need the starter templates
    // call prepareFolder, others fill or leave it themselves. The setting is static and outlasts
    // the fixture, so TearDown replaces it before the temporary folder is removed.
    void SetUp() override { TemplateStore::setFolderPathForTesting(templates.filePath("Pallesk/Templates")); }
    void TearDown() override { TemplateStore::setFolderPathForTesting({}); }

    // Does what a click on a template's menu entry leads to, with the entry's data as the
    // represented object. That may be a path, a URL or something unusable. A failed assertion in
    // here leaves this helper, not the test that called it.
    static void sendTemplate(BridgedPane& pane, const QVariant& representedObject)
    {
        Command command;
        command.id = C::newFromTemplate;
        command.representedObject = representedObject;
        ASSERT_TRUE(pane.bridge->respondsToCommand(command.id));
        pane.bridge->performCommand(command);
    }

    // Files that an undo removes end up here, where the test can list them. As the first member it
    // is destroyed last, after the folders and stores.
    PrivateTrash trash;
    TemporaryFolder templates;
    TemporaryFolder folder;
    TemporaryFolder settingsFolder;
    // Needs settingsFolder above it, and the two stores below need defaults, so the order of these
    // members can't be changed freely.
    Defaults defaults{QStringLiteral("template-test"), settingsFolder.path()};
    FolderViewOptionsStore viewOptions{defaults};
    RecentFolderStore recentFolders{defaults};
    TestTransferQueue transfers;
    FileSystemProviderPtr local = LocalFileSystemProvider::create();
};

} // namespace

TEST_F(PaneTemplateCommandsTest, NewFromTemplateTakesAFreeNameStartsItsRenameAndUndoes)
{
    // Fills the folder with the three starter templates that the submenu is expected to list
    // below.
    TemplateStore::prepareFolder();
    // Both the template's own name and the first numbered one are taken, so the next free name is
    // "Markdown 3.md". Their contents differ from the template's, so a mix-up would be seen.
    folder.write("Markdown.md", "mine");
    folder.write("Markdown 2.md", "mine too");
    BridgedPane pane(local, folder.path(), defaults, viewOptions, recentFolders, transfers.queue());
    ASSERT_TRUE(pane.waitForRows(2));

    // Through the pane's context menu, as the user picks it.
    auto& menu = pane.bridge->contextMenu();
    menu.rebuild(pane.view, -1);
    QMenu* submenu = nullptr;
    for (auto* action : menu.menu()->actions()) {
        if (action->menu() && action->text() == "New from Template")
            submenu = action->menu();
    }
    ASSERT_TRUE(submenu);
    QStringList titles;
    QAction* markdown = nullptr;
    for (auto* action : submenu->actions()) {
        // Separators are recorded as a dash, so the comparison also fixes where the templates end
        // and the two commands begin.
        titles.append(action->isSeparator() ? "-" : action->text());
        if (action->text() == "Markdown.md")
            markdown = action;
    }
    EXPECT_EQ(titles, (QStringList{"Markdown.md", "Shell Script.sh", "Web Page.html", "-", "Save as Template",
                                   "Show Templates Folder"}));
    ASSERT_TRUE(markdown);
    // The entry's command and data are checked and sent on directly, without triggering the action
    // through an open menu.
    ASSERT_EQ(CommandRouter::commandID(markdown), C::newFromTemplate);
    sendTemplate(pane, markdown->data());

    const QString made = folder.filePath("Markdown 3.md");
    ASSERT_TRUE(pane.waitForRows(3));
    EXPECT_EQ(contentsOf(made), "# Title\n\n");
    EXPECT_EQ(pane.controller.selectedPaths(), QSet<QString>{made});
    // The rename starts only after the new file has been listed, since it needs a row to open on;
    // hence a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return pane.bridge->fileCommands().isRenamingInline(); }));
    EXPECT_EQ(pane.bridge->fileCommands().renameEditor().field()->text(), "Markdown 3.md");
    // Ends the rename with the name unchanged. That must not add an undo step of its own, as the
    // count of one below shows.
    pane.bridge->fileCommands().renameEditor().field()->editingFinished();

    auto* stack = FileUndo::undoStack(&pane.window);
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->undoText(), "New from Template");
    stack->undo();
    // Undo works in the background. Waiting for the file to go and also for the idle state makes
    // sure that the redo below doesn't start while the undo is still being finished.
    ASSERT_TRUE(waitUntil([&] { return FileUndo::shared().isIdle() && !exists(made); }));
    // The trash names the file by the path it came from, which shows that undo moved it there
    // instead of deleting it.
    EXPECT_EQ(trash.listedBelow(folder.path()), QStringList{made});
    stack->redo();
    ASSERT_TRUE(waitUntil([&] { return FileUndo::shared().isIdle() && exists(made); }));
    EXPECT_EQ(contentsOf(made), "# Title\n\n") << "copied again under the same name";
}

TEST_F(PaneTemplateCommandsTest, ATemplateWhoseNameIsNotUTF8IsCopiedUnderItsOwnBytes)
{
    TemplateStore::prepareFolder();
    // The byte e9 followed by a dot is not valid UTF-8. LocalPath carries it through a QString in
    // a form that toBytes turns back into the same byte.
    const QString name = LocalPath::fromBytes("Caf\xe9.txt");
    const QString source = TemplateStore::folderPath() + QLatin1Char('/') + name;
    // Plain POSIX calls put exactly these bytes into the directory; O_EXCL makes the test fail if
    // the name were already there.
    const int fd = ::open(LocalPath::toBytes(source).constData(), O_CREAT | O_WRONLY | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "menu", 4), 4);
    ::close(fd);
    BridgedPane pane(local, folder.path(), defaults, viewOptions, recentFolders, transfers.queue());
    ASSERT_TRUE(pane.waitForRows(0));

    pane.bridge->contextMenu().rebuild(pane.view, -1);
    QAction* item = nullptr;
    for (auto* action : pane.bridge->contextMenu().menu()->actions()) {
        if (action->menu() && action->text() == "New from Template") {
            for (auto* entry : action->menu()->actions()) {
                // Found by the path it carries and not by its title, because a name that can't be
                // decoded need not be shown as it is stored.
                if (entry->data() == QVariant(source))
                    item = entry;
            }
        }
    }
    ASSERT_TRUE(item) << "offered with its path";
    sendTemplate(pane, item->data());
    ASSERT_TRUE(pane.waitForRows(1));
    // Compared as bytes: two strings that look alike could still stand for different names on
    // disk.
    EXPECT_EQ(LocalPath::toBytes(pane.controller.items().first().path),
              LocalPath::toBytes(folder.path()) + "/Caf\xe9.txt");
}

TEST_F(PaneTemplateCommandsTest, AFolderTemplateReachesAServerWholeWithoutUndo)
{
    // The templates folder comes into being with this one template in it; the starter templates
    // are not needed here.
    const QString project = templates.makeFolder("Pallesk/Templates/Project");
    templates.write("Pallesk/Templates/Project/.env", "KEY=1\n");
    templates.write("Pallesk/Templates/Project/src/main.c", "int main(void) { return 0; }\n");
    // A link back to the template's own folder is not followed without end.
    ASSERT_EQ(::symlink("..", LocalPath::toBytes(project + "/src/up").constData()), 0);
    BridgedPane pane(makeServerLikeProvider(), folder.path(), defaults, viewOptions, recentFolders,
                     transfers.queue());
    ASSERT_TRUE(pane.waitForRows(0));
    EXPECT_TRUE(pane.bridge->validateAction(C::newFromTemplate));
    // A URL this time, where the other tests send a path as text: the command takes both forms.
    sendTemplate(pane, QUrl::fromLocalFile(project));

    // The contents are read as soon as the one row is listed, with no further wait, so the whole
    // tree must have arrived before the pane shows the folder.
    ASSERT_TRUE(pane.waitForRows(1));
    EXPECT_EQ(contentsOf(folder.filePath("Project/.env")), "KEY=1\n") << "hidden entries too";
    EXPECT_EQ(contentsOf(folder.filePath("Project/src/main.c")), "int main(void) { return 0; }\n");
    // The link is left out altogether, neither copied as a link nor followed.
    EXPECT_FALSE(exists(folder.filePath("Project/src/up")));
    // Copies made through this provider leave nothing on the undo stack, unlike those in a local
    // folder.
    EXPECT_EQ(FileUndo::undoStack(&pane.window)->count(), 0);
}

TEST_F(PaneTemplateCommandsTest, AMissingTemplateIsReportedAndChangesNothing)
{
    BridgedPane pane(local, folder.path(), defaults, viewOptions, recentFolders, transfers.queue());
    ASSERT_TRUE(pane.waitForRows(0));
    QList<std::exception_ptr> errors;
    QObject::connect(&pane.controller, &PaneController::errorPresented,
                     [&](const std::exception_ptr& error) { errors.append(error); });
    sendTemplate(pane, templates.filePath("Pallesk/Templates/Gone.txt"));
    // The failure is found after the command has returned, so it comes as a signal from the
    // controller and has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return errors.size() == 1; }));
    EXPECT_FALSE(exists(folder.filePath("Gone.txt")));
    EXPECT_EQ(FileUndo::undoStack(&pane.window)->count(), 0);
    // A name left here would have the next reload try to rename a file that was never made.
    EXPECT_FALSE(pane.controller.pathToRenameAfterReload());

    // A number names no template. The command drops it without an error, and the 200 ms below give
    // a late one time to appear.
    sendTemplate(pane, 42);
    (void)waitUntil([] { return false; }, 200);
    EXPECT_EQ(errors.size(), 1) << "an item without a template does nothing";
}

TEST_F(PaneTemplateCommandsTest, TemplatesAreOfferedOnlyWhereAnItemCanBeMade)
{
    // Each case changes the host or the server through arrange and states whether a template may
    // then be used.
    struct Case {
        const char* name;
        std::function<void(TestPaneHost&, ServerLikeProvider&)> arrange;
        bool enabled;
    };
    // The first case changes nothing and is allowed. It is the yardstick: each later case differs
    // from it by one setting, so that setting alone must be what forbids the command.
    const QList<Case> cases{
        {"a plain folder", [](TestPaneHost&, ServerLikeProvider&) {}, true},
        {"read-only", [](TestPaneHost& host, ServerLikeProvider&) { host.readOnly = true; }, false},
        {"a search runs", [](TestPaneHost& host, ServerLikeProvider&) { host.fileSearch = true; }, false},
        {"the tagged-items root",
         [](TestPaneHost& host, ServerLikeProvider&) { host.taggedItemsRoot = true; }, false},
        {"managed objects", [](TestPaneHost&, ServerLikeProvider& server) { server.managedObjects = true; },
         false},
        {"a bucket list",
         [this](TestPaneHost&, ServerLikeProvider& server) { server.folderWithoutFiles = folder.path(); },
         false},
    };
    for (const auto& testCase : cases) {
        // A new server and host for each case keep one case's setting from leaking into the next.
        auto server = makeServerLikeProvider();
        TestPaneHost host(server, folder.path());
        testCase.arrange(host, *server);
        // Made after arrange, so the commands see the host in its final state from the start.
        PaneTemplateCommands commands(host);
        EXPECT_EQ(commands.canCreateFromTemplate(), testCase.enabled) << testCase.name;
    }
    // A read-only pane offers no tag row either.
    folder.write("a.txt");
    // This host is local and has an item selected, so that being read-only is what is left to
    // withhold the tag row.
    TestPaneHost host(local, folder.path());
    host.select({"a.txt"});
    host.readOnly = true;
    EXPECT_FALSE(PaneTagCommands(host).makeTagMenuItem());
}

TEST_F(PaneTemplateCommandsTest, SaveAsTemplateReportsInTheStatusLine)
{
    folder.write("Invoice.numbers", "n");
    folder.write("b.txt", "b");
    folder.write("c.txt", "c");
    BridgedPane pane(local, folder.path(), defaults, viewOptions, recentFolders, transfers.queue());
    ASSERT_TRUE(pane.waitForRows(3));
    pane.select("Invoice.numbers");
    ASSERT_TRUE(pane.bridge->validateAction(C::saveAsTemplate));
    pane.send(C::saveAsTemplate);
    // The save runs in the background and reports through the status line, so its text is what
    // tells that the template is there.
    ASSERT_TRUE(
        waitUntil([&] { return pane.controller.status().text == "Saved “Invoice.numbers” as a template"; }));

    // All three files, among them the one just saved. Its name is taken in the templates folder by
    // now, so the second copy becomes "Invoice 2.numbers".
    pane.controller.selectRows({0, 1, 2});
    pane.send(C::saveAsTemplate);
    ASSERT_TRUE(waitUntil([&] { return pane.controller.status().text == "Saved 3 templates"; }));
    EXPECT_EQ(contentsOf(TemplateStore::folderPath() + "/Invoice 2.numbers"), "n") << "a free name";
    // The test never calls prepareFolder, so the starter templates can only come from the save
    // itself.
    EXPECT_TRUE(exists(TemplateStore::folderPath() + "/Markdown.md")) << "the folder was seeded first";
}

TEST_F(PaneTemplateCommandsTest, ShowTemplatesFolderSwitchesAServerPaneToThisComputer)
{
    BridgedPane pane(makeServerLikeProvider(), folder.path(), defaults, viewOptions, recentFolders,
                     transfers.queue());
    ASSERT_TRUE(pane.waitForRows(0));
    ASSERT_TRUE(pane.bridge->validateAction(C::showTemplatesFolder));
    pane.send(C::showTemplatesFolder);
    // All three conditions are needed: the path and the provider can change while the new listing
    // is still loading, and the items are counted right after this.
    ASSERT_TRUE(waitUntil([&] {
        return pane.controller.currentPath() == TemplateStore::folderPath() &&
               pane.controller.provider()->isLocal() && !pane.controller.isLoading();
    }));
    // The folder did not exist before the command; the three items are the starter templates.
    EXPECT_EQ(pane.controller.items().size(), 3) << "made and seeded when missing";
}
