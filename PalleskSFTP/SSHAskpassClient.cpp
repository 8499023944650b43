/*
 * Relays one prompt over a Unix-domain socket and prints what comes back. run() finds the socket
 * path in the given environment, exchange() connects, sends the prompt, closes the writing side
 * and reads to the end of the stream, and run() then judges the reply by its first byte. One
 * Deadline, made before connecting, is shared by sending and receiving, so the limit covers the
 * whole exchange and not each step. The socket is non-blocking, so waiting for it to accept or
 * deliver bytes goes through poll and that deadline.
 */
#include "SSHAskpassClient.h"

#include "UniqueFd.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

extern char** environ;

namespace Pallesk::SSHAskpassClient {

namespace {

// The moment a relay must have ended by, on the clock that keeps counting while the computer sleeps.
class Deadline {
public:
    explicit Deadline(std::chrono::milliseconds limit) : m_end(now() + limit) {}

    // Waits until the descriptor is ready for the events; false when the deadline passed or polling failed.
    [[nodiscard]] bool waitFor(int fd, short events) const
    {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_end - now()).count();
            if (left <= 0)
                return false;
            pollfd entry{fd, events, 0};
            // Slices of at most 60 seconds keep the value inside int and make the loop look at the
            // boot-time clock again, since poll's own timer does not count time asleep. With 150
            // seconds left the waits are up to 60, 60 and 30 seconds; a slice that ends without an
            // event just loops.
            const int ready = ::poll(&entry, 1, int(std::min<long long>(left, 60'000)));
            // Errors and hang-ups count as ready too; the caller's next send or recv finds out
            // which it was.
            if (ready > 0)
                return true;
            if (ready < 0 && errno != EINTR)
                return false;
        }
    }

private:
    static std::chrono::nanoseconds now()
    {
        timespec time{};
        ::clock_gettime(CLOCK_BOOTTIME, &time);
        return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
    }

    std::chrono::nanoseconds m_end;
};

bool sendAll(int fd, const QByteArray& bytes, const Deadline& deadline)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a closed peer an ordinary error here instead of a SIGPIPE that would
        // end the process.
        const auto written = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN && deadline.waitFor(fd, POLLOUT))
                continue;
            return false;
        }
        sent += written;
    }
    return true;
}

// The whole reply; nothing when the peer stays silent past the deadline or sends more than the cap.
std::optional<QByteArray> receiveAll(int fd, const Deadline& deadline, qsizetype maximumReply)
{
    QByteArray reply;
    char buffer[4096];
    for (;;) {
        const auto received = ::recv(fd, buffer, sizeof buffer, 0);
        if (received < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN && deadline.waitFor(fd, POLLIN))
                continue;
            return std::nullopt;
        }
        if (received == 0)
            return reply;
        // Checked before appending, so the buffer never grows past the cap; a reply of exactly
        // maximumReply bytes still passes.
        if (reply.size() + received > maximumReply)
            return std::nullopt;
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
std::optional<QByteArray> exchange(const QByteArray& socketPath, const QByteArray& prompt,
                                   const Limits& limits)
{
    const Deadline deadline(limits.timeout);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Using >= keeps one byte for the terminating zero, which the zero-initialised address already
    // holds.
    if (socketPath.isEmpty() || size_t(socketPath.size()) >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));

    const UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.get() < 0)
        return std::nullopt;
    int connected;
    do
        connected = ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    while (connected < 0 && errno == EINTR);
    // A full listening queue makes a non-blocking connect answer EAGAIN: the application is busy, no answer.
    if (connected < 0)
        return std::nullopt;
    // The server reads the prompt until the end of the stream, so without this half-close it would
    // sit out its receive timeout before answering. The reading side stays open for the reply.
    if (!sendAll(socket.get(), prompt, deadline) || ::shutdown(socket.get(), SHUT_WR) < 0)
        return std::nullopt;
    return receiveAll(socket.get(), deadline, limits.maximumReply);
}

} // namespace

std::optional<int> run(const QStringList& arguments, const QHash<QString, QString>& environment,
                       const Limits& limits)
{
    const auto socketPath = environment.constFind(QString::fromLatin1(socketVariable));
    if (socketPath == environment.constEnd())
        return std::nullopt;
    const QString prompt = arguments.size() > 1 ? arguments.at(1) : QString();
    const auto reply = exchange(socketPath->toLocal8Bit(), prompt.toUtf8(), limits);
    // An empty reply fails this test as well. "+abc" prints "abc" and a line feed, while a lone
    // "+" is a valid empty answer that prints just the line feed.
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
        // Splits at the first equals sign, so "A=b=c" gives A the value "b=c"; entries with no
        // sign or no name are skipped.
        if (equals > 0)
            environment.insert(text.left(equals), text.mid(equals + 1));
    }
    return environment;
}

} // namespace Pallesk::SSHAskpassClient
