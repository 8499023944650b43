/*
 * Lets the first process of a user hold a file lock and serve a local socket, while a later one
 * passes its URLs over that socket and reads the answer. acquire comes first: it sets the folder
 * and lock state that listen tests, and a false result leads to handOver. The serving end runs on
 * Qt's event loop, the sending end on plain poll calls against one deadline.
 */
#include "SingleInstance.h"

#include "UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Pallesk {

namespace {

// Tested only while the newline is still missing: an unfinished message above 1,048,576 bytes ends
// the connection.
constexpr qsizetype maximumMessageSize = 1 << 20;
constexpr int connectionTimeoutMilliseconds = 5000;
const QByteArray acceptedReply = QByteArrayLiteral("OK\n");

// Asks the kernel who is at the other end, so nothing the peer sends matters; a failed query
// counts as another user.
bool peerIsThisUser(int fd)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

using Clock = std::chrono::steady_clock;

// Rounds down and stops at 0, since poll takes a negative timeout as no limit. With 1.7 ms left it
// gives 1.
int remainingMilliseconds(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// True also for a hang-up or error, which poll reports unasked; the caller's next send or recv
// then finds it. After an interrupting signal it waits only for what is left until the deadline.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, remainingMilliseconds(deadline));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// Connects to the running instance's socket, retrying while it is still starting up.
int connectBefore(const QByteArray& path, Clock::time_point deadline)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for a closing zero byte, which the zeroed address supplies: of
    // Linux's 108 bytes, 107 can be used.
    if (size_t(path.size()) >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    for (;;) {
        // Each attempt takes a new descriptor, as a socket's state after a failed connect is
        // unspecified.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return fd;
        ::close(fd);
        // Tested after the attempt, so even a timeout of 0 tries once.
        if (Clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace

QString SingleInstance::defaultFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(QStringLiteral("pallesk"));
    return QStringLiteral("/tmp/pallesk-%1").arg(::getuid());
}

SingleInstance::SingleInstance(QString folder, QObject* parent) : QObject(parent), m_folder(std::move(folder))
{}

SingleInstance::~SingleInstance()
{
    // The socket file goes while the lock is still held. With the lock free, another process could
    // have put its own socket at this path, and this would remove it.
    if (m_server) {
        m_server->close();
        QFile::remove(socketPath());
    }
    if (m_lockDescriptor >= 0)
        ::close(m_lockDescriptor);
}

QString SingleInstance::socketPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("instance.socket"));
}

bool SingleInstance::prepareFolder()
{
    const QByteArray path = QFile::encodeName(m_folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        m_error = QStringLiteral("Can’t create the folder %1: %2")
                      .arg(m_folder, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat status {};
    // lstat looks at the entry itself, so a symbolic link is refused even when it leads to a
    // private folder. Of the mode, 0700 passes; 0750 leaves 050 under the mask and is refused.
    if (::lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid() ||
        (status.st_mode & 077) != 0) {
        m_error = QStringLiteral("The folder %1 isn’t a private folder of this user.").arg(m_folder);
        return false;
    }
    return true;
}

bool SingleInstance::acquire()
{
    m_folderUsable = prepareFolder();
    // An unusable folder still gives true, so the program runs on its own; m_folderUsable stays
    // false and listen then refuses.
    if (!m_folderUsable)
        return true;
    const QByteArray lockPath = QFile::encodeName(QDir(m_folder).filePath(QStringLiteral("instance.lock")));
    // O_CLOEXEC keeps started programs from inheriting the descriptor, which would hold the lock
    // after this process ends.
    m_lockDescriptor = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lockDescriptor < 0) {
        m_error = QStringLiteral("Can’t open the lock in %1.").arg(m_folder);
        m_folderUsable = false;
        return true;
    }
    // The lock lasts as long as the descriptor is open, so it is kept in m_lockDescriptor. The
    // system drops it when the process ends, even by a crash, and a lock file left on disk doesn't
    // block the next launch.
    if (::flock(m_lockDescriptor, LOCK_EX | LOCK_NB) == 0)
        return true;
    ::close(m_lockDescriptor);
    m_lockDescriptor = -1;
    return false;
}

bool SingleInstance::listen()
{
    if (!m_folderUsable || m_lockDescriptor < 0)
        return false;
    // Holding the lock, any socket file left behind belongs to a process that has ended.
    QFile::remove(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    if (!m_server->listen(socketPath())) {
        m_error = m_server->errorString();
        m_server->deleteLater();
        // Null again, so the destructor leaves the socket path alone; the lock stays held.
        m_server = nullptr;
        return false;
    }
    return true;
}

void SingleInstance::acceptConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(int(socket->socketDescriptor()))) {
            socket->abort();
            continue;
        }
        // A message may arrive in pieces, which gather here across calls of the lambda.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const auto end = buffer->indexOf('\n');
            if (end < 0) {
                if (buffer->size() > maximumMessageSize)
                    socket->abort();
                return;
            }
            const auto urls = decodeMessage(buffer->left(end));
            buffer->clear();
            if (!urls) {
                socket->abort();
                return;
            }
            socket->write(acceptedReply);
            // Lets the pending answer go out before closing, where abort would drop it.
            socket->disconnectFromServer();
            Q_EMIT urlsReceived(*urls);
        });
        // A peer that never finishes its message is dropped.
        QTimer::singleShot(connectionTimeoutMilliseconds, socket, [socket] { socket->abort(); });
    }
}

bool SingleInstance::handOver(const QStringList& urls, int timeoutMilliseconds)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    const UniqueFd socket(connectBefore(QFile::encodeName(socketPath()), deadline));
    if (socket.get() < 0) {
        m_error = QStringLiteral("The running Pallesk doesn’t answer.");
        return false;
    }
    if (!peerIsThisUser(socket.get())) {
        m_error = QStringLiteral("The Pallesk socket belongs to another user.");
        return false;
    }
    // One line of compact JSON; the running instance answers "OK" and closes.
    const QByteArray message = encodeMessage(urls) + '\n';
    qsizetype sent = 0;
    while (sent < message.size()) {
        if (!waitFor(socket.get(), POLLOUT, deadline))
            return false;
        // MSG_NOSIGNAL makes a closed peer an error result instead of a SIGPIPE that would end
        // this process. After a short count the loop sends the rest.
        const auto count =
            ::send(socket.get(), message.constData() + sent, size_t(message.size() - sent), MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        sent += count;
    }
    QByteArray reply;
    char buffer[64];
    // Reads until the peer closes, as the answer may come in parts. Running out of time also ends
    // the loop, and the comparison below decides.
    while (waitFor(socket.get(), POLLIN, deadline)) {
        const auto count = ::recv(socket.get(), buffer, sizeof buffer, 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        reply.append(buffer, count);
    }
    if (reply != acceptedReply) {
        m_error = QStringLiteral("The running Pallesk didn’t take the request.");
        return false;
    }
    return true;
}

QByteArray SingleInstance::encodeMessage(const QStringList& urls)
{
    // JSON escapes a line break inside a string, so the newline handOver appends is the only one.
    // The list a, b becomes {"urls":["a","b"]}.
    return QJsonDocument(QJsonObject{{QStringLiteral("urls"), QJsonArray::fromStringList(urls)}})
        .toJson(QJsonDocument::Compact);
}

std::optional<QStringList> SingleInstance::decodeMessage(const QByteArray& message)
{
    const auto document = QJsonDocument::fromJson(message);
    if (!document.isObject())
        return std::nullopt;
    const auto urls = document.object().value(QStringLiteral("urls"));
    if (!urls.isArray())
        return std::nullopt;
    // An empty array gives an empty list, a valid request. One entry that isn't a string rejects
    // the whole message.
    QStringList list;
    for (const auto& url : urls.toArray()) {
        if (!url.isString())
            return std::nullopt;
        list.append(url.toString());
    }
    return list;
}

} // namespace Pallesk
