/*
 * Lets a caller read the FTP reply that libcurl left unread when a transfer broke off. The
 * callbacks set by install hand socket events to the object: opened sorts new sockets by port, and
 * keepsOnClose decides whether a closing one is held. The expected order is install, beginRequest,
 * the transfer, then endRequest, which reads the last held socket and closes all held ones. The
 * callbacks carry a plain pointer to the object, so it must outlive the handle's use of it.
 */
#include "FTPControlSockets.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <curl/curl.h>

#include <algorithm>

#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Pallesk {

namespace {

curl_socket_t openSocket(void* data, curlsocktype, curl_sockaddr* address)
{
    // SOCK_CLOEXEC keeps a program started with exec from inheriting the connection.
    const int socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (socket < 0)
        return CURL_SOCKET_BAD;
    int port = 0;
    if (address->family == AF_INET)
        port = ntohs(reinterpret_cast<const sockaddr_in*>(&address->addr)->sin_port);
    else if (address->family == AF_INET6)
        port = ntohs(reinterpret_cast<const sockaddr_in6*>(&address->addr)->sin6_port);
    static_cast<FTPControlSockets*>(data)->opened(socket, port);
    return socket;
}

int closeSocket(void* data, curl_socket_t socket)
{
    if (!static_cast<FTPControlSockets*>(data)->keepsOnClose(socket))
        ::close(socket);
    // Zero reports success to libcurl even for a kept socket, which is from then on this object's
    // to close.
    return 0;
}

bool isReplyLine(const QByteArray& line)
{
    // The size test comes first because it guards the three digits and line[3]. "226 Done" and
    // "226-Done" pass, "22" and " Done" don't.
    return line.size() >= 4 &&
           std::all_of(line.begin(), line.begin() + 3, [](char c) { return c >= '0' && c <= '9'; }) &&
           (line[3] == ' ' || line[3] == '-');
}

// The complete lines that arrive until the socket ends or the time is up; a line ending with a final reply
// ("ddd text") ends the wait.
QStringList readReplyLines(int socket, QElapsedTimer& timer, int waitMilliseconds)
{
    QByteArray received;
    QStringList lines;
    constexpr qsizetype limit = 16 * 1024;
    for (;;) {
        // The time limit covers the whole wait, not one poll: with 500 ms given and 180 gone, poll
        // gets 320.
        const auto left = waitMilliseconds - timer.elapsed();
        if (left <= 0 || received.size() > limit)
            break;
        pollfd watched{socket, POLLIN, 0};
        if (::poll(&watched, 1, int(left)) <= 0)
            break;
        char buffer[4096];
        const auto count = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count <= 0)
            break;
        received.append(buffer, count);
        bool final = false;
        qsizetype end = 0;
        // A line without its newline yet stays in received for the next round, and is dropped if
        // the wait ends first.
        while ((end = received.indexOf('\n')) >= 0) {
            auto line = received.left(end);
            received.remove(0, end + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            if (!isReplyLine(line))
                continue;
            lines.append(QString::fromUtf8(line));
            // "451-Disk" is listed but keeps the wait going; "451 Full" can end it.
            final = line[3] == ' ';
        }
        if (final)
            break;
    }
    return lines;
}

} // namespace

FTPControlSockets::~FTPControlSockets()
{
    for (const int socket : m_kept)
        ::close(socket);
}

void FTPControlSockets::install(void* curlHandle)
{
    auto* handle = static_cast<CURL*>(curlHandle);
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, openSocket);
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(handle, CURLOPT_CLOSESOCKETFUNCTION, closeSocket);
    curl_easy_setopt(handle, CURLOPT_CLOSESOCKETDATA, this);
}

void FTPControlSockets::opened(int socket, int port)
{
    if (port == m_controlPort)
        m_controlSockets.push_back(socket);
    else
        m_dataSocket = socket;
}

std::optional<qint64> FTPControlSockets::unacknowledgedOnData() const
{
    int queued = 0;
    if (m_dataSocket < 0 || ::ioctl(m_dataSocket, SIOCOUTQ, &queued) != 0)
        return std::nullopt;
    return qint64(queued);
}

bool FTPControlSockets::keepsOnClose(int socket)
{
    // The system can reuse a closed descriptor's number, so a stale one could make
    // unacknowledgedOnData ask about an unrelated socket.
    if (socket == m_dataSocket)
        m_dataSocket = -1;
    const auto found = std::find(m_controlSockets.begin(), m_controlSockets.end(), socket);
    if (found == m_controlSockets.end())
        return false;
    m_controlSockets.erase(found);
    // Between requests there is no reply to rescue, so the socket is closed at once.
    if (!m_inRequest)
        return false;
    m_kept.push_back(socket);
    return true;
}

QStringList FTPControlSockets::endRequest(bool readReplies, int waitMilliseconds)
{
    m_inRequest = false;
    QStringList lines;
    // The last one closed is the request's own; earlier ones are connections libcurl found dead at its start.
    if (readReplies && !m_kept.empty()) {
        QElapsedTimer timer;
        timer.start();
        lines = readReplyLines(m_kept.back(), timer, waitMilliseconds);
    }
    for (const int socket : m_kept)
        ::close(socket);
    m_kept.clear();
    return lines;
}

} // namespace Pallesk
