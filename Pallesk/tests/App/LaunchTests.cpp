#include "PaneTabsState.h"
#include "TemporaryFolder.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QUrl>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <gtest/gtest.h>

// The real executable on a virtual display (run under xvfb-run): the first launch opens the window, a later
// launch hands its request to the running one and exits, and the tabs come back after quitting.

using namespace Pallesk;

namespace {

const QString binary = QStringLiteral(PALLESK_BINARY);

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
        if (!later.waitForFinished(15000)) {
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
        if (!running->waitForFinished(10000)) {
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
        QThread::msleep(500);
        Testing::runProgram(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}, &status);
        EXPECT_EQ(status, 0);
    }

    bool waitForWindow()
    {
        for (QElapsedTimer timer; !timer.isValid() || timer.elapsed() < 15000;) {
            if (!timer.isValid())
                timer.start();
            if (windowCount() > 0)
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    // Real keys to the running program's window.
    void pressKeys(const QString& keys)
    {
        int status = -1;
        const QString window = firstWindow();
        Testing::runProgram(QStringLiteral("xdotool"),
                            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window}, &status);
        Testing::runProgram(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}, &status);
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
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 15000) {
            const auto state = savedTabs(side);
            if (state && paths(*state) == expected && state->selectedIndex == selected)
                return true;
            QThread::msleep(100);
        }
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

    // A launch without arguments while a window is shown opens no second one.
    EXPECT_EQ(handOver({}), 0);
    QThread::msleep(500);
    EXPECT_EQ(windowCount(), 1);
}

TEST_F(LaunchTest, TheFoldersTheWindowOpensWithAreRecentFolders)
{
    // The left side's first tab, the folder given (a tab after it) and the right side's download folder.
    launch({place("a")});
    ASSERT_TRUE(waitForWindow());
    QStringList expected{home, place("a"), home + QStringLiteral("/Downloads")};
    expected.sort();
    QElapsedTimer timer;
    timer.start();
    QStringList visited;
    while (timer.elapsed() < 15000) {
        visited = storedVisits();
        visited.sort();
        if (visited == expected)
            break;
        QThread::msleep(100);
    }
    EXPECT_EQ(visited, expected) << visited.join(u' ').toStdString();
}

TEST_F(LaunchTest, AFolderWithNamedPipesNeitherHangsTheWindowNorItsQuitting)
{
    const QString pipes = folder.makeFolder(QStringLiteral("places/pipes"));
    for (const char* name : {"first.png", "second.pdf", "third.mp4"})
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipes + u'/' + QString::fromLatin1(name)).constData(), 0600), 0);
    launch({pipes});
    ASSERT_TRUE(waitForWindow());
    // The list asks for its thumbnails as it is drawn; give the workers time to reach the pipes.
    QThread::msleep(1000);

    pressKeys(QStringLiteral("ctrl+q"));
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(running->waitForFinished(10000)) << "still running after Ctrl+Q";
    EXPECT_LT(timer.elapsed(), 2000);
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
    QThread::msleep(1000);

    // Ctrl+W on a side with one tab closes the window, and with the last window the program ends.
    pressInWindow(QStringLiteral("ctrl+w"));
    ASSERT_TRUE(running->waitForFinished(10000));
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
