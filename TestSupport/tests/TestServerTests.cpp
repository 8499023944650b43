#include "TemporaryFolder.h"
#include "TestServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>

namespace Pallesk::Testing {

namespace {

// A tiny server of the test's own: python's http.server on the first port, plus helper processes in the
// background that must end with it, one in its process group and one that left it (as vsftpd's sessions do).
const QByteArray listeningScript = R"(#!/usr/bin/env bash
# pallesk-port-range: 3
set -euo pipefail
read -r -a ports <<< "$PALLESK_SERVER_PORTS"
sleep 600 &
echo $! > "$1/helper.pid"
setsid sleep 600 &
echo $! > "$1/away.pid"
echo "listening on ${ports[0]}"
cd "$1"
exec /usr/bin/python3 -m http.server --bind 127.0.0.1 "${ports[0]}"
)";

} // namespace

TEST(TestServer, StartsOnFreePortsAndStopsItsWholeProcessGroup)
{
    const TemporaryFolder scripts;
    const auto script = scripts.write(QStringLiteral("tiny.sh"), listeningScript);
    auto server = TestServer::start(script);
    const auto folder = server->folder();
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_TRUE(portAcceptsConnection(server->port(0)));
    EXPECT_EQ(server->rangeLast() - server->rangeFirst(), 2);
    EXPECT_TRUE(server->log().contains("listening on " + QByteArray::number(server->port(0))));
    QList<pid_t> helpers;
    for (const char* name : {"helper.pid", "away.pid"}) {
        QFile pidFile(server->filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
        helpers.append(pid_t(pidFile.readAll().trimmed().toInt()));
        ASSERT_GT(helpers.last(), 0);
    }

    const auto port = server->port(0);
    server->stop();
    EXPECT_FALSE(portAcceptsConnection(port));
    for (const pid_t helper : helpers) {
        // SIGKILL lands a moment after kill() returns.
        QDeadlineTimer deadline(30000);
        while (processRuns(helper) && !deadline.hasExpired())
            QThread::msleep(10);
        EXPECT_FALSE(processRuns(helper)) << "the helper process " << helper << " outlived its server";
    }
    EXPECT_FALSE(QDir(folder).exists());
}

TEST(TestServer, AKilledServerLeavesItsFolderUntilDestroyed)
{
    const TemporaryFolder scripts;
    const auto script = scripts.write(QStringLiteral("tiny.sh"), listeningScript);
    auto server = TestServer::start(script);
    const auto folder = server->folder();
    const auto port = server->port(0);
    server->kill();
    EXPECT_FALSE(portAcceptsConnection(port));
    EXPECT_FALSE(server->isRunning());
    EXPECT_TRUE(QFile::exists(server->filePath(QStringLiteral("helper.pid"))));
    server.reset();
    EXPECT_FALSE(QDir(folder).exists());
}

// The first start finds its port taken by a program outside the server (as another test's server can take
// it between the pick and the bind) and ends; a start on other ports serves. TAKEN is the file where the
// other program leaves its pid.
const QByteArray portTakenScript = R"(#!/usr/bin/env bash
set -euo pipefail
read -r -a ports <<< "$PALLESK_SERVER_PORTS"
taken=TAKEN
if [ ! -e "$taken" ]; then
    ( setsid /usr/bin/python3 -c '
import os, socket, sys
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", int(sys.argv[1])))
listener.listen()
open(sys.argv[2] + ".new", "w").write(str(os.getpid()))
os.rename(sys.argv[2] + ".new", sys.argv[2])
listener.settimeout(30)
while True:
    listener.accept()[0].close()
' "${ports[0]}" "$taken" </dev/null >/dev/null 2>&1 & )
    while [ ! -e "$taken" ]; do sleep 0.05; done
    echo "port ${ports[0]} is taken" >&2
    exit 1
fi
echo "listening on ${ports[0]}"
cd "$1"
exec /usr/bin/python3 -m http.server --bind 127.0.0.1 "${ports[0]}"
)";

TEST(TestServer, APortAnotherProgramTookIsGivenUpForOthers)
{
    const TemporaryFolder scripts;
    const QString taken = scripts.path() + QStringLiteral("/taken");
    const auto script = scripts.write(QStringLiteral("taken.sh"),
                                      QByteArray(portTakenScript).replace("TAKEN", taken.toUtf8()));
    auto server = TestServer::start(script);
    QFile pidFile(taken);
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const auto other = pid_t(pidFile.readAll().trimmed().toInt());
    ASSERT_GT(other, 1);
    // The port handed out is the server's own, not the one the other program answers on.
    EXPECT_TRUE(server->log().contains("listening on " + QByteArray::number(server->port(0))))
        << server->log().toStdString();
    ::kill(other, SIGKILL);
}

TEST(TestServer, AServerThatEndsAtOnceFailsWithItsLog)
{
    const TemporaryFolder scripts;
    const auto script =
        scripts.write(QStringLiteral("broken.sh"), "echo 'unknown directive on line 3' >&2\nexit 1\n");
    try {
        (void)TestServer::start(script);
        FAIL() << "a server that exits must not count as started";
    } catch (const TestServerError& error) {
        EXPECT_NE(std::string(error.what()).find("unknown directive on line 3"), std::string::npos)
            << error.what();
    }
    EXPECT_THROW((void)TestServer::start(QStringLiteral("no-such-server")), TestServerError);
}

} // namespace Pallesk::Testing
