#include "TestServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QThread>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <random>
#include <vector>

extern char** environ;

namespace Pallesk::Testing {

namespace {

// A socket descriptor closed on every path.
class Socket {
public:
    Socket() : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    [[nodiscard]] int fd() const { return m_fd; }

private:
    int m_fd;
};

sockaddr_in loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Binds port 0 and answers the port the kernel chose, or 0.
quint16 freePort()
{
    const Socket socket;
    auto address = loopback(0);
    if (socket.fd() < 0 || ::bind(socket.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return 0;
    socklen_t length = sizeof address;
    if (::getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

bool portIsFree(quint16 port)
{
    const Socket socket;
    auto address = loopback(port);
    return socket.fd() >= 0 &&
           ::bind(socket.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

// A block of consecutive free ports, below the kernel's range for outgoing connections so that no client
// socket takes one of them meanwhile.
quint16 freeRange(int count)
{
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<int> base(20000, 32000 - count);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto first = quint16(base(random));
        bool free = true;
        for (int i = 0; i < count && free; ++i)
            free = portIsFree(quint16(first + i));
        if (free)
            return first;
    }
    return 0;
}

// Server folders are read by the servers' own users (www-data, ftp, the test accounts), so every folder
// above them must be open to others; the build folder is unless it lives in a private home.
bool othersCanReach(const QString& path)
{
    for (QFileInfo info(path); !info.isRoot(); info = QFileInfo(info.path())) {
        if (!info.exists())
            continue;
        if (!(info.permissions() & QFileDevice::ExeOther))
            return false;
    }
    return true;
}

QString serversRoot()
{
    const auto configured = qEnvironmentVariable("PALLESK_TEST_TMP");
    auto root = (configured.isEmpty() ? QDir::currentPath() + QStringLiteral("/test-tmp") : configured) +
                QStringLiteral("/servers");
    if (!othersCanReach(root))
        root = QDir::tempPath() + QStringLiteral("/pallesk-test-servers");
    QDir().mkpath(root);
    ::chmod(QFile::encodeName(root).constData(), 0755);
    return root;
}

QString makeServerFolder(const QString& kind)
{
    auto pattern = QFile::encodeName(serversRoot() + QStringLiteral("/%1-XXXXXX").arg(kind));
    if (!::mkdtemp(pattern.data()))
        return {};
    ::chmod(pattern.constData(), 0755);
    return QFile::decodeName(pattern);
}

bool exited(pid_t pid)
{
    int status = 0;
    const auto result = ::waitpid(pid, &status, WNOHANG);
    return result == pid || (result < 0 && errno == ECHILD);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A number a script declares in a header line "# pallesk-NAME: N", or fallback.
int declared(const QString& script, const QByteArray& name, int fallback)
{
    QFile file(script);
    if (!file.open(QIODevice::ReadOnly))
        return fallback;
    const auto prefix = "# pallesk-" + name + ":";
    for (int line = 0; line < 30 && !file.atEnd(); ++line) {
        const auto text = file.readLine().trimmed();
        if (text.startsWith(prefix))
            return text.mid(prefix.size()).trimmed().toInt();
    }
    return fallback;
}

// A text a script declares in a header line "# pallesk-NAME: TEXT", or empty.
QString declaredText(const QString& script, const QByteArray& name)
{
    QFile file(script);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto prefix = "# pallesk-" + name + ":";
    for (int line = 0; line < 30 && !file.atEnd(); ++line) {
        const auto text = file.readLine().trimmed();
        if (text.startsWith(prefix))
            return QString::fromUtf8(text.mid(prefix.size()).trimmed());
    }
    return {};
}

// Whether a Unix-domain socket at the path accepts a connection now.
bool unixSocketAcceptsConnection(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    sockaddr_un address{};
    if (size_t(bytes.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::copy(bytes.begin(), bytes.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool accepts = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return accepts;
}

// The inodes of the TCP sockets listening on the port, on any IPv4 or IPv6 address.
QList<quint64> listeningInodes(quint16 port)
{
    QList<quint64> inodes;
    const QByteArray portText = QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        const QList<QByteArray> lines = readFile(QString::fromLatin1(table)).split('\n');
        for (const QByteArray& line : lines) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode
            if (fields.size() < 10 || fields[3] != "0A" || !fields[1].endsWith(':' + portText))
                continue;
            inodes.append(fields[9].toULongLong());
        }
    }
    return inodes;
}

struct ProcessLinks {
    pid_t parent = 0;
    pid_t session = 0;
    // When it started, in clock ticks since boot: tells a process from a later one of the same pid.
    quint64 startTime = 0;
    bool ended = false;
};

std::optional<ProcessLinks> processLinks(pid_t pid)
{
    const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype end = stat.lastIndexOf(')');
    if (end < 0)
        return std::nullopt;
    // state ppid pgrp session … (the start time is the 20th field after the name)
    const QList<QByteArray> fields = stat.mid(end + 2).split(' ');
    if (fields.size() < 20)
        return std::nullopt;
    return ProcessLinks{pid_t(fields[1].toInt()), pid_t(fields[3].toInt()), fields[19].toULongLong(),
                        fields[0] == "Z" || fields[0] == "X"};
}

struct FamilyMember {
    pid_t pid = 0;
    quint64 startTime = 0;
};

// Every live process below the root, by their parents. A server's processes that left its process group
// (vsftpd's sessions, which also drop the parent-death signal with their privileges) are among them.
QList<FamilyMember> familyOf(pid_t root)
{
    QMap<pid_t, ProcessLinks> table;
    for (const auto& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const auto pid = pid_t(entry.toInt(&isNumber));
        if (!isNumber)
            continue;
        if (const auto links = processLinks(pid))
            table.insert(pid, *links);
    }
    QList<pid_t> family{root};
    for (qsizetype index = 0; index < family.size(); ++index) {
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            if (it->parent == family[index] && !family.contains(it.key()))
                family.append(it.key());
        }
    }
    QList<FamilyMember> members;
    for (qsizetype index = 1; index < family.size(); ++index) {
        if (!table[family[index]].ended)
            members.append({family[index], table[family[index]].startTime});
    }
    return members;
}

// Signals the members that are still the processes they were (a pid may have been given to another since).
void signalFamily(const QList<FamilyMember>& members, int signal)
{
    for (const auto& member : members) {
        const auto links = processLinks(member.pid);
        if (links && links->startTime == member.startTime)
            ::kill(member.pid, signal);
    }
}

// Whether the process is the server, runs in its session or descends from it.
bool belongsToServer(pid_t pid, pid_t server)
{
    for (int depth = 0; depth < 64 && pid > 1; ++depth) {
        if (pid == server)
            return true;
        const auto links = processLinks(pid);
        if (!links)
            return false;
        if (links->session == server)
            return true;
        pid = links->parent;
    }
    return false;
}

enum class PortHolder { server, another, unknown };

// Who holds the port's listening socket. A port picked for one server can be taken by another program before
// the server binds it (another test's server picks ports the same way): the server then fails to start, but
// the port still answers. Processes whose descriptors can't be read are left out.
PortHolder portHolder(quint16 port, pid_t server)
{
    const QList<quint64> inodes = listeningInodes(port);
    if (inodes.isEmpty())
        return PortHolder::unknown;
    QList<QByteArray> links;
    for (const quint64 inode : inodes)
        links.append("socket:[" + QByteArray::number(inode) + ']');
    bool heldByAnother = false;
    DIR* processes = ::opendir("/proc");
    if (!processes)
        return PortHolder::unknown;
    while (const dirent* entry = ::readdir(processes)) {
        bool isNumber = false;
        const pid_t pid = pid_t(QByteArray(entry->d_name).toInt(&isNumber));
        if (!isNumber)
            continue;
        const QByteArray fdFolder = "/proc/" + QByteArray::number(pid) + "/fd";
        DIR* descriptors = ::opendir(fdFolder.constData());
        if (!descriptors)
            continue;
        bool holds = false;
        while (const dirent* fd = ::readdir(descriptors)) {
            char target[64] = {};
            const QByteArray fdPath = fdFolder + '/' + fd->d_name;
            const ssize_t length = ::readlink(fdPath.constData(), target, sizeof target - 1);
            if (length > 0 && links.contains(QByteArray(target, length))) {
                holds = true;
                break;
            }
        }
        ::closedir(descriptors);
        if (holds && belongsToServer(pid, server)) {
            ::closedir(processes);
            return PortHolder::server;
        }
        heldByAnother = heldByAnother || holds;
    }
    ::closedir(processes);
    return heldByAnother ? PortHolder::another : PortHolder::unknown;
}

} // namespace

bool portAcceptsConnection(quint16 port)
{
    const Socket socket;
    auto address = loopback(port);
    return socket.fd() >= 0 &&
           ::connect(socket.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

QString TestServer::scriptsFolder()
{
    return QStringLiteral(PALLESK_TEST_SERVERS_DIR);
}

std::unique_ptr<TestServer> TestServer::start(const QString& kind, const TestServerOptions& options)
{
    const auto script = kind.contains(QLatin1Char('/'))
                            ? kind
                            : scriptsFolder() + QLatin1Char('/') + kind + QStringLiteral(".sh");
    if (!QFileInfo::exists(script))
        throw TestServerError("no server script " + script.toStdString());
    auto declaredOptions = options;
    if (declaredOptions.ports <= 0)
        declaredOptions.ports = std::max(1, declared(script, "ports", 1));
    if (declaredOptions.portRange <= 0)
        declaredOptions.portRange = declared(script, "port-range", 0);
    QString failure;
    // A port picked here can be taken by another process before the server binds it: then the server
    // exits at once or the port answers for that other process, and another set of ports is tried.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::unique_ptr<TestServer> server(new TestServer);
        server->m_kind = QFileInfo(script).completeBaseName();
        server->m_script = script;
        bool endedEarly = false;
        if (server->launch(declaredOptions, &failure, &endedEarly))
            return server;
        if (!endedEarly)
            break;
    }
    throw TestServerError(failure.toStdString());
}

bool TestServer::launch(const TestServerOptions& options, QString* failure, bool* endedEarly)
{
    m_folder = makeServerFolder(m_kind);
    if (m_folder.isEmpty()) {
        *failure = QStringLiteral("could not make a folder for the %1 server").arg(m_kind);
        return false;
    }
    QStringList portTexts;
    for (int i = 0; i < options.ports; ++i) {
        quint16 port = 0;
        while (port == 0 || m_ports.contains(port))
            port = freePort();
        m_ports.append(port);
        portTexts.append(QString::number(port));
    }
    QStringList environment;
    for (char** entry = environ; *entry; ++entry)
        environment.append(QString::fromLocal8Bit(*entry));
    environment.append(QStringLiteral("PALLESK_SERVER_PORTS=") + portTexts.join(QLatin1Char(' ')));
    environment.append(QStringLiteral("PALLESK_SERVER_FOLDER=") + m_folder);
    if (options.portRange > 0) {
        m_rangeFirst = freeRange(options.portRange);
        m_rangeLast = quint16(m_rangeFirst + options.portRange - 1);
        environment.append(QStringLiteral("PALLESK_SERVER_RANGE=%1 %2").arg(m_rangeFirst).arg(m_rangeLast));
    }
    environment.append(options.environment);

    // Everything the child needs is made before fork: after it, only async-signal-safe calls.
    const auto script = QFile::encodeName(m_script);
    const auto folder = QFile::encodeName(m_folder);
    const auto logPath = QFile::encodeName(filePath(QStringLiteral("server.log")));
    const QByteArray shell("/bin/bash");
    std::vector<char*> argv{const_cast<char*>(shell.constData()), const_cast<char*>(script.constData()),
                            const_cast<char*>(folder.constData()), nullptr};
    QList<QByteArray> environmentBytes;
    for (const auto& entry : environment)
        environmentBytes.append(entry.toLocal8Bit());
    std::vector<char*> envp;
    for (auto& entry : environmentBytes)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const auto parent = ::getpid();

    m_pid = ::fork();
    if (m_pid == 0) {
        // Its own process group, so stop() reaches every process the server forks; and it dies with the
        // test process if that crashes.
        ::setsid();
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127);
        const int input = ::open("/dev/null", O_RDONLY);
        const int output = ::open(logPath.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(input, 0);
        ::dup2(output, 1);
        ::dup2(output, 2);
        ::chdir(folder.constData());
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    if (m_pid < 0) {
        *failure = QStringLiteral("could not start the %1 script").arg(m_kind);
        return false;
    }

    const QDeadlineTimer deadline(options.startSeconds * 1000);
    // A server on a Unix-domain socket of its folder ("# pallesk-socket: NAME") is waited for there; its
    // ports are handed over all the same and left unused.
    if (const auto socketName = declaredText(m_script, "socket"); !socketName.isEmpty()) {
        const auto socketPath = filePath(socketName);
        while (!unixSocketAcceptsConnection(socketPath)) {
            if (exited(m_pid)) {
                *failure = QStringLiteral("the %1 server ended before its socket answered:\n%2")
                               .arg(m_kind, QString::fromLocal8Bit(log()));
                stop();
                return false;
            }
            if (deadline.hasExpired()) {
                *failure = QStringLiteral("the %1 server's socket did not answer within %2 s:\n%3")
                               .arg(m_kind)
                               .arg(options.startSeconds)
                               .arg(QString::fromLocal8Bit(log()));
                stop();
                return false;
            }
            QThread::msleep(20);
        }
        return true;
    }
    for (const auto port : std::as_const(m_ports)) {
        while (!portAcceptsConnection(port)) {
            if (exited(m_pid)) {
                *endedEarly = true;
                *failure = QStringLiteral("the %1 server ended before port %2 answered:\n%3")
                               .arg(m_kind)
                               .arg(port)
                               .arg(QString::fromLocal8Bit(log()));
                stop();
                return false;
            }
            if (deadline.hasExpired()) {
                *failure = QStringLiteral("the %1 server's port %2 did not answer within %3 s:\n%4")
                               .arg(m_kind)
                               .arg(port)
                               .arg(options.startSeconds)
                               .arg(QString::fromLocal8Bit(log()));
                stop();
                return false;
            }
            QThread::msleep(20);
        }
        if (portHolder(port, m_pid) == PortHolder::another) {
            *endedEarly = true;
            *failure = QStringLiteral("another program took port %2 before the %1 server could:\n%3")
                           .arg(m_kind)
                           .arg(port)
                           .arg(QString::fromLocal8Bit(log()));
            stop();
            return false;
        }
    }
    return true;
}

TestServer::~TestServer()
{
    stop();
}

QByteArray TestServer::log() const
{
    QByteArray text = readFile(filePath(QStringLiteral("server.log")));
    const QDir dir(m_folder);
    for (const auto& name : dir.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
        if (name == QStringLiteral("server.log"))
            continue;
        text += "\n--- " + QFile::encodeName(name) + " ---\n" + readFile(dir.filePath(name));
    }
    return text;
}

bool TestServer::isRunning()
{
    if (m_pid > 0 && exited(m_pid))
        m_pid = -1;
    return m_pid > 0;
}

void TestServer::kill()
{
    if (m_pid > 0) {
        const auto family = familyOf(m_pid);
        ::kill(-m_pid, SIGKILL);
        signalFamily(family, SIGKILL);
        const QDeadlineTimer deadline(10000);
        while (!exited(m_pid) && !deadline.hasExpired())
            QThread::msleep(10);
        m_pid = -1;
    }
}

void TestServer::stop()
{
    if (m_pid > 0) {
        // Its process group is asked to end (a script may stop its daemon in its own order); whatever is left
        // of the group after the script ended goes, and so do the processes below it that left the group.
        const auto family = familyOf(m_pid);
        ::kill(-m_pid, SIGTERM);
        const QDeadlineTimer deadline(10000);
        while (!exited(m_pid) && !deadline.hasExpired())
            QThread::msleep(10);
        ::kill(-m_pid, SIGKILL);
        signalFamily(family, SIGKILL);
        ::waitpid(m_pid, nullptr, WNOHANG);
        m_pid = -1;
    }
    if (!m_folder.isEmpty() && qEnvironmentVariableIsEmpty("PALLESK_KEEP_SERVER_FOLDERS"))
        QDir(m_folder).removeRecursively();
    m_folder.clear();
}

TestServerEnvironment::TestServerEnvironment(QString kind, TestServerOptions options)
    : m_kind(std::move(kind)), m_options(std::move(options))
{}

void TestServerEnvironment::SetUp()
{
    if (m_options.startsWhenFirstUsed)
        return;
    try {
        m_server = TestServer::start(m_kind, m_options);
    } catch (const TestServerError& error) {
        FAIL() << error.what();
    }
}

void TestServerEnvironment::TearDown()
{
    // A failed case shows what the server said, and whether it was still running: a server that ended
    // midway turns every later request into a failed connection, which says nothing of the cause.
    if (m_server && ::testing::UnitTest::GetInstance()->failed_test_count() > 0) {
        const bool running = m_server->isRunning();
        std::cerr << "--- the " << m_kind.toStdString() << " server (" << (running ? "running" : "ended")
                  << "), the end of its log:\n"
                  << m_server->log().right(8192).toStdString() << "\n---" << std::endl;
    }
    m_server.reset();
}

TestServer& TestServerEnvironment::server() const
{
    if (!m_server && m_options.startsWhenFirstUsed && m_failure.empty()) {
        try {
            m_server = TestServer::start(m_kind, m_options);
        } catch (const TestServerError& error) {
            m_failure = error.what();
        }
    }
    if (!m_failure.empty())
        throw TestServerError(m_failure);
    if (!m_server)
        throw TestServerError("the " + m_kind.toStdString() + " server is not running");
    return *m_server;
}

TestServerEnvironment* addTestServerEnvironment(const QString& kind, const TestServerOptions& options)
{
    auto* environment = new TestServerEnvironment(kind, options);
    ::testing::AddGlobalTestEnvironment(environment);
    return environment;
}

QByteArray logOnceItHolds(const TestServer& server, const QString& name, const QByteArray& text)
{
    QByteArray log;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        QFile file(server.filePath(name));
        log = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        if (log.contains(text))
            break;
        QThread::msleep(10);
    }
    return log;
}

} // namespace Pallesk::Testing
