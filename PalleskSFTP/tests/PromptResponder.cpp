/*
 * Plays the answering side of a prompt socket on a thread of its own, for one connection. The
 * prompt belongs to that thread until it is joined, which both receivedPrompt() and the destructor
 * do.
 */
#include "PromptResponder.h"

#include <QFile>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace Pallesk::Testing {

PromptResponder::PromptResponder(const QString& socketPath, QByteArray reply)
{
    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(),
                std::min(size_t(path.size()), sizeof address.sun_path - 1));
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 4) != 0) {
        ::close(m_listener);
        // Marks the failure for isListening(); no thread is started, so the prompt stays empty.
        m_listener = -1;
        return;
    }
    m_thread = std::thread([this, reply = std::move(reply)] {
        const int connection = ::accept(m_listener, nullptr, nullptr);
        if (connection < 0)
            return;
        char buffer[1024];
        // Ends when the peer closes its sending side, so the reply is not sent before that.
        for (;;) {
            const auto count = ::recv(connection, buffer, sizeof buffer, 0);
            if (count <= 0)
                break;
            m_prompt.append(buffer, count);
        }
        ::send(connection, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
        ::close(connection);
    });
}

PromptResponder::~PromptResponder()
{
    // Wakes a thread still waiting in accept(); without it the join would hang when nobody
    // connected.
    if (m_listener >= 0)
        ::shutdown(m_listener, SHUT_RDWR);
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

QByteArray PromptResponder::receivedPrompt()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_prompt;
}

} // namespace Pallesk::Testing
