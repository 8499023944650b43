/*
 * Answers password prompts that arrive over a Unix-domain socket. An accept thread polls the
 * listener and a wake pipe, and hands each connection from the same user to a detached thread that
 * reads the text, counts it, calls the answer function and writes "+answer" or "-". These threads
 * share State through a shared_ptr, so one that is still waiting for an answer may outlive the
 * server object. stop() writes to the wake pipe, joins the accept thread, and then closes the
 * listener and removes the folder. SSHPrompting::environment() builds the variables that lead an
 * ssh child to this socket.
 */
#include "SSHAskpassServer.h"

#include "Error.h"
#include "Jobs.h"
#include "SSHAskpassClient.h"
#include "UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Pallesk {

namespace {

class AskpassSetupError : public Error {
public:
    AskpassSetupError(QString path, QString reason) : m_path(std::move(path)), m_reason(std::move(reason)) {}
    [[nodiscard]] QString description() const override
    {
        return QStringLiteral("Pallesk couldn’t prepare “%1” for password prompts.").arg(m_path);
    }
    [[nodiscard]] std::optional<QString> recoverySuggestion() const override { return m_reason; }

private:
    QString m_path;
    QString m_reason;
};

// The timeout applies to each recv, not to the read as a whole. End of stream, timeout and error
// all return the bytes received so far, so the caller cannot tell them apart.
QByteArray readToEnd(int fd, int timeoutSeconds)
{
    if (timeoutSeconds > 0) {
        timeval timeout{timeoutSeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const auto count = ::recv(fd, buffer, sizeof buffer, 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return bytes;
        bytes.append(buffer, count);
    }
}

void writeAll(int fd, const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const auto count = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        sent += count;
    }
}

bool isSameUser(int fd)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // The kernel recorded these credentials when the peer connected, so they do not depend on
    // anything the peer sends. A failed lookup counts as another user.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           credentials.uid == ::getuid();
}

} // namespace

// The mutex guards promptCounts, which the prompt threads change concurrently. The answer function
// and the descriptors are set before the accept thread starts, so the threads read them without
// the lock.
struct SSHAskpassServer::State {
    SSHAnswerFunction answer;
    std::mutex mutex;
    QHash<QString, int> promptCounts;
    UniqueFd listener;
    UniqueFd wakeRead;
    UniqueFd wakeWrite;
    std::thread acceptThread;
    bool stopped = false;

    int countPrompt(const QString& text)
    {
        std::lock_guard lock(mutex);
        // A missing text starts at 0, so its first prompt returns 1 and its second 2, the count
        // from which isRepeated is set. Texts must match exactly to count as the same.
        return ++promptCounts[text];
    }
};

int SSHAskpassServer::makeListeningSocket(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || path.size() > maximumSocketPathBytes)
        return -1;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket)
        return -1;
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket.get(), 4) != 0)
        return -1;
    // Ownership passes to the caller; the constructor puts the descriptor into a new UniqueFd.
    return socket.release();
}

SSHAskpassServer::SSHAskpassServer(SSHAnswerFunction answer) : m_state(std::make_shared<State>())
{
    m_state->answer = std::move(answer);
    const QString unique = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper();
    m_folderPath = QStringLiteral("/tmp/pallesk-%1-%2").arg(::getuid()).arg(unique);
    // mkdir fails if the name already exists, so a folder made by someone else is never adopted.
    // Mode 0700 keeps other users from reaching the socket inside.
    if (::mkdir(QFile::encodeName(m_folderPath).constData(), 0700) != 0)
        throw AskpassSetupError(m_folderPath, QString::fromLocal8Bit(std::strerror(errno)));
    m_socketPath = m_folderPath + QStringLiteral("/askpass");
    m_state->listener = UniqueFd(makeListeningSocket(QFile::encodeName(m_socketPath)));
    int wake[2];
    // If the listener failed, pipe2 is skipped and wake stays unset, which is fine because this
    // branch throws. The destructor does not run for a constructor that throws, so the folder has
    // to be removed here.
    if (!m_state->listener || ::pipe2(wake, O_CLOEXEC) != 0) {
        QDir(m_folderPath).removeRecursively();
        throw AskpassSetupError(m_socketPath, QStringLiteral("The prompt socket couldn’t be created."));
    }
    m_state->wakeRead = UniqueFd(wake[0]);
    m_state->wakeWrite = UniqueFd(wake[1]);
    // Captures a copy of the shared state and not this, so the thread does not depend on the
    // server object's members.
    m_state->acceptThread = std::thread([state = m_state] {
        for (;;) {
            pollfd fds[2] = {{state->listener.get(), POLLIN, 0}, {state->wakeRead.get(), POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // Looked at before the listener, so waiting connections cannot delay stop().
            if (fds[1].revents)
                return;
            if (!(fds[0].revents & POLLIN))
                continue;
            const int accepted = ::accept4(state->listener.get(), nullptr, nullptr, SOCK_CLOEXEC);
            if (accepted < 0)
                continue;
            // Shared so the loop can drop its copy while the prompt thread keeps the socket open
            // until the reply is written. The close that follows gives the client the end of
            // stream it reads up to.
            auto connection = std::make_shared<UniqueFd>(accepted);
            if (!isSameUser(connection->get()))
                continue;
            // Each prompt is read and answered on a thread of its own, so a slow answer never holds up
            // the next prompt or stop().
            std::thread([state, connection] {
                const QString text = QString::fromUtf8(readToEnd(connection->get(), 10));
                const int count = state->countPrompt(text);
                std::optional<QString> answer;
                // An exception leaving a thread's function would end the whole program, so a
                // throwing answer function is treated as no answer.
                try {
                    answer = state->answer ? state->answer(SSHPrompt{text, count >= 2}) : std::nullopt;
                } catch (...) {
                    answer.reset();
                }
                writeAll(connection->get(), answer ? QByteArray("+") + answer->toUtf8() : QByteArray("-"));
            }).detach();
        }
    });
}

SSHAskpassServer::~SSHAskpassServer()
{
    stop();
}

void SSHAskpassServer::stop()
{
    if (m_state->stopped)
        return;
    // Set without a lock, so calls to stop(), the destructor's included, must not overlap.
    m_state->stopped = true;
    const char byte = 0;
    (void)!::write(m_state->wakeWrite.get(), &byte, 1);
    // The join comes before the listener is closed; otherwise the thread could still be polling a
    // descriptor number that has been closed or reused.
    if (m_state->acceptThread.joinable())
        m_state->acceptThread.join();
    m_state->listener.reset();
    QDir(m_folderPath).removeRecursively();
}

std::optional<QHash<QString, QString>> SSHPrompting::environment(const SSHPrompting* prompting,
                                                                 const SSHAskpassServer* server)
{
    if (!prompting || !server)
        return std::nullopt;
    // Starts from the full process environment because the dictionary replaces the child's
    // environment rather than adding to it.
    auto environment = SSHAskpassClient::processEnvironment();
    environment.insert(QStringLiteral("SSH_ASKPASS"), prompting->askpassExecutablePath);
    environment.insert(QStringLiteral("SSH_ASKPASS_REQUIRE"), QStringLiteral("force"));
    // An ssh that does not know SSH_ASKPASS_REQUIRE runs an askpass program only when DISPLAY is
    // set; a value already there is kept.
    if (!environment.contains(QStringLiteral("DISPLAY")))
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
    environment.insert(QString::fromLatin1(SSHAskpassClient::socketVariable), server->socketPath());
    return environment;
}

QString SSHPrompting::ownExecutablePath()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

} // namespace Pallesk
