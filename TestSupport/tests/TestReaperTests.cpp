#include "Eventually.h"
#include "TemporaryFolder.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>

// The reaper that every CTest entry runs under: what a test leaves running ends with it, also when the
// test's first process is killed as CTest's time-out does.

namespace Pallesk::Testing {

namespace {

const QString reaper = QStringLiteral(PALLESK_TEST_REAPER_PROGRAM);

// Leaves behind, each writing its pid into FOLDER/pids: a background child, a daemon (its own session, its
// parent gone, so it belongs to nobody), a stopped child, and a child that has a child of its own.
const QByteArray leavingScript = R"sh(
folder=$1
sleep 600 & echo $! >> "$folder/pids"
setsid sh -c 'sleep 600 & echo $! >> "$1/pids"' daemon "$folder" &
sleep 600 & echo $! >> "$folder/pids"; kill -STOP $!
sh -c 'sleep 600 & echo $! >> "$1/pids"; echo $$ >> "$1/pids"; wait' middle "$folder" &
# Until every pid is written.
while [ "$(wc -l < "$folder/pids")" -lt 5 ]; do sleep 0.01; done
)sh";

QList<pid_t> pidsIn(const QString& path)
{
    QFile file(path);
    QList<pid_t> pids;
    if (!file.open(QIODevice::ReadOnly))
        return pids;
    for (const auto& line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            pids.append(pid_t(line.trimmed().toInt()));
    }
    return pids;
}

} // namespace

TEST(TestReaper, EndsWhatTheCommandLeftAndEndsAsTheCommandDid)
{
    const struct {
        const char* label;
        const char* ending;
        QProcess::ExitStatus exitStatus;
        int exitCode;
    } cases[] = {
        {"exit status", "exit 3", QProcess::NormalExit, 3},
        {"killed by a signal", "kill -SEGV $$", QProcess::CrashExit, SIGSEGV},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const TemporaryFolder folder;
        const QString script = folder.write(QStringLiteral("leave.sh"), leavingScript + c.ending + '\n');
        QProcess process;
        process.start(reaper, {QStringLiteral("/bin/sh"), script, folder.path()});
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), c.exitStatus);
        EXPECT_EQ(process.exitCode(), c.exitCode);
        const auto left = pidsIn(folder.filePath(QStringLiteral("pids")));
        ASSERT_EQ(left.size(), 5);
        for (const pid_t pid : left)
            EXPECT_FALSE(processRuns(pid)) << pid << " outlived the test";
    }
}

TEST(TestReaper, EndsEverythingWhenItsFirstProcessIsKilledAsATimeOutDoes)
{
    const TemporaryFolder folder;
    const QString script =
        folder.write(QStringLiteral("leave.sh"), leavingScript + "echo $$ >> \"$folder/pids\"\nsleep 600\n");
    QProcess process;
    process.start(reaper, {QStringLiteral("/bin/sh"), script, folder.path()});
    ASSERT_TRUE(process.waitForStarted());
    ASSERT_TRUE(eventually([&] { return pidsIn(folder.filePath(QStringLiteral("pids"))).size() == 6; }));
    process.kill();
    ASSERT_TRUE(process.waitForFinished(60000));
    // The command itself too, which was still running.
    for (const pid_t pid : pidsIn(folder.filePath(QStringLiteral("pids"))))
        EXPECT_TRUE(eventually([pid] { return !processRuns(pid); })) << pid << " outlived the test";
}

} // namespace Pallesk::Testing
