/*
 * Prepares connection settings and certificate pins for a test FTP server, and stops, kills or
 * restarts that server's processes. The process helpers share no lasting state: they read /proc
 * afresh, walk from a root pid down through parent links and signal what they find. The two kill
 * paths then poll until the signalled pids are gone or zombies, so a caller can rely on the deaths
 * once they return without a recorded failure. The remaining helpers run shell commands and make,
 * read, write or compare local files.
 */
#include "FTPTestServers.h"

#include "ProcessRunner.h"
#include "ShellQuoting.h"
#include "TemporaryFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QThread>

#include <algorithm>
#include <csignal>

#include <gtest/gtest.h>

namespace Pallesk::Testing {

FTPDestination vsftpdDestination(const TestServer& server, FTPSecurity security)
{
    FTPDestination destination;
    destination.host = TestServer::host();
    destination.port = security == FTPSecurity::implicitTLS ? server.port(1) : server.port(0);
    destination.username = QString::fromLatin1(passwordAccount.name);
    destination.security = security;
    return destination;
}

FTPDestination pinnedDestination(const TestServer& server, FTPSecurity security)
{
    auto destination = vsftpdDestination(server, security);
    destination.trustedPublicKeySHA256 = opensslPin(server.filePath(QStringLiteral("tls/server.pem")));
    return destination;
}

bool treesAreEqual(const QString& one, const QString& other)
{
    // diff exits with 0 only for equal trees; differences give 1 and trouble, such as a missing
    // folder, gives 2, so both count as unequal.
    int status = -1;
    runProgram(QStringLiteral("diff"), {QStringLiteral("-r"), one, other}, &status);
    return status == 0;
}

QString testPassword()
{
    return QString::fromLatin1(passwordAccount.password);
}

std::shared_ptr<FTPFileSystemProvider> connectTo(const FTPDestination& destination)
{
    return FTPFileSystemProvider::connect(destination, testPassword(), std::nullopt);
}

QByteArray shell(const QString& command)
{
    const auto result = ProcessRunner::run("/bin/sh", {"-c", command.toUtf8()});
    // A failed command is recorded but doesn't end the test here: the caller still gets whatever
    // was printed.
    EXPECT_TRUE(result.succeeded()) << command.toStdString() << ": " << result.errorOutput.toStdString();
    return result.output;
}

QString opensslPin(const QString& pemFile)
{
    return QString::fromLatin1(
               shell(QStringLiteral("openssl x509 -in %1 -pubkey -noout | openssl pkey -pubin "
                                    "-outform der | openssl dgst -sha256 -binary | openssl enc "
                                    "-base64")
                         .arg(shellQuoted(pemFile))))
        .trimmed();
}

QString opensslFingerprint(const QString& pemFile)
{
    const auto line = QString::fromLatin1(
        shell(QStringLiteral("openssl x509 -in %1 -noout -fingerprint -sha256").arg(shellQuoted(pemFile))));
    // The line has the form "sha256 Fingerprint=AB:CD:...", so section 1 is what follows the
    // equals sign.
    return line.section(QLatin1Char('='), 1).trimmed();
}

namespace {

struct ProcessStatus {
    pid_t parent = 0;
    // The state letter from /proc; 'Z' is a zombie, which has ended but stays listed until its
    // parent reaps it.
    char state = 0;
};

// The parent and state of every process, from /proc.
QMap<pid_t, ProcessStatus> processStatuses()
{
    QMap<pid_t, ProcessStatus> statuses;
    for (const auto& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const auto pid = pid_t(entry.toInt(&ok));
        // Entries such as "self" or "sys" aren't processes.
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process can end between the listing and this open.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const auto text = stat.readAll();
        // The name in parentheses may itself hold spaces or parentheses, so the split starts after
        // the last one: "12 (a) b) S 7 ..." leaves "S 7 ...", with the state in field 0 and the
        // parent in field 1.
        const auto fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && !fields[0].isEmpty())
            statuses.insert(pid, {pid_t(fields[1].toInt()), fields[0].at(0)});
    }
    return statuses;
}

// The process and every live process below it.
QList<pid_t> liveFamilyOf(pid_t root, const QMap<pid_t, ProcessStatus>& statuses)
{
    QList<pid_t> family{root};
    // The list grows while it is walked, so children appended here get their own children looked
    // up later. An index stays valid when append reallocates; an iterator might not.
    for (qsizetype i = 0; i < family.size(); ++i) {
        for (auto it = statuses.cbegin(); it != statuses.cend(); ++it) {
            if (it.value().parent == family[i] && !family.contains(it.key()))
                family.append(it.key());
        }
    }
    // This also applies to the root, so the result is empty when nothing is left alive.
    family.removeIf([&](pid_t pid) { return !statuses.contains(pid) || statuses[pid].state == 'Z'; });
    return family;
}

// Sends the signal to the process and its family until a look at /proc finds nobody new (a stopped process
// forks no more); answers the processes signalled.
QList<pid_t> signalFamily(pid_t root, int signal)
{
    QList<pid_t> signalled;
    for (;;) {
        bool grew = false;
        // Each round takes a new snapshot. If 101 forks 102 just before SIGSTOP reaches it, the
        // first round misses 102, the second finds it, and the third finds nobody new and ends the
        // loop.
        for (const auto pid : liveFamilyOf(root, processStatuses())) {
            if (signalled.contains(pid))
                continue;
            ::kill(pid, signal);
            signalled.append(pid);
            grew = true;
        }
        if (!grew)
            break;
    }
    return signalled;
}

} // namespace

void killServer(TestServer& server)
{
    killProcessFamily(server.pid());
}

void killProcessFamily(pid_t root)
{
    // Stopped processes fork no more, and their children keep them as parents: a session forked meanwhile
    // can't outlive the kill.
    const QList<pid_t> stopped = signalFamily(root, SIGSTOP);
    // SIGKILL ends a stopped process too; no SIGCONT is needed first.
    for (const auto pid : stopped)
        ::kill(pid, SIGKILL);
    // Dead means their sockets are closed: what the caller goes on to test.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000) {
        const auto statuses = processStatuses();
        // Zombies count as dead, since reaping them is up to their parent and may come later. An
        // empty list returns at once.
        if (std::none_of(stopped.begin(), stopped.end(),
                         [&](pid_t pid) { return statuses.contains(pid) && statuses[pid].state != 'Z'; }))
            return;
        QThread::msleep(5);
    }
    ADD_FAILURE() << "the server's processes outlived SIGKILL";
}

namespace {

// The session processes below vsftpd's listeners.
QList<pid_t> sessionsOf(const TestServer& server, const QMap<pid_t, ProcessStatus>& statuses)
{
    QList<pid_t> listeners;
    for (auto it = statuses.cbegin(); it != statuses.cend(); ++it) {
        if (it.value().parent == server.pid())
            listeners.append(it.key());
    }
    QList<pid_t> sessions;
    for (const auto listener : listeners) {
        for (const auto pid : liveFamilyOf(listener, statuses)) {
            // With server 100, listener 101 and session 103 below 101, only 103 is kept.
            // Signalling the listener as well would stop new connections.
            if (pid != listener)
                sessions.append(pid);
        }
    }
    return sessions;
}

} // namespace

void signalServer(TestServer& server, int signal)
{
    (void)signalFamily(server.pid(), signal);
}

void stopSessions(TestServer& server, int signal)
{
    for (const auto pid : sessionsOf(server, processStatuses()))
        ::kill(pid, signal);
}

void killSessions(TestServer& server)
{
    // The wait below checks this same list, so sessions that connect later are neither killed nor
    // waited for.
    const auto sessions = sessionsOf(server, processStatuses());
    for (const auto pid : sessions)
        ::kill(pid, SIGKILL);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000) {
        const auto now = processStatuses();
        if (std::none_of(sessions.begin(), sessions.end(),
                         [&](pid_t pid) { return now.contains(pid) && now[pid].state != 'Z'; }))
            return;
        QThread::msleep(5);
    }
    ADD_FAILURE() << "the sessions outlived SIGKILL";
}

RestartedServer restartServer(const TestServer& server)
{
    // Its sessions too: they leave its process group and outlive it.
    RestartedServer process(new QProcess, [](QProcess* ended) {
        // processId() is 0 once the process has ended, and a walk from 0 would reach pid 1 and
        // everything below it. The family must also go while vsftpd is still there as its root.
        if (ended->state() != QProcess::NotRunning)
            killProcessFamily(pid_t(ended->processId()));
        ended->kill();
        ended->waitForFinished();
        delete ended;
    });
    // With the error output merged in, readAll() below can show why vsftpd didn't start.
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(QStringLiteral("/usr/sbin/vsftpd"), {server.filePath(QStringLiteral("vsftpd.conf"))});
    EXPECT_TRUE(eventually([&] { return portAcceptsConnection(server.port(0)); }))
        << process->readAll().toStdString();
    return process;
}

QByteArray patternBytes(qsizetype size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // 31 * i alone repeats every 256 bytes, so i / 65536 shifts each 64 KiB block by one: with
    // seed 0, byte 0 is 0 and byte 65536 is 1. Swapped neighbouring blocks therefore show up.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + i / 65536 + seed) & 0xff);
    return bytes;
}

QByteArray localFileContents(const QString& path)
{
    QFile file(path);
    // A file that can't be opened reads the same as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeLocalFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    // A fatal assertion leaves only this function; the calling test runs on unless it checks for
    // the failure.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(contents), contents.size());
}

} // namespace Pallesk::Testing
