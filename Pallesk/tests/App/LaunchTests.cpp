#include "PaneTabsState.h"
#include "TemporaryFolder.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QUrl>

#include <csignal>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <functional>

#include <gtest/gtest.h>

// The real executable on a virtual display (run under xvfb-run): the first launch opens the window, a later
// launch hands its request to the running one and exits, and the tabs come back after quitting.

using namespace Pallesk;

namespace {

const QString binary = QStringLiteral(PALLESK_BINARY);
// The program shows its window and takes a request in well under a second; every wait for what it does may
// take far longer than that on a loaded machine, and only a failing case waits it out.
constexpr int patienceMilliseconds = 60000;

// Waits until the condition holds (looking every 50 ms), up to the patience; whether it did.
bool eventually(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > patienceMilliseconds)
            return false;
        QThread::msleep(50);
    }
    return true;
}

class LaunchTest : public ::testing::Test {
protected:
    Testing::TemporaryFolder folder;
    QString home;
    QString config;
    QString places;
    QProcessEnvironment environment;
    std::unique_ptr<QProcess> running;

    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "no display; this test runs under xvfb-run";
        if (!Testing::hasProgram(QStringLiteral("xdotool")))
            GTEST_SKIP() << "xdotool is not installed";
        home = folder.makeFolder(QStringLiteral("home"));
        folder.makeFolder(QStringLiteral("home/Downloads"));
        config = folder.makeFolder(QStringLiteral("config"));
        places = folder.makeFolder(QStringLiteral("places"));
        for (const char* name : {"a", "b", "c", "d", "e"})
            folder.makeFolder(QStringLiteral("places/") + QString::fromLatin1(name));
        const QString runtime = folder.makeFolder(QStringLiteral("runtime"));
        ::chmod(QFile::encodeName(runtime).constData(), 0700);

        environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.makeFolder(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder.makeFolder(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    }

    void TearDown() override { quit(); }

    QString place(const char* name) const { return places + u'/' + QString::fromLatin1(name); }

    void launch(const QStringList& arguments)
    {
        running = std::make_unique<QProcess>();
        running->setProcessEnvironment(environment);
        running->setWorkingDirectory(places);
        // Into a file: a pipe that nobody reads while the test polls would stop the program once it is full.
        running->setProcessChannelMode(QProcess::MergedChannels);
        running->setStandardOutputFile(folder.filePath(QStringLiteral("program.log")), QIODevice::Append);
        running->start(binary, arguments);
        ASSERT_TRUE(running->waitForStarted());
    }

    // A later launch: answers its exit status.
    int handOver(const QStringList& arguments)
    {
        QProcess later;
        later.setProcessEnvironment(environment);
        later.setWorkingDirectory(places);
        later.start(binary, arguments);
        if (!later.waitForFinished(patienceMilliseconds)) {
            later.kill();
            later.waitForFinished();
            return -1;
        }
        return later.exitStatus() == QProcess::NormalExit ? later.exitCode() : -1;
    }

    void quit()
    {
        if (!running || running->state() == QProcess::NotRunning)
            return;
        running->terminate();
        if (!running->waitForFinished(patienceMilliseconds)) {
            running->kill();
            running->waitForFinished();
        }
    }

    // The X window ids of the running program's visible windows.
    QList<QByteArray> windowIDs()
    {
        int status = -1;
        const QByteArray ids = Testing::runProgram(
            QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
             QString::number(running->processId()), QStringLiteral("--name"), QStringLiteral(".")},
            &status);
        return ids.trimmed().isEmpty() ? QList<QByteArray>() : ids.trimmed().split('\n');
    }

    int windowCount() { return int(windowIDs().size()); }

    QString firstWindow() { return QString::fromLatin1(windowIDs().value(0)); }

    // Whether the X server gives the window the keyboard focus: keys sent after that reach it, as the
    // server queues the focus change for the program before them.
    static bool waitForFocus(const QString& window)
    {
        return eventually([&] {
            int status = -1;
            return Testing::runProgram(QStringLiteral("xdotool"),
                                       {QStringLiteral("getwindowfocus"), QStringLiteral("-f")}, &status)
                       .trimmed() == window.toLatin1();
        });
    }

    // Presses keys in the program's first visible window, as a user would.
    void pressInWindow(const QString& keys)
    {
        int status = -1;
        const QString window = firstWindow();
        ASSERT_FALSE(window.isEmpty());
        // A click into the left pane gives the window the keyboard focus (there is no window manager).
        Testing::runProgram(QStringLiteral("xdotool"),
                            {QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                             QStringLiteral("300"), QStringLiteral("400"), QStringLiteral("click"),
                             QStringLiteral("1")},
                            &status);
        ASSERT_TRUE(waitForFocus(window)) << "the click gave the window no focus";
        Testing::runProgram(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}, &status);
        EXPECT_EQ(status, 0);
    }

    bool waitForWindow()
    {
        if (eventually([this] { return windowCount() > 0; }))
            return true;
        ADD_FAILURE() << "no window after " << patienceMilliseconds / 1000 << " s; " << programState();
        return false;
    }

    // What the running program is doing: whether it runs, what it printed, and where each of its threads
    // waits.
    std::string programState()
    {
        if (!running)
            return "nothing was launched";
        QFile log(folder.filePath(QStringLiteral("program.log")));
        (void)log.open(QIODevice::ReadOnly);
        const std::string output = "\nwhat it printed:\n" + log.readAll().toStdString();
        if (running->state() == QProcess::NotRunning)
            return "the program ended with " + std::to_string(running->exitCode()) + output;
        const QString pid = QString::number(running->processId());
        QByteArray state = "threads:\n";
        for (const auto& thread :
             QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString task = QStringLiteral("/proc/%1/task/%2/").arg(pid, thread);
            QFile name(task + QStringLiteral("comm")), stack(task + QStringLiteral("stack"));
            (void)name.open(QIODevice::ReadOnly);
            (void)stack.open(QIODevice::ReadOnly);
            state += thread.toLatin1() + ' ' + name.readAll().trimmed() + '\n' + stack.readAll();
        }
        int status = -1;
        if (Testing::hasProgram(QStringLiteral("gdb")))
            state += Testing::runProgram(QStringLiteral("gdb"),
                                         {QStringLiteral("-p"), pid, QStringLiteral("-batch"),
                                          QStringLiteral("-ex"), QStringLiteral("thread apply all bt 25")},
                                         &status);
        return state.toStdString() + output;
    }

    // Real keys to the running program's window, once it has the focus it takes when it opens.
    void pressKeys(const QString& keys)
    {
        int status = -1;
        const QString window = firstWindow();
        ASSERT_TRUE(waitForFocus(window)) << "the window never took the focus";
        Testing::runProgram(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}, &status);
        EXPECT_EQ(status, 0);
    }

    std::optional<PaneTabsState> savedTabs(const char* side)
    {
        QFile file(config + QStringLiteral("/com.wexfold.Pallesk.json"));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const auto stored = QJsonDocument::fromJson(file.readAll())
                                .object()
                                .value(QStringLiteral("PaneTabs.") + QString::fromLatin1(side));
        const auto data =
            QByteArray::fromBase64(stored.toObject().value(QStringLiteral("$data")).toString().toLatin1());
        return PaneTabsState::fromData(data);
    }

    // The paths of the stored "FolderVisits", in their order.
    QStringList storedVisits()
    {
        QFile file(config + QStringLiteral("/com.wexfold.Pallesk.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const auto stored =
            QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("FolderVisits"));
        QStringList visited;
        for (const auto& visit : stored.toArray())
            visited.append(visit.toObject().value(QStringLiteral("path")).toString());
        return visited;
    }

    static QStringList paths(const PaneTabsState& state)
    {
        QStringList result;
        for (const auto& tab : state.tabs)
            result.append(tab.path);
        return result;
    }

    // Waits until the side's saved tabs are these paths with this selection.
    bool waitForTabs(const char* side, const QStringList& expected, qint64 selected)
    {
        if (eventually([&] {
                const auto state = savedTabs(side);
                return state && paths(*state) == expected && state->selectedIndex == selected;
            }))
            return true;
        const auto state = savedTabs(side);
        ADD_FAILURE() << side << " has "
                      << (state ? paths(*state).join(u' ').toStdString() : std::string("nothing"))
                      << " selected " << (state ? state->selectedIndex : -1);
        return false;
    }
};

} // namespace

TEST_F(LaunchTest, OneRunningInstanceKeepsItsTabsAcrossLaunches)
{
    const QString downloads = home + QStringLiteral("/Downloads");
    const auto otherSide = [&](const char* name) {
        return QStringLiteral("pallesk://open?path=%1&placement=other")
            .arg(QString::fromLatin1(QUrl::toPercentEncoding(place(name), "/")));
    };

    launch({place("a")});
    ASSERT_TRUE(waitForWindow());
    EXPECT_TRUE(waitForTabs("left", {home, place("a")}, 1));

    // Later launches hand over and end; the same window takes their requests.
    EXPECT_EQ(handOver({QStringLiteral("b")}), 0);
    EXPECT_TRUE(waitForTabs("left", {home, place("a"), place("b")}, 2));
    EXPECT_EQ(handOver({otherSide("c")}), 0);
    EXPECT_TRUE(waitForTabs("right", {downloads, place("c")}, 1));
    EXPECT_EQ(windowCount(), 1);
    EXPECT_EQ(running->state(), QProcess::Running);

    quit();
    EXPECT_EQ(running->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(running->exitCode(), 0);

    // Relaunched, both sides come back with their selected tabs: new tabs go right after them.
    launch({});
    ASSERT_TRUE(waitForWindow());
    EXPECT_EQ(handOver({place("d")}), 0);
    EXPECT_TRUE(waitForTabs("left", {home, place("a"), place("b"), place("d")}, 3));
    EXPECT_EQ(handOver({otherSide("e")}), 0);
    EXPECT_TRUE(waitForTabs("right", {downloads, place("c"), place("e")}, 2));

    // A launch without arguments while a window is shown opens no second one. The running program takes
    // requests one after another, so once a later one's tab is there, the first has been handled.
    EXPECT_EQ(handOver({}), 0);
    const QString later = folder.makeFolder(QStringLiteral("places/f"));
    EXPECT_EQ(handOver({later}), 0);
    EXPECT_TRUE(waitForTabs("right", {downloads, place("c"), place("e"), later}, 3)) << "the side used last";
    EXPECT_EQ(windowCount(), 1);
}

TEST_F(LaunchTest, TheFoldersTheWindowOpensWithAreRecentFolders)
{
    // The left side's first tab, the folder given (a tab after it) and the right side's download folder.
    launch({place("a")});
    ASSERT_TRUE(waitForWindow());
    QStringList expected{home, place("a"), home + QStringLiteral("/Downloads")};
    expected.sort();
    QStringList visited;
    eventually([&] {
        visited = storedVisits();
        visited.sort();
        return visited == expected;
    });
    EXPECT_EQ(visited, expected) << visited.join(u' ').toStdString();
}

TEST_F(LaunchTest, AFolderWithNamedPipesNeitherHangsTheWindowNorItsQuitting)
{
    const QString pipes = folder.makeFolder(QStringLiteral("places/pipes"));
    for (const char* name : {"first.png", "second.pdf", "third.mp4"})
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipes + u'/' + QString::fromLatin1(name)).constData(), 0600), 0);
    launch({pipes});
    ASSERT_TRUE(waitForWindow());
    // The list asks for its thumbnails as it is drawn; give the workers time to reach the pipes. Nothing
    // marks that moment: a sound program only looks at the pipes' type and leaves them (it opens none), so
    // this pause is what gives a faulty one the time to get stuck on them before the quit.
    QThread::msleep(1000);

    // Workers stuck on the pipes never end: the program gives them a second and ends without them.
    pressKeys(QStringLiteral("ctrl+q"));
    ASSERT_TRUE(running->waitForFinished(patienceMilliseconds)) << "still running after Ctrl+Q";
    EXPECT_EQ(running->exitStatus(), QProcess::NormalExit);

    // Nothing of the first run holds the instance: the next launch opens its own window.
    launch({pipes});
    EXPECT_TRUE(waitForWindow());
}

TEST_F(LaunchTest, PipesInPlaceOfTheStoredFilesNeitherHoldTheStartNorLaterLaunches)
{
    const QStringList pipes{folder.filePath(QStringLiteral("data/Pallesk/Transfer History.json")),
                            config + QStringLiteral("/com.wexfold.Pallesk.json")};
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("data/Pallesk"))));
    for (const auto& pipe : pipes)
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    launch({place("a")});
    ASSERT_TRUE(waitForWindow()) << "no window with pipes for the stored files";
    // A later launch is taken by the running one.
    EXPECT_EQ(handOver({place("b")}), 0);

    running->terminate();
    ASSERT_TRUE(running->waitForFinished(10000)) << "still running after SIGTERM";
    EXPECT_EQ(running->exitStatus(), QProcess::NormalExit);
    for (const auto& pipe : pipes) {
        struct stat status {};
        EXPECT_TRUE(::lstat(QFile::encodeName(pipe).constData(), &status) == 0 && S_ISFIFO(status.st_mode))
            << pipe.toStdString() << " was written over";
    }
}

TEST_F(LaunchTest, TheRightSideStartsInTheDesktopsDownloadFolderAndClosingTheLastWindowQuits)
{
    // The desktop's download folder has another name than "Downloads".
    const QString downloads = folder.makeFolder(QStringLiteral("home/Téléchargements"));
    QFile userDirs(config + QStringLiteral("/user-dirs.dirs"));
    ASSERT_TRUE(userDirs.open(QIODevice::WriteOnly));
    userDirs.write("XDG_DOWNLOAD_DIR=\"$HOME/" + QStringLiteral("Téléchargements").toUtf8() + "\"\n");
    userDirs.close();

    launch({});
    ASSERT_TRUE(waitForWindow());

    // Ctrl+W on a side with one tab closes the window, and with the last window the program ends.
    pressInWindow(QStringLiteral("ctrl+w"));
    ASSERT_TRUE(running->waitForFinished(patienceMilliseconds));
    EXPECT_EQ(running->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(running->exitCode(), 0);

    // So a later launch starts on its own and shows a window; its right side starts in that folder (a tab
    // opened there saves the side).
    launch({});
    ASSERT_TRUE(waitForWindow());
    EXPECT_EQ(running->state(), QProcess::Running);
    const QString other = QStringLiteral("pallesk://open?path=%1&placement=other")
                              .arg(QString::fromLatin1(QUrl::toPercentEncoding(place("c"), "/")));
    EXPECT_EQ(handOver({other}), 0);
    EXPECT_TRUE(waitForTabs("right", {downloads, place("c")}, 1));
}

TEST_F(LaunchTest, EditedServerFilesThatNeverReachedTheirServerSurviveTheEmptiedCache)
{
    const QString cache = folder.filePath(QStringLiteral("cache/Pallesk/Server Files/0123456789abcdef/docs"));
    ASSERT_TRUE(QDir().mkpath(cache));
    QFile edited(cache + QStringLiteral("/edited.txt"));
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
    edited.write("edits the server never got");
    edited.close();
    const QByteArray editedPath = QFile::encodeName(edited.fileName());
    ASSERT_EQ(::setxattr(editedPath.constData(), "user.pallesk.unsynced", "1", 1, 0), 0);
    QFile synced(cache + QStringLiteral("/synced.txt"));
    ASSERT_TRUE(synced.open(QIODevice::WriteOnly));
    synced.close();

    launch({});
    ASSERT_TRUE(waitForWindow());
    const QString recovered = folder.filePath(
        QStringLiteral("data/Pallesk/Recovered Server Files/0123456789abcdef/docs/edited.txt"));
    QFile kept(recovered);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "edits the server never got");
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("cache/Pallesk/Server Files"))))
        << "the rest of the cache is emptied";
}

// A copy of many small files that quitting cuts: the program ends (how soon is bench/quit.sh's to measure,
// with its target of two seconds; here the end is only waited for), every file at the destination is whole,
// and the history holds the job as cancelled with what arrived, or as finished when it finished meanwhile.
TEST_F(LaunchTest, ACopyCutByQuittingEndsAtOnceAndIsRecordedWithWhatArrived)
{
    constexpr int fileCount = 20000;
    const QString source = folder.makeFolder(QStringLiteral("places/many"));
    for (int i = 0; i < fileCount; ++i) {
        QFile file(source + QStringLiteral("/f%1.txt").arg(i, 5, 10, QLatin1Char('0')));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(i).repeated(1 + i % 20));
    }
    const struct {
        const char* how;
        bool bySignal;
    } cases[] = {{"SIGTERM", true}, {"Ctrl+Q", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const QString target = folder.makeFolder(QStringLiteral("places/copy-") + QString::fromLatin1(c.how));
        const QString historyFile = folder.filePath(QStringLiteral("data/Pallesk/Transfer History.json"));
        QFile::remove(historyFile);
        launch({source});
        ASSERT_TRUE(waitForWindow());
        ASSERT_EQ(handOver({QStringLiteral("pallesk://open?path=%1&placement=other")
                                .arg(QString::fromLatin1(QUrl::toPercentEncoding(target, "/")))}),
                  0);
        // The other side shows the target (its saved tabs say so) before the copy goes there.
        ASSERT_TRUE(eventually([&] {
            const auto state = savedTabs("right");
            return state && state->selectedIndex >= 0 && state->selectedIndex < state->tabs.size() &&
                   state->tabs.at(int(state->selectedIndex)).path == target;
        })) << "the other side never showed the target";
        // Everything in the left pane, copied to the other one.
        pressInWindow(QStringLiteral("ctrl+a"));
        pressKeys(QStringLiteral("F5"));
        const auto arrived = [&] { return QDir(target).entryList(QDir::Files | QDir::Hidden).size(); };
        ASSERT_TRUE(eventually([&] { return arrived() >= 100; })) << "the copy did not start";

        if (c.bySignal)
            ::kill(pid_t(running->processId()), SIGTERM);
        else
            pressKeys(QStringLiteral("ctrl+q"));
        ASSERT_TRUE(running->waitForFinished(patienceMilliseconds)) << "still running after the quit";
        EXPECT_EQ(running->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(running->exitCode(), 0);

        // What is there is whole, under the source's names only.
        const QStringList names = QDir(target).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const auto& name : names) {
            QFile copied(target + u'/' + name);
            QFile original(source + u'/' + name);
            ASSERT_TRUE(original.open(QIODevice::ReadOnly)) << name.toStdString();
            ASSERT_TRUE(copied.open(QIODevice::ReadOnly)) << name.toStdString();
            ASSERT_EQ(copied.readAll(), original.readAll()) << name.toStdString();
        }

        QFile history(historyFile);
        ASSERT_TRUE(history.open(QIODevice::ReadOnly)) << "no history written";
        const auto records = QJsonDocument::fromJson(history.readAll()).array();
        ASSERT_EQ(records.size(), 1);
        const auto record = records.first().toObject();
        const auto outcome = record.value(QStringLiteral("outcome")).toObject();
        const bool finished = outcome.contains(QStringLiteral("finished"));
        EXPECT_TRUE(finished || outcome.contains(QStringLiteral("cancelled")));
        EXPECT_EQ(record.value(QStringLiteral("totalFiles")).toInteger(), fileCount);
        EXPECT_EQ(record.value(QStringLiteral("completedFiles")).toInteger(), names.size());
        EXPECT_EQ(names.size() == fileCount, finished);
    }
}
