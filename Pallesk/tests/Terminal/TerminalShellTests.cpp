#include "TerminalShell.h"

#include "LocalPath.h"
#include "ShellLaunch.h"

#include "QueuedCalls.h"
#include "TemporaryFolder.h"
#include "TerminalTestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

constexpr int timeoutMilliseconds = 30000;

// A process that has ended (a zombie included) counts as gone.
bool isAlive(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = status.readAll();
    const auto end = line.lastIndexOf(')');
    return end >= 0 && end + 2 < line.size() && line[end + 2] != 'Z';
}

// Drives the user's real login shell through the pty and reads what the emulator shows.
class TerminalShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A home of its own, so that no personal start-up file of the account runs.
        home = folder.makeFolder(QStringLiteral("home"));
        savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home));
        shell = std::make_unique<TerminalShell>();
        shell->session().resize(30, 250);
        first = folder.makeFolder(QStringLiteral("first"));
        second = folder.makeFolder(QStringLiteral("it's second"));
    }

    void TearDown() override
    {
        shell.reset();
        qputenv("HOME", savedHome);
    }

    [[nodiscard]] QString screen() const { return shell->session().emulator().screenText(); }

    bool waitForScreen(const QString& text)
    {
        return QTest::qWaitFor([&] { return screen().contains(text); }, timeoutMilliseconds);
    }

    void type(const QByteArray& bytes) { shell->session().send(bytes); }

    // Waits until the program holding the terminal's foreground is the named one (and not the shell's
    // child on its way there, which a signal could still miss).
    bool waitForForegroundProgram(const QByteArray& name)
    {
        return QTest::qWaitFor(
            [&] {
                const auto group = shell->session().process().foregroundProcessGroup();
                if (!group || *group == shell->session().process().processId())
                    return false;
                QFile command(QStringLiteral("/proc/%1/comm").arg(*group));
                return command.open(QIODevice::ReadOnly) && command.readAll().trimmed() == name;
            },
            timeoutMilliseconds);
    }

    // Runs a no-op with a fresh marker and waits until its output shows and the shell is back at its prompt.
    ::testing::AssertionResult waitUntilReady()
    {
        const QByteArray marker = "R" + QByteArray::number(++markers);
        type("echo \"" + marker + "\"\"-done\"\r");
        if (!waitForScreen(QString::fromLatin1(marker + "-done")))
            return ::testing::AssertionFailure() << "no prompt; screen:\n" << screen().toStdString();
        if (!QTest::qWaitFor([&] { return shell->isShellIdle(); }, timeoutMilliseconds))
            return ::testing::AssertionFailure() << "the shell never became idle";
        return ::testing::AssertionSuccess();
    }

    // The shell's working directory, as it reports it.
    QString workingDirectory()
    {
        const QByteArray marker = "W" + QByteArray::number(++markers);
        type("printf '" + marker + "<%s>\\n' \"$PWD\"\r");
        const QString opening = QString::fromLatin1(marker) + u'<';
        if (!QTest::qWaitFor([&] { return screen().contains(opening + u'/'); }, timeoutMilliseconds))
            return QStringLiteral("(no answer)");
        const QString text = screen();
        const auto start = text.lastIndexOf(opening) + opening.size();
        return text.mid(start, text.indexOf(QStringLiteral(">"), start) - start);
    }

    // The shell's working directory as the system knows it, byte for byte.
    QByteArray shellWorkingDirectory() const
    {
        const QByteArray link =
            "/proc/" + QByteArray::number(shell->session().process().processId()) + "/cwd";
        QByteArray target(4096, Qt::Uninitialized);
        const ssize_t length = ::readlink(link.constData(), target.data(), target.size());
        return length > 0 ? target.left(length) : QByteArray();
    }

    Testing::TemporaryFolder folder;
    QString home;
    QByteArray savedHome;
    std::unique_ptr<TerminalShell> shell;
    QString first;
    QString second;
    int markers = 0;
};

} // namespace

TEST_F(TerminalShellTest, FirstReportStartsTheLoginShellThereWithTheTerminalEnvironment)
{
    shell->paneDidChangeFolder(first, true);
    ASSERT_TRUE(shell->isShellRunning());
    EXPECT_EQ(shell->shellFolderPath(), first);
    ASSERT_TRUE(waitUntilReady());
    EXPECT_FALSE(shell->isRunningCommand());

    type("echo \"hello from\" \"the shell\"\r");
    EXPECT_TRUE(waitForScreen(QStringLiteral("hello from the shell")));
    type("printf 'E<%s|%s|%s>\\n' \"$TERM\" \"$COLORTERM\" \"$TERM_PROGRAM\"\r");
    EXPECT_TRUE(waitForScreen(QStringLiteral("E<xterm-256color|truecolor|Pallesk>")))
        << screen().toStdString();
    EXPECT_EQ(workingDirectory(), first);

    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(shell->session().process().processId()));
    ASSERT_TRUE(commandLine.open(QIODevice::ReadOnly));
    EXPECT_EQ(commandLine.readAll(), QFile::encodeName(ShellLaunch::loginShell()) + QByteArray("\0-l\0", 4));
}

TEST_F(TerminalShellTest, AnIdleShellFollowsTheReportedFolders)
{
    shell->paneDidChangeFolder(first, true);
    ASSERT_TRUE(waitUntilReady());
    shell->paneDidChangeFolder(second, true);
    EXPECT_EQ(shell->shellFolderPath(), second);
    EXPECT_EQ(workingDirectory(), second);
    EXPECT_EQ(shell->folderLabelText(), second);
    EXPECT_EQ(shell->folderLabelToolTip(), second);
    const QString inHome = folder.makeFolder(QStringLiteral("home/Docs"));
    shell->paneDidChangeFolder(inHome, true);
    EXPECT_EQ(shell->folderLabelText(), QStringLiteral("~/Docs"));
    EXPECT_EQ(workingDirectory(), inHome);

    // The folder it was last given is not typed again, even after the user moved by hand.
    type("cd /\r");
    ASSERT_TRUE(waitUntilReady());
    shell->paneDidChangeFolder(inHome, true);
    EXPECT_EQ(workingDirectory(), QStringLiteral("/"));
}

TEST_F(TerminalShellTest, AFolderWithAControlCharacterIsNotTyped)
{
    const QString unsafe = folder.makeFolder(QStringLiteral("bad\ntouch pwned"));
    shell->paneDidChangeFolder(first, true);
    ASSERT_TRUE(waitUntilReady());

    shell->paneDidChangeFolder(unsafe, true);
    EXPECT_EQ(shell->pausedFolderPath(), unsafe);
    EXPECT_EQ(shell->shellFolderPath(), first);
    EXPECT_TRUE(shell->folderLabelText().endsWith(QStringLiteral(" (not followed)")));
    EXPECT_TRUE(shell->folderLabelText().contains(QStringLiteral("bad\u240Atouch pwned")));
    ASSERT_TRUE(waitUntilReady());
    EXPECT_EQ(workingDirectory(), first);
    EXPECT_FALSE(QFile::exists(first + QStringLiteral("/pwned")));

    // Following goes on with the next folder.
    shell->paneDidChangeFolder(second, true);
    EXPECT_FALSE(shell->pausedFolderPath().has_value());
    EXPECT_EQ(workingDirectory(), second);
}

TEST_F(TerminalShellTest, AFolderWhoseNameIsNotUtf8IsReachedByteForByte)
{
    // "caf" beside "caf\xE9": a lost byte would land the shell in the wrong folder without a word.
    folder.makeFolder(QStringLiteral("caf"));
    const QString odd = LocalPath::fromBytes(LocalPath::toBytes(folder.path()) + "/caf\xE9");
    ASSERT_EQ(::mkdir(LocalPath::toBytes(odd).constData(), 0700), 0);
    shell->paneDidChangeFolder(first, true);
    ASSERT_TRUE(waitUntilReady());

    shell->paneDidChangeFolder(odd, true);
    ASSERT_TRUE(waitUntilReady());
    EXPECT_EQ(shellWorkingDirectory(), LocalPath::toBytes(odd));
    // The shell's report of its folder came with its prompt; what the header made of it has run once the
    // calls queued behind it have.
    ASSERT_TRUE(Testing::runQueuedCalls());
    EXPECT_FALSE(shell->folderLabelText().contains(QStringLiteral("(not followed)")))
        << shell->folderLabelText().toStdString();

    // A folder the user moves to by hand is not the one the header names: it says so.
    type("cd /\r");
    ASSERT_TRUE(waitUntilReady());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return shell->folderLabelText().endsWith(QStringLiteral(" (not followed)")); },
                        timeoutMilliseconds))
        << shell->folderLabelText().toStdString();
    shell->paneDidChangeFolder(second, true);
    ASSERT_TRUE(waitUntilReady());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shell->folderLabelText() == second; }, timeoutMilliseconds))
        << shell->folderLabelText().toStdString();
    ::rmdir(LocalPath::toBytes(odd).constData()); // QTemporaryDir cannot remove names that are not UTF-8
}

TEST_F(TerminalShellTest, ARunningCommandHoldsOffFollowingUntilItEnds)
{
    shell->paneDidChangeFolder(first, true);
    ASSERT_TRUE(waitUntilReady());
    EXPECT_FALSE(shell->isRunningCommand());

    type("sleep 30\r");
    ASSERT_TRUE(waitForForegroundProgram("sleep"));
    EXPECT_TRUE(shell->isRunningCommand());
    EXPECT_FALSE(shell->isShellIdle());
    shell->paneDidChangeFolder(second, true);
    EXPECT_EQ(shell->shellFolderPath(), first);
    EXPECT_EQ(shell->paneFolderPath(), second);

    type("\x03"); // Control-C ends the sleep
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shell->isRunningCommand(); }, timeoutMilliseconds));
    shell->paneDidChangeFolder(second, true);
    EXPECT_EQ(workingDirectory(), second);
}

TEST_F(TerminalShellTest, FollowTabOffOnlyRemembersTheFolderAndOnMovesAtOnce)
{
    shell->paneDidChangeFolder(first, true);
    ASSERT_TRUE(waitUntilReady());
    shell->setFollowsTab(false);
    shell->paneDidChangeFolder(second, true);
    EXPECT_EQ(shell->paneFolderPath(), second);
    EXPECT_EQ(shell->shellFolderPath(), first);
    ASSERT_TRUE(waitUntilReady());
    EXPECT_EQ(workingDirectory(), first);

    shell->setFollowsTab(true);
    EXPECT_EQ(shell->shellFolderPath(), second);
    EXPECT_EQ(workingDirectory(), second);
}

TEST_F(TerminalShellTest, ServerFoldersStartTheShellInTheLastLocalFolderAndAreNotFollowed)
{
    shell->paneDidChangeFolder(QStringLiteral("/srv/www"), false);
    ASSERT_TRUE(shell->isShellRunning());
    EXPECT_EQ(shell->shellFolderPath(), home);
    EXPECT_EQ(shell->folderLabelText(), QStringLiteral("~"));
    ASSERT_TRUE(waitUntilReady());
    EXPECT_EQ(workingDirectory(), home);

    shell->paneDidChangeFolder(QStringLiteral("/srv/other"), false);
    EXPECT_EQ(shell->paneFolderPath(), home);
    EXPECT_EQ(shell->shellFolderPath(), home);
}

TEST_F(TerminalShellTest, ExitShowsTheEndedStateAndANewShellStartsInTheLatestFolder)
{
    shell->paneDidChangeFolder(first, true);
    ASSERT_TRUE(waitUntilReady());
    shell->setFollowsTab(false);
    shell->paneDidChangeFolder(second, true);

    QSignalSpy running(shell.get(), &TerminalShell::runningChanged);
    type("exit\r");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shell->isShellRunning(); }, timeoutMilliseconds));
    EXPECT_EQ(running.count(), 1);
    EXPECT_FALSE(shell->shellFolderPath().has_value());
    EXPECT_EQ(shell->folderLabelText(), QString());
    EXPECT_FALSE(shell->session().hasProcess());
    EXPECT_FALSE(shell->isRunningCommand());

    shell->startNewShell();
    ASSERT_TRUE(shell->isShellRunning());
    EXPECT_EQ(shell->shellFolderPath(), second);
    ASSERT_TRUE(waitUntilReady());
    EXPECT_EQ(workingDirectory(), second);
}

TEST_F(TerminalShellTest, TerminatingEndsTheShellAndItsCommand)
{
    shell->paneDidChangeFolder(first, true);
    ASSERT_TRUE(waitUntilReady());
    type("sleep 60\r");
    ASSERT_TRUE(waitForForegroundProgram("sleep"));
    const pid_t shellProcess = shell->session().process().processId();
    const pid_t command = *shell->session().process().foregroundProcessGroup();

    shell->terminate();
    EXPECT_FALSE(shell->session().hasProcess());
    // Both are gone once the background reaper has collected the shell.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !isAlive(shellProcess) && !isAlive(command); }, timeoutMilliseconds));
}
