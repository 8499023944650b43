/*
 * Provides the servers, destinations and connected providers that the SSH tests share. One sshd
 * and one private home are set up before the first test and torn down after the last, while the
 * rclone server starts when it is first asked for. Connecting first writes the server's host key
 * to the program's known-hosts file, because the connections are made without a prompting. Tests
 * get separate folders on the shared servers, so they don't meet each other's files.
 */
#include "SSHTestSupport.h"

#include "HostKeys.h"
#include "PrivateHome.h"
#include "TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>

namespace Pallesk::Testing {

namespace {

// The home is created before the server starts and removed after it has stopped. The server is
// available only between SetUp and TearDown, so sshServer must not be used by static initialisers.
class SSHEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Without this a running agent could offer its own keys and change which logins succeed.
        qunsetenv("SSH_AUTH_SOCK");
        m_home = std::make_unique<PrivateHome>();
        m_server = TestServer::start(QStringLiteral("sshd"));
    }
    void TearDown() override
    {
        m_server.reset();
        m_home.reset();
    }
    TestServer& server() { return *m_server; }

private:
    std::unique_ptr<PrivateHome> m_home;
    std::unique_ptr<TestServer> m_server;
};

// Registration happens during static initialisation, before the tests run. GoogleTest takes
// ownership of the object and deletes it, so this pointer must never be deleted.
SSHEnvironment* environment =
    static_cast<SSHEnvironment*>(::testing::AddGlobalTestEnvironment(new SSHEnvironment));

} // namespace

TestServer& sshServer()
{
    return environment->server();
}

SSHDestination keyDestination()
{
    return {TestServer::host(), QString::fromLatin1(keyAccount.name), int(sshServer().port()),
            sshServer().filePath(QStringLiteral("client_key"))};
}

SSHDestination passwordDestination()
{
    return {TestServer::host(), QString::fromLatin1(passwordAccount.name), int(sshServer().port()),
            std::nullopt};
}

void dropServerSessions()
{
    // Walks the process tree breadth first: each process found joins both the result and the queue
    // of parents to search. The listener is only a starting parent, so it is not killed.
    const pid_t listener = sshServer().pid();
    QList<pid_t> sessions;
    QList<pid_t> parents{listener};
    while (!parents.isEmpty()) {
        const pid_t parent = parents.takeFirst();
        for (const auto& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool isNumber = false;
            const pid_t pid = entry.toInt(&isNumber);
            if (!isNumber)
                continue;
            // "pid (name) state ppid ...": the parent follows the name's closing parenthesis.
            QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray stat = file.readAll();
            // A process name may itself contain spaces and parentheses, so the search is for the
            // last one. For "812 (sshd: a) S 640 1" the rest is "S 640 1", and field 1 is the
            // parent, 640.
            const auto fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1 && fields.at(1).toInt() == parent) {
                sessions.append(pid);
                parents.append(pid);
            }
        }
    }
    // The caller needs a live session. Signals are sent only after the whole tree is known, since
    // the children of a killed process get a new parent and could no longer be found.
    ASSERT_FALSE(sessions.isEmpty());
    for (const pid_t pid : sessions)
        ::kill(pid, SIGKILL);
}

void trustTestServer()
{
    QFile knownHosts(sshServer().filePath(QStringLiteral("known_hosts")));
    ASSERT_TRUE(knownHosts.open(QIODevice::ReadOnly));
    const auto candidate = HostKeys::bestCandidate(QString::fromUtf8(knownHosts.readAll()), std::nullopt);
    ASSERT_TRUE(candidate);
    // Only the file's existence is checked, so the key is written once per private home. A file
    // that holds just another server's key would also skip this step.
    if (!QFile::exists(SSHDestination::knownHostsPath()))
        candidate->trust();
}

std::shared_ptr<SFTPFileSystemProvider> connectAsKeyAccount()
{
    trustTestServer();
    return SFTPFileSystemProvider::connect(keyDestination(), nullptr);
}

QString makeServerFolder(FileSystemProvider& provider)
{
    const QString path = sshServer().filePath(QStringLiteral("data/case-")) +
                         QUuid::createUuid().toString(QUuid::WithoutBraces);
    provider.createFolder(path);
    return path;
}

TestServer& rcloneSFTPServer()
{
    // Started by the first call and kept until the process exits, which is after the global
    // environment's TearDown.
    static const auto server = TestServer::start(QStringLiteral("rclone-sftp"));
    return *server;
}

std::shared_ptr<SFTPFileSystemProvider> connectToRclone()
{
    auto& server = rcloneSFTPServer();
    static const bool trusted = [&] {
        // The sshd key has to go in first: once the rclone key has created the file,
        // trustTestServer would find it there and leave its own key out.
        trustTestServer();
        QFile knownHosts(server.filePath(QStringLiteral("known_hosts")));
        if (!knownHosts.open(QIODevice::ReadOnly))
            return false;
        const auto candidate = HostKeys::bestCandidate(QString::fromUtf8(knownHosts.readAll()), std::nullopt);
        if (candidate)
            candidate->trust();
        // The result is kept for the whole process, so a failure here shows up in every later call
        // as well.
        return candidate.has_value();
    }();
    EXPECT_TRUE(trusted) << "rclone's host key";
    return SFTPFileSystemProvider::connect({TestServer::host(), QString::fromLatin1(keyAccount.name),
                                            int(server.port()),
                                            server.filePath(QStringLiteral("client_key"))},
                                           nullptr);
}

QString makeRcloneFolder(FileSystemProvider& provider)
{
    // The served folder is the server's root.
    const QString path = QStringLiteral("/case-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    provider.createFolder(path);
    return path;
}

SSHPrompting testPrompting(SSHAnswerFunction answer)
{
    return {QStringLiteral(PALLESK_ASKPASS_PROGRAM), std::move(answer)};
}

QByteArray sha256sum(const QString& path)
{
    // The program prints 64 hexadecimal digits followed by the file name; only the digits are
    // kept.
    return runProgram(QStringLiteral("sha256sum"), {path}).left(64);
}

} // namespace Pallesk::Testing
