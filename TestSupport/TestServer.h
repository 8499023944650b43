#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <sys/types.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace Pallesk::Testing {

// The accounts the set-up makes once for the servers that log in system users (sshd, vsftpd, the MLSD server,
// smbd); TestSupport/servers/make-test-accounts makes them, idempotently.
struct TestAccount {
    const char* name;
    const char* password; // empty: the account takes keys only
};
inline constexpr TestAccount passwordAccount{"palleskpw", "pallesk-test-password"};
inline constexpr TestAccount keyAccount{"palleskkey", ""};
// The passphrase of the sshd script's second client key.
inline constexpr const char* testKeyPassphrase = "pallesk-key-passphrase";
// The SFTP server program, for protocol tests that talk to it over pipes without sshd.
inline constexpr const char* sftpServerProgram = "/usr/lib/openssh/sftp-server";

struct TestServerOptions {
    // How many listening ports the script is given; 0: as many as its "# pallesk-ports: N" line says (or 1).
    // The script's header says what each one is for.
    int ports = 0;
    // A block of consecutive free ports, for FTP passive data connections; 0: as its
    // "# pallesk-port-range: N" line says (or none).
    int portRange = 0;
    // Environment for the script, "NAME=value".
    QStringList environment;
    // How long the server may take until every port accepts a connection.
    int startSeconds = 30;
    // For a TestServerEnvironment: start the server when a case first asks for it rather than before the
    // first case, so that an executable whose cases use one of several servers starts, in each case's
    // process, only the one that case uses.
    bool startsWhenFirstUsed = false;
};

class TestServerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A real server on 127.0.0.1 for one test process. start(KIND) runs TestSupport/servers/KIND.sh (a KIND
// holding a "/" is the path of a script of the test's own). It makes a private folder, picks free ports (bind
// to port 0), runs the script with the folder as its argument and the ports in PALLESK_SERVER_PORTS (space
// separated; the range as PALLESK_SERVER_RANGE="FIRST LAST"), and waits until each port accepts a connection
// on a socket of the server's own (its process, its session or a descendant: a port another program took
// meanwhile answers too, and is given up for other ports). A script with a "# pallesk-socket: NAME" line
// serves on the Unix-domain socket NAME of its folder instead: the launcher waits until that one answers.
// The script writes its config into the folder and execs the server in the foreground; its output goes to the
// folder's server.log. The destructor (or stop()) ends the server's whole process group by its pid, and the
// processes below it that left the group, and removes the folder. A failure to start throws TestServerError
// holding the log.
class TestServer {
public:
    [[nodiscard]] static std::unique_ptr<TestServer> start(const QString& kind,
                                                           const TestServerOptions& options = {});
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    [[nodiscard]] QString kind() const { return m_kind; }
    [[nodiscard]] static QString host() { return QStringLiteral("127.0.0.1"); }
    [[nodiscard]] quint16 port(int index = 0) const { return m_ports.at(index); }
    // The passive range, when asked for.
    [[nodiscard]] quint16 rangeFirst() const { return m_rangeFirst; }
    [[nodiscard]] quint16 rangeLast() const { return m_rangeLast; }
    // The private folder: config, keys, certificates, the served data and the logs.
    [[nodiscard]] QString folder() const { return m_folder; }
    [[nodiscard]] QString filePath(const QString& name) const { return m_folder + QLatin1Char('/') + name; }
    // What the script and server printed, and every *.log file in the folder, for a failure message.
    [[nodiscard]] QByteArray log() const;
    [[nodiscard]] pid_t pid() const { return m_pid; }
    [[nodiscard]] bool isRunning();
    void stop();
    // Ends the server's process group at once (SIGKILL, as a crash or a pulled cable would) and keeps its
    // folder, to look at what the server left behind; the destructor still removes the folder.
    void kill();

    // Where the scripts live.
    [[nodiscard]] static QString scriptsFolder();

private:
    TestServer() = default;
    bool launch(const TestServerOptions& options, QString* failure, bool* endedEarly);

    QString m_kind;
    QString m_script;
    QString m_folder;
    QList<quint16> m_ports;
    quint16 m_rangeFirst = 0;
    quint16 m_rangeLast = 0;
    pid_t m_pid = -1;
};

// One server for the whole test executable: register it with
//     const auto* apache = addTestServerEnvironment("apache2");
// and use apache->server() in the cases. CTest runs every case as its own process, so each process has its
// own server, ports and folder. A server that does not start fails the case with its log; when a case failed,
// the end of the server's log is printed, and whether the server still ran.
// A server's log file once it holds text (up to 10 s; then as it is): apache2 writes a request's line only
// after its answer went out, so a client can finish before the line is there.
[[nodiscard]] QByteArray logOnceItHolds(const TestServer& server, const QString& name,
                                        const QByteArray& text);

class TestServerEnvironment : public ::testing::Environment {
public:
    explicit TestServerEnvironment(QString kind, TestServerOptions options = {});
    void SetUp() override;
    void TearDown() override;
    [[nodiscard]] TestServer& server() const;

private:
    QString m_kind;
    TestServerOptions m_options;
    mutable std::unique_ptr<TestServer> m_server;
    mutable std::string m_failure;
};

TestServerEnvironment* addTestServerEnvironment(const QString& kind, const TestServerOptions& options = {});

// Whether a port on 127.0.0.1 accepts a connection now.
[[nodiscard]] bool portAcceptsConnection(quint16 port);

} // namespace Pallesk::Testing
