#include "SSHAskpassClient.h"

#include "UniqueFd.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

extern char** environ;

namespace Pallesk::SSHAskpassClient {

namespace {

bool sendAll(int fd, const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const auto written = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        sent += written;
    }
    return true;
}

std::optional<QByteArray> receiveAll(int fd)
{
    QByteArray reply;
    char buffer[4096];
    for (;;) {
        const auto received = ::recv(fd, buffer, sizeof buffer, 0);
        if (received < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (received == 0)
            return reply;
        reply.append(buffer, received);
    }
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const auto count = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        written += count;
    }
    return true;
}

// The application's reply to the prompt, or nothing when the exchange failed.
std::optional<QByteArray> exchange(const QByteArray& socketPath, const QByteArray& prompt)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.isEmpty() || size_t(socketPath.size()) >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));

    const UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0)
        return std::nullopt;
    int connected;
    do
        connected = ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    while (connected < 0 && errno == EINTR);
    if (connected < 0)
        return std::nullopt;
    if (!sendAll(socket.get(), prompt) || ::shutdown(socket.get(), SHUT_WR) < 0)
        return std::nullopt;
    return receiveAll(socket.get());
}

} // namespace

std::optional<int> run(const QStringList& arguments, const QHash<QString, QString>& environment)
{
    const auto socketPath = environment.constFind(QString::fromLatin1(socketVariable));
    if (socketPath == environment.constEnd())
        return std::nullopt;
    const QString prompt = arguments.size() > 1 ? arguments.at(1) : QString();
    const auto reply = exchange(socketPath->toLocal8Bit(), prompt.toUtf8());
    if (!reply || !reply->startsWith('+'))
        return 1;
    QByteArray answer = reply->mid(1);
    answer.append('\n');
    return writeAll(STDOUT_FILENO, answer) ? 0 : 1;
}

QHash<QString, QString> processEnvironment()
{
    QHash<QString, QString> environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        const QString text = QString::fromLocal8Bit(*entry);
        const auto equals = text.indexOf(u'=');
        if (equals > 0)
            environment.insert(text.left(equals), text.mid(equals + 1));
    }
    return environment;
}

} // namespace Pallesk::SSHAskpassClient
