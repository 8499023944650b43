/*
 * Runs real shell commands through ProcessRunner and checks what comes back: output, exit status,
 * truncation, and how a run ends by time limit, cancellation or failed launch. The tests also look
 * at what stays behind. hasNoChildren() shows that the direct child was reaped, and isGone()
 * follows a grandchild that the shell left in the background.
 */
#include "ProcessRunner.h"

#include "CancellationToken.h"
#include "ThreadWatch.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <sys/wait.h>

using namespace Pallesk;
using namespace std::chrono_literals;

namespace {

ProcessRunner::Result sh(const QByteArray& script, const ProcessRunner::Options& options = {})
{
    return ProcessRunner::run("/bin/sh", {"-c", script}, options);
}

// True when this process has no child left, running or unreaped.
bool hasNoChildren()
{
    // With WNOHANG, waitpid gives 0 while a child still runs and the pid of one it has just
    // reaped; both count as a child left. Only -1 with ECHILD means there was none.
    int status = 0;
    return ::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

// True when the process is gone, or only a zombie of another parent.
bool isGone(const QByteArray& pid)
{
    QFile stat("/proc/" + pid + "/stat");
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const auto line = stat.readAll();
    // The state follows the program name in parentheses, as in "123 (sleep) Z 1". The name may
    // itself contain ")", so the last one counts, and +2 skips it and the space.
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

} // namespace

TEST(ProcessRunner, DrainsBothStreamsTogetherAndReportsTheStatus)
{
    // A child that fills standard error before it writes any output stalls a reader that waits on output.
    const auto result = sh("head -c 1048576 /dev/zero >&2; head -c 1048576 /dev/zero; exit 3");
    EXPECT_EQ(result.exitStatus, 3);
    EXPECT_FALSE(result.endedBySignal);
    EXPECT_EQ(result.output.size(), 1048576);
    EXPECT_EQ(result.errorOutput.size(), 1048576);
    EXPECT_TRUE(hasNoChildren());
}

TEST(ProcessRunner, PassesArgumentBytesEnvironmentAndFolderAsGiven)
{
    ProcessRunner::Options options;
    options.environment = QMap<QByteArray, QByteArray>{{"ONLY", "this"}};
    options.workingDirectory = "/";
    // The argument after the script becomes $0, so "sh" fills that place and the odd bytes arrive
    // as $1. \xff isn't valid UTF-8, so it gets through only if arguments are passed as raw bytes.
    const auto result = ProcessRunner::run(
        "/bin/sh", {"-c", "printf '%s|%s|%s|' \"$1\" \"$ONLY\" \"$(pwd)\"; env | wc -l", "sh", "a b\xff'\"*"},
        options);
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.output.left(result.output.lastIndexOf('|') + 1), QByteArray("a b\xff'\"*|this|/|"));
    // The shell adds PWD and the like of its own, but nothing of ours leaks in.
    EXPECT_LT(result.output.mid(result.output.lastIndexOf('|') + 1).trimmed().toInt(), 6);
}

TEST(ProcessRunner, KeepsABoundedPartOfAHugeOutput)
{
    ProcessRunner::Options options;
    options.maximumOutputSize = 1000;
    const auto result = sh("head -c 5000000 /dev/zero", options);
    EXPECT_TRUE(result.succeeded()) << "the rest was read, so the child was never blocked";
    EXPECT_EQ(result.output.size(), 1000);
    EXPECT_TRUE(result.outputTruncated);
    EXPECT_FALSE(result.errorOutputTruncated);
}

TEST(ProcessRunner, KillsAHungChildAndItsGroupAtTheTimeLimit)
{
    ProcessRunner::Options options;
    options.timeLimit = 300ms;
    const auto started = std::chrono::steady_clock::now();
    // The shell prints the pid of the background sleep and then waits for it, so both are alive
    // when the limit strikes.
    const auto result = sh("sleep 30 & echo $!; wait", options);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_TRUE(result.timedOut);
    EXPECT_TRUE(result.endedBySignal);
    // When a signal ended the child, exitStatus holds the signal number instead of an exit code.
    EXPECT_EQ(result.exitStatus, SIGKILL);
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 15s) << "ended at the limit, not by the child's own 30 s";
    EXPECT_TRUE(hasNoChildren());
    const auto grandchild = result.output.trimmed();
    ASSERT_FALSE(grandchild.isEmpty());
    // The sleep was the shell's child, not ours, so hasNoChildren() says nothing about it. It may
    // take a moment to disappear after the kill, hence the polling.
    for (int i = 0; i < 3000 && !isGone(grandchild); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(isGone(grandchild)) << "the background sleep went with its group";
}

TEST(ProcessRunner, CancellingTheJobKillsTheChild)
{
    CancellationToken token;
    Testing::ThreadWatch waiting;
    // The token is captured by value; the copy shares its state with the original, so cancelling
    // it here reaches the run on the other thread.
    std::thread canceller([token, &waiting] {
        EXPECT_TRUE(waiting.waitUntilAsleep()); // waiting for the child
        token.cancel();
    });
    // run() takes no token. It finds the one that this scope makes current for the thread, so the
    // scope must be open before the call.
    CurrentCancellation::Scope scope(token);
    const auto started = std::chrono::steady_clock::now();
    // Has to come before the run, since this thread is blocked from then on until the child is
    // gone.
    waiting.mark();
    EXPECT_THROW((void)sh("sleep 30"), CancellationError);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 15s) << "ended by the cancel, not by the child";
    canceller.join();
    EXPECT_TRUE(hasNoChildren());
}

TEST(ProcessRunner, AProgramThatCannotStartIsALaunchError)
{
    try {
        (void)ProcessRunner::run("/nonexistent/tool", {});
        FAIL() << "no error";
    } catch (const ProcessLaunchError& error) {
        EXPECT_EQ(error.errorNumber(), ENOENT);
        // The message names only the last part of the path, "tool".
        EXPECT_EQ(error.description(), QStringLiteral("“tool” couldn’t be started."));
    }
    EXPECT_TRUE(hasNoChildren());
}

TEST(ProcessRunner, ANewSessionHasNoTerminalAndItsGroupStillGoesAtTheLimit)
{
    ProcessRunner::Options options;
    options.newSession = true;
    options.timeLimit = 300ms;
    // Field 6 of stat is the session, 7 the controlling terminal (0: none).
    const auto result = sh("echo $$; cut -d' ' -f6,7 /proc/$$/stat; sleep 30 & echo $!; wait", options);
    EXPECT_TRUE(result.timedOut);
    const auto lines = result.output.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(1), lines.at(0) + " 0") << "the child leads its own session, without a terminal";
    for (int i = 0; i < 3000 && !isGone(lines.at(2)); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(isGone(lines.at(2)));
    EXPECT_TRUE(hasNoChildren());
}
