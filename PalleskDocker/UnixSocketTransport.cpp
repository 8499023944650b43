/*
 * Carries one HTTP exchange over a Unix-domain socket and parses the reply once it has arrived
 * whole. send() connects, writes the request, reads until the engine closes the stream and only
 * then parses. The request asks for the connection to be closed, so the end of the stream ends the
 * reply and no Content-Length is consulted. Failures up to the written request throw notRunning;
 * from the first wait for the reply on they throw noAnswer.
 */
#include "UnixSocketTransport.h"

#include "DockerError.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Pallesk {

namespace {

constexpr QByteArrayView headerEnd("\r\n\r\n");
constexpr QByteArrayView lineEnd("\r\n");

// Closes the descriptor on every way out of an exchange.
class Descriptor {
public:
    // Takes ownership of the descriptor. Copying is deleted because two owners would close the
    // same number twice, and the second close could hit a descriptor opened in between.
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    [[nodiscard]] int fd() const { return m_fd; }

private:
    int m_fd;
};

int openSocket(const QString& socketPath)
{
    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path field holds the path and its terminating zero byte.
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        throw DockerError::notRunning();
    // The address was zero-initialised and the length check leaves at least one byte over, so the
    // path is already terminated.
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // SOCK_CLOEXEC keeps the descriptor out of programs the process starts during the exchange.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw DockerError::notRunning();
    // No Descriptor owns the socket yet, so a failed connect has to close it here.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        throw DockerError::notRunning();
    }
    return fd;
}

void writeAll(int fd, const QByteArray& bytes)
{
    qsizetype offset = 0;
    while (offset < bytes.size()) {
        // send() may take only part of the bytes, hence the loop and offset. MSG_NOSIGNAL turns a
        // closed peer into an error return instead of a SIGPIPE, which would end the process by
        // default.
        const ssize_t written =
            ::send(fd, bytes.constData() + offset, size_t(bytes.size() - offset), MSG_NOSIGNAL);
        if (written <= 0)
            throw DockerError::notRunning();
        offset += written;
    }
}

QByteArray readToEnd(int fd, std::chrono::seconds silence)
{
    QByteArray reply;
    QByteArray buffer(65536, Qt::Uninitialized);
    // The limit applies to each wait, not to the whole reply: with 60 seconds, poll gets 60000 ms
    // again after every piece received, so a slow but steady reply may take longer in total.
    const int timeout = int(std::chrono::milliseconds(silence).count());
    for (;;) {
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, timeout);
        if (ready < 0 && errno == EINTR)
            continue;
        // Zero means the silence ran out, a negative value that poll itself failed.
        if (ready <= 0)
            throw DockerError::noAnswer();
        const ssize_t count = ::recv(fd, buffer.data(), size_t(buffer.size()), 0);
        // The peer closed its side, which completes the reply. An empty reply is returned too, and
        // parseResponse refuses it.
        if (count == 0)
            return reply;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throw DockerError::noAnswer();
        }
        // Tested before appending, so the collected reply never exceeds the limit; one of exactly
        // that size is accepted.
        if (reply.size() + count > UnixSocketTransport::maximumReplySize)
            throw DockerError::noAnswer();
        reply.append(buffer.constData(), count);
    }
}

// A decimal status code: an optional sign, then digits only.
std::optional<int> statusCode(const QString& text)
{
    // Nine digits at most keep the value within an int: 999,999,999 is below 2,147,483,647.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]{1,9}$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return text.toInt();
}

} // namespace

// The target is inserted as given, so callers must have percent-escaped it already.
QByteArray UnixSocketTransport::requestBytes(const QString& method, const QString& path)
{
    return (method + u' ' + path +
            QStringLiteral(" HTTP/1.1\r\nHost: docker\r\nConnection: close\r\n"
                           "Content-Length: 0\r\n\r\n"))
        .toUtf8();
}

DockerResponse UnixSocketTransport::send(const QString& method, const QString& path,
                                         std::chrono::seconds silence) const
{
    // The descriptor gets its owner before anything is written, so a throw from writing, reading
    // or parsing still closes it.
    const Descriptor socket(openSocket(m_socketPath));
    writeAll(socket.fd(), requestBytes(method, path));
    return parseResponse(readToEnd(socket.fd(), silence));
}

DockerResponse UnixSocketTransport::parseResponse(QByteArrayView reply)
{
    const qsizetype end = reply.indexOf(headerEnd);
    if (end < 0)
        throw DockerError::noAnswer();
    const QString head = QString::fromUtf8(reply.first(end));
    const QStringList lines = head.split(QStringLiteral("\r\n"));
    // "HTTP/1.1 200 OK" splits into three pieces with the code at index 1. The reason phrase may
    // be missing, so two pieces are enough.
    const QStringList status = lines.first().split(u' ', Qt::SkipEmptyParts);
    if (status.size() < 2)
        throw DockerError::noAnswer();
    const auto code = statusCode(status.at(1));
    if (!code)
        throw DockerError::noAnswer();
    DockerResponse response;
    response.statusCode = *code;
    // Index 0 is the status line. Each header is cut at its first colon, so later colons stay in
    // the value; a line without a colon is skipped.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(u':');
        if (colon < 0)
            continue;
        response.headers.insert(lines.at(i).left(colon).toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    const QByteArrayView body = reply.sliced(end + headerEnd.size());
    if (response.headers.value(QStringLiteral("transfer-encoding")).toLower() == QStringLiteral("chunked"))
        response.body = decodeChunked(body);
    else
        response.body = body.toByteArray();
    return response;
}

QByteArray UnixSocketTransport::decodeChunked(QByteArrayView body)
{
    // Fifteen hexadecimal digits are 60 bits, so the conversion below cannot overflow a qint64.
    static const QRegularExpression hex(QStringLiteral("^[+]?[0-9A-Fa-f]{1,15}$"));
    QByteArray output;
    qsizetype position = 0;
    while (position < body.size()) {
        const qsizetype lineStop = body.indexOf(lineEnd, position);
        if (lineStop < 0)
            throw DockerError::noAnswer();
        const QString sizeLine = QString::fromUtf8(body.sliced(position, lineStop - position));
        // Whatever follows a semicolon is a chunk extension and is ignored.
        const QStringList pieces = sizeLine.split(u';', Qt::SkipEmptyParts);
        if (pieces.isEmpty() || !hex.match(pieces.first()).hasMatch())
            throw DockerError::noAnswer();
        const qint64 size = pieces.first().toLongLong(nullptr, 16);
        if (size == 0)
            return output;
        const qsizetype dataStart = lineStop + lineEnd.size();
        // Subtracting from the body's size avoids the overflow that adding a huge chunk size to
        // dataStart could cause.
        if (size > body.size() - dataStart)
            throw DockerError::noAnswer();
        output.append(body.sliced(dataStart, qsizetype(size)));
        // The 2 skips the line break after the data. For "5\r\nhello\r\n0\r\n\r\n" the data starts
        // at 3 and the next size line at 3 + 5 + 2 = 10, where the zero ends decoding. The minimum
        // keeps the position inside a body cut off before that line break.
        position = std::min(body.size(), dataStart + qsizetype(size) + 2);
    }
    return output;
}

} // namespace Pallesk
