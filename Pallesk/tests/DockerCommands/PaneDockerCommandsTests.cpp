// The pane's Docker commands against a real engine: which commands a selection enables and which menu it
// gets, start, stop and restart of the containers each applies to, a failure among several, Show Logs, the
// shell script and its run in the container, Docker Desktop, and where Clean Up finds its engine.
#include "BridgedPane.h"
#include "CommandsTestSupport.h"
#include "ContainerLogsWindowController.h"
#include "DockerCleanUpView.h"
#include "DockerCommands.h"
#include "DockerCommandsTestSupport.h"
#include "DockerRecord.h"
#include "Error.h"
#include "FakeTerminals.h"
#include "LocalFileSystemProvider.h"
#include "PaneCommands.h"
#include "PaneDockerCommands.h"
#include "PaneFileCommands.h"
#include "TemporaryFolder.h"
#include "TerminalScript.h"
#include "TestPaneHost.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

namespace C = DockerCommands;

// Each id is compared with a case's enabled list, so a command that is on when it should be off
// fails just like one that is missing.
const QStringList containerCommands{C::startContainers, C::stopContainers, C::restartContainers,
                                    C::showContainerLogs, C::openShellInContainer};

// Builds the engine's objects and a provider anew for each test. Changes are made and checked
// through the docker client, while the pane under test goes through the provider, so a wrong
// answer from the provider cannot confirm itself.
class PaneDockerCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first because the containers below are created from pallesk/tiny:1, which this
        // makes.
        makeDockerFixture();
        // Two stopped containers and one running one that end at once on TERM.
        const QString loop = QStringLiteral("trap 'exit 0' TERM; while true; do sleep 1; done");
        // These are created but never started. The trap matters once a test starts them: a shell
        // that is process 1 of a container ignores TERM unless it handles it, so each stop or
        // restart would otherwise last until docker's grace period ends in a kill. With it the
        // shell exits after the current one-second sleep.
        for (const char* name : {"s1", "s2"})
            docker({QStringLiteral("create"), QStringLiteral("--network"), QStringLiteral("none"),
                    QStringLiteral("--name"), QString::fromLatin1(name), QStringLiteral("pallesk/tiny:1"),
                    QStringLiteral("sh"), QStringLiteral("-c"), loop});
        docker({QStringLiteral("run"), QStringLiteral("-d"), QStringLiteral("--network"),
                QStringLiteral("none"), QStringLiteral("--name"), QStringLiteral("r1"),
                QStringLiteral("pallesk/tiny:1"), QStringLiteral("sh"), QStringLiteral("-c"), loop});
        provider = testDockerProvider();
        // A fatal failure here makes gtest skip the test body, so the tests use provider without
        // checking it.
        ASSERT_TRUE(provider);
    }
    void TearDown() override
    {
        // Closes log windows that a test left open, also after it failed halfway. The list is a
        // copy, so closing a window does not disturb the loop.
        for (const auto& window : QApplication::topLevelWidgets())
            if (qobject_cast<ContainerLogsWindowController*>(window))
                window->close();
    }

    // The items of these names from their folders, in the order given.
    [[nodiscard]] QList<FileItem> itemsNamed(const QStringList& names) const
    {
        // Looks in both folders so that a selection can mix containers and images: s1, r1 and
        // pallesk/tiny:1 give two items from /Containers and one from /Images. The outer loop runs
        // over the names, which keeps the caller's order whatever order the engine lists them in.
        QList<FileItem> found;
        for (const auto& name : names) {
            for (const char* folder : {"/Containers", "/Images"}) {
                for (const auto& item : provider->contentsOfFolder(QString::fromLatin1(folder)))
                    if (item.name == name)
                        found.append(item);
            }
        }
        // A name found in neither folder, or in both, makes the counts differ.
        EXPECT_EQ(found.size(), names.size()) << names.join(u',').toStdString();
        return found;
    }

    // A pane on /Containers with exactly these items selected.
    std::unique_ptr<TestPaneHost> paneSelecting(const QStringList& names) const
    {
        // The items are listed at the moment of the call and keep the container states of that
        // moment. A test that changes containers with docker therefore makes a new pane before its
        // next command.
        auto pane = std::make_unique<TestPaneHost>(provider, QStringLiteral("/Containers"));
        const auto items = itemsNamed(names);
        pane->setItems(items);
        // The pane holds nothing but these items, so rows 0 to size - 1 are the whole selection.
        // No names give an empty pane with nothing selected.
        QList<int> rows;
        for (int row = 0; row < items.size(); ++row)
            rows.append(row);
        pane->setSelectedRows(rows);
        return pane;
    }

    [[nodiscard]] QString state(const QString& name) const
    {
        // The format prints just the status word, such as running or exited, and trimmed drops the
        // line end so that it can be compared directly.
        return QString::fromUtf8(docker({QStringLiteral("inspect"), QStringLiteral("-f"),
                                         QStringLiteral("{{.State.Status}}"), name}))
            .trimmed();
    }
    [[nodiscard]] QString startedAt(const QString& name) const
    {
        // The engine sets this time at each start. An unchanged value shows that a running
        // container was left alone, a changed one that it was restarted, which the status alone
        // cannot tell.
        return QString::fromUtf8(docker({QStringLiteral("inspect"), QStringLiteral("-f"),
                                         QStringLiteral("{{.State.StartedAt}}"), name}))
            .trimmed();
    }

    static QStringList titles(const std::optional<QList<ContextMenuEntry>>& entries)
    {
        // No value means that the Docker commands leave the menu alone. The marker stands in for
        // it so that a comparison with an expected menu fails with a readable text.
        if (!entries)
            return {QStringLiteral("<the pane's own menu>")};
        QStringList titles;
        for (const auto& entry : *entries)
            titles.append(entry.kind == ContextMenuEntry::Kind::separator ? QStringLiteral("-")
                                                                          : entry.title);
        return titles;
    }

    // Shared by the panes of one test, which all talk to the same engine.
    std::shared_ptr<DockerFileSystemProvider> provider;
};

// Runs the command and waits until its one change of /Containers arrives.
bool performAndWaitForChange(PaneDockerCommands& commands, const QString& id, ChangeRecorder& recorder)
{
    // Counted before the command runs, so a change that arrives while perform is still running is
    // not missed. Comparing with this count, not with zero, lets one recorder serve several
    // commands in a row.
    const auto before = recorder.changes.size();
    Command command;
    command.id = id;
    commands.perform(command);
    // False after a minute without a change; callers assert on it, because the states they read
    // next would be those from before the command.
    return waitUntil([&] { return recorder.changes.size() > before; }, 60000);
}

} // namespace

TEST_F(PaneDockerCommandsTest, TheSelectionDecidesTheCommandsAndTheMenu)
{
    const QStringList objectMenu{QStringLiteral("Get Info"), QStringLiteral("Copy Name"), QStringLiteral("-"),
                                 QStringLiteral("Delete…")};
    // The container commands stand in front of the same entries that an image gets, so the two
    // menus differ just in their first seven lines.
    const QStringList containerMenu =
        QStringList{QStringLiteral("Start"),     QStringLiteral("Stop"),
                    QStringLiteral("Restart"),   QStringLiteral("-"),
                    QStringLiteral("Show Logs"), QStringLiteral("Open Shell in Container"),
                    QStringLiteral("-")} +
        objectMenu;
    struct Case {
        QStringList selected;
        QStringList enabled;
        QStringList menu;
    };
    // With s1, s2 and r1 selected, Start is on for the two stopped ones and Stop for the running
    // one, but logs and a shell take a single container. An image in the selection turns all five
    // off and leaves the object menu. The menu does not follow the enabled state: s1 alone still
    // lists Stop, which is off for it.
    const Case cases[] = {
        {{"s1", "s2", "r1"}, {C::startContainers, C::stopContainers, C::restartContainers}, containerMenu},
        {{"s1"}, {C::startContainers, C::restartContainers, C::showContainerLogs}, containerMenu},
        {{"r1"},
         {C::stopContainers, C::restartContainers, C::showContainerLogs, C::openShellInContainer},
         containerMenu},
        {{"s1", "r1", "pallesk/tiny:1"}, {}, objectMenu},
        {{"pallesk/tiny:1"}, {}, objectMenu},
        {{},
         {},
         {QStringLiteral("Clean Up Docker…"), QStringLiteral("-"), QStringLiteral("Get Info"),
          QStringLiteral("Refresh")}},
    };
    for (const auto& test : cases) {
        // Names the selection in each failure below, as the loop gives them all the same line.
        SCOPED_TRACE(test.selected.join(u',').toStdString());
        auto pane = paneSelecting(test.selected);
        PaneDockerCommands commands(*pane);
        for (const auto& id : containerCommands)
            EXPECT_EQ(commands.isEnabled(id), test.enabled.contains(id)) << id.toStdString();
        // Holds for each selection in the table, the empty one included, since cleaning up
        // concerns the engine and not the selected items.
        EXPECT_TRUE(commands.isEnabled(C::cleanUpDocker));
        EXPECT_FALSE(commands.isEnabled(C::openDockerDesktop)) << "not installed";
        EXPECT_EQ(titles(commands.replacingMenuEntries()), test.menu);
    }

    TestPaneHost root(provider, QStringLiteral("/"));
    // The item is a category folder in the provider's root, not a container or an image, so the
    // Docker provider alone is not enough to replace the menu.
    root.setItems({DockerCategories::folderItem(DockerCategory::containers)});
    root.setSelectedRows({0});
    EXPECT_FALSE(PaneDockerCommands(root).replacingMenuEntries())
        << "a category folder gets the ordinary menu";
    // A pane on local files keeps its own menu and gets no container commands. Clean Up stays on
    // because it can take its engine from elsewhere, as the last test here shows.
    TestPaneHost local(LocalFileSystemProvider::create(), QDir::tempPath());
    PaneDockerCommands onLocal(local);
    EXPECT_FALSE(onLocal.replacingMenuEntries());
    EXPECT_TRUE(onLocal.isEnabled(C::cleanUpDocker));
    EXPECT_FALSE(onLocal.isEnabled(C::restartContainers));
}

TEST_F(PaneDockerCommandsTest, StartStopAndRestartTakeTheContainersTheyApplyTo)
{
    const QStringList selection{QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("r1")};
    // One recorder for all three commands; performAndWaitForChange looks for an increase, so the
    // earlier changes do no harm.
    ChangeRecorder recorder;
    // Read before the start command, to be compared with the value after it.
    const QString runningSince = startedAt(QStringLiteral("r1"));

    auto pane = paneSelecting(selection);
    PaneDockerCommands commands(*pane);
    ASSERT_TRUE(performAndWaitForChange(commands, C::startContainers, recorder));
    EXPECT_EQ(state(QStringLiteral("s1")), QStringLiteral("running"));
    EXPECT_EQ(state(QStringLiteral("s2")), QStringLiteral("running"));
    EXPECT_EQ(startedAt(QStringLiteral("r1")), runningSince) << "the running one is left alone";
    // The change names the folder and not the three containers, so a pane that shows /Containers
    // reloads it as a whole.
    EXPECT_EQ(recorder.changes.last(),
              (FileSystemChange{QStringLiteral("docker"), {QStringLiteral("/Containers")}}));

    // After the start all three run. Stopping two with the client makes the selection mixed again,
    // so the stop command has one container to act on and two to pass over.
    docker({QStringLiteral("stop"), QStringLiteral("s1"), QStringLiteral("s2")});
    // A new listing is needed here: the first pane's items still say that s1 and s2 are stopped
    // and were never started.
    pane = paneSelecting(selection);
    PaneDockerCommands stopping(*pane);
    ASSERT_TRUE(performAndWaitForChange(stopping, C::stopContainers, recorder));
    EXPECT_EQ(state(QStringLiteral("r1")), QStringLiteral("exited"));

    // Brings r1 back so that the restart meets one running and two exited containers, both of
    // which it has to leave running.
    docker({QStringLiteral("start"), QStringLiteral("r1")});
    // Read after the client's start, otherwise that start alone would account for the different
    // time checked below.
    const QString restartedFrom = startedAt(QStringLiteral("r1"));
    pane = paneSelecting(selection);
    PaneDockerCommands restarting(*pane);
    ASSERT_TRUE(performAndWaitForChange(restarting, C::restartContainers, recorder));
    for (const auto& name : selection)
        EXPECT_EQ(state(name), QStringLiteral("running")) << name.toStdString();
    // r1 was running before the command as well, so only its start time shows that it was
    // restarted.
    EXPECT_NE(startedAt(QStringLiteral("r1")), restartedFrom);
    EXPECT_TRUE(pane->errors.isEmpty());
}

TEST_F(PaneDockerCommandsTest, ARestartWhoseSecondContainerFailsShowsOneErrorAndRefreshesOnce)
{
    // The container that will fail stands between two that work, so s2 shows whether the command
    // goes on after a failure. The pane is made before r1 is removed: the selection must hold an
    // item that the engine no longer knows, and itemsNamed would not find it afterwards.
    auto pane = paneSelecting({QStringLiteral("s1"), QStringLiteral("r1"), QStringLiteral("s2")});
    docker({QStringLiteral("rm"), QStringLiteral("-f"), QStringLiteral("r1")});
    ChangeRecorder recorder;
    PaneDockerCommands commands(*pane);
    ASSERT_TRUE(performAndWaitForChange(commands, C::restartContainers, recorder));
    // A later command's change comes after anything more of the restart's.
    auto later = paneSelecting({QStringLiteral("s1")});
    // That no second change follows cannot be waited for directly. This command gives a change
    // that must come later, and once it is there the total tells.
    PaneDockerCommands restartingOne(*later);
    ASSERT_TRUE(performAndWaitForChange(restartingOne, C::restartContainers, recorder));
    // One change from the restart with the failure and one from the later command; a refresh for
    // each container would give more.
    EXPECT_EQ(recorder.changes.size(), 2) << "the restart refreshed once";
    EXPECT_TRUE(later->errors.isEmpty());
    // Taken from the first pane, whose command failed; the later pane was just found to have none.
    ASSERT_EQ(pane->errors.size(), 1);
    EXPECT_EQ(state(QStringLiteral("s1")), QStringLiteral("running"));
    EXPECT_EQ(state(QStringLiteral("s2")), QStringLiteral("running"))
        << "the one after the failure still runs";
}

TEST_F(PaneDockerCommandsTest, ShowLogsTwiceBringsTheOneWindowForward)
{
    // Registration is global to the process, so the test takes the set out again by its name at
    // its end.
    PaneDockerCommands::registerCommandSet();
    // Declared before the objects that use its path, so it is destroyed after them and the
    // settings never lose their folder while in use.
    const TemporaryFolder settings;
    Defaults defaults{QStringLiteral("docker-pane-test"), settings.path()};
    FolderViewOptionsStore viewOptions{defaults};
    RecentFolderStore recentFolders{defaults};
    TestTransferQueue transfers;
    BridgedPane pane(provider, QStringLiteral("/Containers"), defaults, viewOptions, recentFolders,
                     transfers.queue());
    // This pane loads /Containers by itself and asynchronously, unlike the ones given their items,
    // so r1 can be selected only once the list is there.
    ASSERT_TRUE(
        waitUntil([&] { return !pane.controller.isLoading() && !pane.controller.items().isEmpty(); }));
    pane.select(QStringLiteral("r1"));
    ASSERT_TRUE(pane.bridge->validateAction(C::showContainerLogs));
    // Built from the provider and the item's path, the way to ask for the window of one particular
    // container.
    const QString key =
        ContainerLogsWindowController::key(*provider, itemsNamed({QStringLiteral("r1")}).first().path);
    // Both are sent before anything is checked: the second must find the window that the first one
    // opened instead of adding another.
    pane.send(C::showContainerLogs);
    pane.send(C::showContainerLogs);
    EXPECT_EQ(ContainerLogsWindowController::openWindowCount(), 1);
    auto* window = ContainerLogsWindowController::openWindow(key);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    window->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(ContainerLogsWindowController::openWindowCount(), 0);
    pane.send(C::showContainerLogs);
    // Looked up again by its key because the earlier pointer belongs to the window that was
    // closed.
    EXPECT_NE(ContainerLogsWindowController::openWindow(key), nullptr) << "closed, it opens anew";
    PaneCommandSets::remove(QStringLiteral("docker.containers"));
}

TEST_F(PaneDockerCommandsTest, TheShellScriptOpensAShellInTheContainer)
{
    // Name and host go into the script, and golden is the file with the exact text expected, down
    // to the last line end.
    struct Case {
        const char* name;
        std::optional<QString> host;
        const char* golden;
    };
    // The second case needs quoting in both places: an apostrophe in the container's name and a
    // blank in the socket's path would each split or break a shell command if written as they are.
    // The third has no host at all, which is a different script and not one with an empty address.
    const Case cases[] = {
        {"web", QStringLiteral("unix:///var/run/docker.sock"), "shell-web.sh"},
        {"it's", QStringLiteral("unix:///home/a b/docker.sock"), "shell-quote.sh"},
        {"web", std::nullopt, "shell-no-host.sh"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.golden);
        QFile golden(QStringLiteral(PALLESK_DOCKER_COMMANDS_FIXTURES "/") + QString::fromLatin1(test.golden));
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
        EXPECT_EQ(PaneDockerCommands::shellScript(QString::fromUtf8(test.name), test.host),
                  QString::fromUtf8(golden.readAll()));
    }

    {
        // No terminal: the error, and no script left behind with the engine's address in it.
        FakeTerminals none;
        // Lists the scripts written for r1. The test compares the list with the one from before
        // the command, so scripts already in the folder do not count.
        const auto written = [] {
            return QDir(TerminalScript::folderPath()).entryList({QStringLiteral("r1-*")}, QDir::Files);
        };
        const auto before = written();
        auto pane = paneSelecting({QStringLiteral("r1")});
        pane->showInWindow();
        PaneDockerCommands commands(*pane);
        Command command;
        command.id = C::openShellInContainer;
        commands.perform(command);
        // The outcome arrives through the event loop after perform has returned, so the error is
        // waited for before the folder is read.
        ASSERT_TRUE(waitUntil([&] { return !pane->errors.isEmpty(); }, 30000));
        EXPECT_EQ(written(), before);
    }

    // Declared outside the block so that the path outlives the pane and the fake terminal; the
    // script has to work after both are gone.
    QString scriptPath;
    {
        FakeTerminals terminals;
        terminals.install(QStringLiteral("x-terminal-emulator"));
        auto pane = paneSelecting({QStringLiteral("r1")});
        pane->showInWindow();
        PaneDockerCommands commands(*pane);
        ASSERT_TRUE(commands.isEnabled(C::openShellInContainer));
        Command command;
        command.id = C::openShellInContainer;
        commands.perform(command);
        const auto record = terminals.waitForRecord(30000);
        ASSERT_TRUE(record);
        ASSERT_FALSE(record->arguments.isEmpty());
        // The script is the last argument, behind whatever options the terminal takes to run a
        // command.
        scriptPath = record->arguments.last();
        EXPECT_TRUE(pane->errors.isEmpty());
    }
    ASSERT_TRUE(QFile::exists(scriptPath));
    // The terminal's part: the script under script(1), which gives docker exec -it its terminal.
    QProcess shell;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    // Without this a DOCKER_HOST of the machine could lead the client to an engine; now the
    // address has to come from the script itself.
    environment.remove(QStringLiteral("DOCKER_HOST"));
    shell.setProcessEnvironment(environment);
    shell.setProcessChannelMode(QProcess::MergedChannels);
    // The option -q drops script's own start and end messages, -e passes on the command's exit
    // status and -c names the command. The recording goes to /dev/null because the output is read
    // from the process.
    shell.start(QStringLiteral("/usr/bin/script"),
                {QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("-c"),
                 QStringLiteral("sh ") + scriptPath, QStringLiteral("/dev/null")});
    ASSERT_TRUE(shell.waitForStarted());
    // Typed once the shell runs in the container, as a user types once the terminal has opened. (This
    // shell shows its banner and prompt only after its first input, so the container's processes tell.)
    const auto shellRuns = [] {
        const QByteArray processes = docker(
            {QStringLiteral("top"), QStringLiteral("r1"), QStringLiteral("-o"), QStringLiteral("pid,args")});
        for (const QByteArray& line : processes.split('\n')) {
            // Drops the process number and keeps the command: "4711 sh" gives "sh". The
            // container's own process reads "sh -c trap …" and does not match, nor does the
            // heading, so only an interactive shell without arguments counts.
            const QByteArray command = line.trimmed().mid(line.trimmed().indexOf(' ') + 1).trimmed();
            if (command == "sh" || command == "bash")
                return true;
        }
        return false;
    };
    // On a timeout the message shows the container's processes, which tells a shell that never
    // started from one under another name.
    ASSERT_TRUE(waitUntil(shellRuns, 30000))
        << docker({QStringLiteral("top"), QStringLiteral("r1")}).toStdString();
    // The terminal may echo this line, but with "$0" still in it, so the echo cannot pass for the
    // answer "shell=sh" or "shell=bash". The exit ends the shell and with it docker exec and
    // script, which the next line waits for.
    shell.write("echo \"shell=$0\"; exit\n");
    ASSERT_TRUE(shell.waitForFinished(30000));
    const QString output = QString::fromUtf8(shell.readAll());
    // bash where docker exec finds one in the container, else sh. The test's image has none, but what docker
    // exec sees depends on the machine (in a chroot, the machine's own files), so the test asks it.
    const QString found =
        QString::fromUtf8(
            docker({QStringLiteral("exec"), QStringLiteral("r1"), QStringLiteral("sh"), QStringLiteral("-c"),
                    QStringLiteral("if command -v bash >/dev/null 2>&1; then echo bash; else echo "
                                   "sh; fi")}))
            .trimmed();
    // docker reports a failed command without stopping the test, so its error text could arrive
    // here in place of a shell's name.
    ASSERT_TRUE(found == QStringLiteral("bash") || found == QStringLiteral("sh")) << found.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("shell=") + found)) << output.toStdString();
    EXPECT_FALSE(QFile::exists(scriptPath)) << "the script removes itself";
}

TEST_F(PaneDockerCommandsTest, DeletingAnImageInUseNamesEveryTagAndThenWhatStayed)
{
    // Gives one image three names. The containers made in SetUp use that image, so the engine lets
    // go of two tags but refuses to remove the last.
    for (const char* tag : {"pallesk/tiny:two", "pallesk/tiny:three"})
        docker({QStringLiteral("tag"), QStringLiteral("pallesk/tiny:1"), QString::fromLatin1(tag)});
    QList<FileItem> image;
    for (const auto& item : provider->contentsOfFolder(QStringLiteral("/Images")))
        if (item.name.startsWith(QStringLiteral("pallesk/tiny:")))
            image.append(item);
    // Three tags, yet one item, because the listing goes by image. The loop above matches by
    // prefix as the test does not say which tag names the item.
    ASSERT_EQ(image.size(), 1);
    // The order of this list is relied on below: the question names the tags in it, and the last
    // one is the tag that stays.
    const QStringList tags = provider->namesRemovedByDeleting(image.first().path);
    ASSERT_EQ(tags.size(), 3);
    const TemporaryFolder settingsFolder;
    Defaults settings{QStringLiteral("docker-delete-test"), settingsFolder.path()};
    TestTransferQueue transfers;
    TestPaneHost pane(provider, QStringLiteral("/Images"));
    pane.setItems(image);
    pane.setSelectedRows({0});
    pane.showInWindow();
    PaneFileCommands commands(pane, PaneFileCommandServices{&transfers.queue(), nullptr, &settings});
    Command command;
    // The ordinary trash command; for this provider it leads to a question about deleting
    // permanently.
    command.id = PaneCommands::moveToTrash;
    commands.perform(command);
    QMessageBox* box = nullptr;
    // The condition also stores the box it finds, so box is set once the wait succeeds.
    ASSERT_TRUE(waitUntil([&] { return (box = pane.window()->findChild<QMessageBox*>()) != nullptr; }));
    // All three tags are passed in one call to arg, which fills the places in a single pass; a
    // percent sign in a name would not be taken for another place.
    EXPECT_EQ(
        box->text(),
        QStringLiteral("Delete “%1”, “%2” and “%3” permanently?").arg(tags.at(0), tags.at(1), tags.at(2)));
    for (auto* button : box->buttons())
        if (button->text() == QStringLiteral("Delete"))
            button->click();
    ASSERT_TRUE(waitUntil([&] { return !pane.errors.isEmpty(); }, 60000));
    EXPECT_EQ(errorDescription(pane.errors.first()),
              QStringLiteral("“%1” couldn’t be removed.").arg(tags.at(2)));
    const auto suggestion = errorRecoverySuggestion(pane.errors.first());
    ASSERT_TRUE(suggestion);
    // Just the end is compared, as other text comes before it.
    EXPECT_TRUE(suggestion->endsWith(
        QStringLiteral(" “%1” and “%2” were removed; “%3” stays.").arg(tags.at(0), tags.at(1), tags.at(2))))
        << suggestion->toStdString();
}

TEST_F(PaneDockerCommandsTest, DockerDesktopIsOfferedAndLaunchedWhenItsEntryExists)
{
    const TemporaryFolder folder;
    const QString launched = folder.filePath(QStringLiteral("launched"));
    // Stands in for Docker Desktop and writes its arguments to a file, so the test can see both
    // that it ran and how.
    const QString program = folder.write(QStringLiteral("docker-desktop"),
                                         "#!/bin/sh\necho \"$@\" > \"" + launched.toUtf8() + "\"\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The private home's data folder (QStandardPaths answers its test folders instead).
    const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
    QDir().mkpath(applications);
    QFile entry(applications + QStringLiteral("/docker-desktop.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // %U is the place for URLs in a desktop entry. None are passed here, so it must vanish and
    // leave --ui as the only argument.
    entry.write("[Desktop Entry]\nType=Application\nName=Docker Desktop\nExec=" + program.toUtf8() +
                " --ui %U\n");
    entry.close();

    TestPaneHost empty(provider, QStringLiteral("/Containers"));
    PaneDockerCommands commands(empty);
    ASSERT_TRUE(commands.isEnabled(C::openDockerDesktop));
    // The first four entries are those of an empty selection, checked in the first test; mid(4)
    // leaves what the desktop entry adds.
    EXPECT_EQ(titles(commands.replacingMenuEntries()).mid(4),
              (QStringList{QStringLiteral("-"), QStringLiteral("Open Docker Desktop")}));
    Command command;
    command.id = C::openDockerDesktop;
    commands.perform(command);
    // The size is checked too because the shell creates the file before echo writes to it.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(launched) && QFileInfo(launched).size() > 0; }));
    QFile record(launched);
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    EXPECT_EQ(record.readAll(), "--ui\n");
    QFile::remove(entry.fileName());
    // The same object answers differently once the entry is gone, so the entry is looked for at
    // each call and not remembered.
    EXPECT_FALSE(commands.isEnabled(C::openDockerDesktop));
}

TEST_F(PaneDockerCommandsTest, CleanUpFromAnotherPaneUsesTheDockerPaneElseLooksForAnEngine)
{
    TestPaneHost dockerPane(provider, QStringLiteral("/Containers"));
    TestPaneHost local(LocalFileSystemProvider::create(), QDir::tempPath());
    local.showInWindow();
    // The local pane has no engine of its own; this is the only link to one.
    local.other = &dockerPane;
    PaneDockerCommands commands(local);
    Command command;
    command.id = C::cleanUpDocker;
    commands.perform(command);
    // Searched for without any wait, so perform has to present the sheet before it returns.
    auto* sheet = local.windowWidget()->findChild<DockerCleanUpView*>();
    ASSERT_TRUE(sheet) << "presented at once with the other pane's engine";
    EXPECT_TRUE(waitUntil([&] { return sheet->cleanUpButton()->isVisible(); }, 20000)) << "measured";
    // Cancelling leaves the engine's objects as they are and takes the first sheet away before the
    // command runs again.
    sheet->cancelButton()->click();
    QCoreApplication::processEvents();

    // With this empty and no other pane, the search has to end in the error. The test's dockerd is
    // still running then, so its socket is not one of the places searched.
    qputenv("XDG_RUNTIME_DIR", QByteArray());
    local.other = nullptr;
    commands.perform(command);
    ASSERT_TRUE(waitUntil([&] { return !local.errors.isEmpty(); }, 20000));
    EXPECT_EQ(errorDescription(local.errors.first()), QStringLiteral("Docker isn’t running."));
}
