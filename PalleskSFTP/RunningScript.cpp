/*
 * Runs one child process and collects its two output streams on the calling thread while a second
 * thread writes its input. Both threads, and the delay thread of stop(), hold the same State
 * through a shared pointer, so it outlives the RunningScript if need be. The mutex guards the
 * flags and the launch, and a pipe wakes the writer out of poll(). One object serves one run, as
 * the flags are never reset.
 */
#include "RunningScript.h"

#include "Error.h"
#include "SSHChildProcess.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace Pallesk {

struct RunningScript::State {
    QString executable;
    QStringList arguments;
    std::optional<QHash<QString, QString>> environment;

    std::mutex mutex;
    std::condition_variable changed;
    std::shared_ptr<SSHChildProcess> child;
    bool isStopped = false;
    bool isFinished = false;
    bool writerRunning = false;
    bool closeRequested = false;
    UniqueFd wakeRead;
    UniqueFd wakeWrite;

    // Under mutex: closes the input now, or asks the writer to close it when it is still writing.
    void closeInputLocked()
    {
        closeRequested = true;
        // Closing the descriptor while the writer uses it could make it write to a reused number,
        // so the byte wakes its poll() and the writer closes the input itself.
        if (writerRunning) {
            const char byte = 0;
            (void)!::write(wakeWrite.get(), &byte, 1);
        } else if (child) {
            child->closeInput();
        }
    }

    void writeInput(QByteArray input)
    {
        const int fd = child->inputFd();
        qsizetype written = 0;
        while (written < input.size()) {
            pollfd fds[2] = {{fd, POLLOUT, 0}, {wakeRead.get(), POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (fds[1].revents)
                break;
            const auto count = ::write(fd, input.constData() + written, size_t(input.size() - written));
            if (count < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (count <= 0)
                break; // ssh has gone; its exit status and error output tell why
            written += count;
        }
        // This takes the same mutex as closeInputLocked() callers, so a close request either finds
        // the writer running and is carried out here, or finds it done and closes directly.
        std::lock_guard lock(mutex);
        writerRunning = false;
        if (closeRequested)
            child->closeInput();
    }
};

RunningScript::RunningScript(QString executable, QStringList arguments,
                             std::optional<QHash<QString, QString>> environment)
    : m_state(std::make_shared<State>())
{
    m_state->executable = std::move(executable);
    m_state->arguments = std::move(arguments);
    m_state->environment = std::move(environment);
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_state->wakeRead = UniqueFd(wake[0]);
        m_state->wakeWrite = UniqueFd(wake[1]);
    }
}

RunningScript::~RunningScript()
{
    // Wakes a delay thread of stop(), which then ends without terminating the child.
    std::lock_guard lock(m_state->mutex);
    m_state->isFinished = true;
    m_state->changed.notify_all();
}

ShellScriptResult RunningScript::run(const QByteArray& input)
{
    const auto state = m_state;
    std::thread writer;
    {
        // The launch happens under the lock: an earlier stop() prevents it, and a later one finds
        // the child.
        std::lock_guard lock(state->mutex);
        if (state->isStopped)
            throw CancellationError();
        // The input is made non-blocking so that a full pipe sends the writer back to poll(),
        // where it can be woken.
        state->child = SSHChildProcess::start(state->executable, state->arguments, state->environment);
        ::fcntl(state->child->inputFd(), F_SETFL, ::fcntl(state->child->inputFd(), F_GETFL) | O_NONBLOCK);
        state->writerRunning = true;
        writer = std::thread([state, input] { state->writeInput(input); });
    }
    QByteArray output;
    QByteArray errorOutput;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    bool outputOpen = true;
    bool errorOpen = true;
    while (outputOpen || errorOpen) {
        // poll() ignores an entry whose descriptor is -1, so a stream that has ended no longer
        // wakes the loop.
        pollfd fds[2] = {{outputOpen ? state->child->outputFd() : -1, POLLIN, 0},
                         {errorOpen ? state->child->errorFd() : -1, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (!fds[i].revents)
                continue;
            const auto count = ::read(fds[i].fd, buffer.data(), size_t(buffer.size()));
            if (count > 0)
                (i == 0 ? output : errorOutput).append(buffer.constData(), count);
            else if (count == 0 || errno != EINTR)
                (i == 0 ? outputOpen : errorOpen) = false;
        }
    }
    const int status = state->child->wait();
    {
        std::lock_guard lock(state->mutex);
        state->isFinished = true;
        // If input is still unsent, this wakes the writer so that join() below can return.
        state->closeInputLocked();
        state->changed.notify_all();
    }
    writer.join();
    // Decoding waits until the end because a read may split a UTF-8 character.
    return {status, QString::fromUtf8(output), QString::fromUtf8(errorOutput)};
}

void RunningScript::stop(int delaySeconds)
{
    const auto state = m_state;
    std::lock_guard lock(state->mutex);
    if (state->isStopped)
        return;
    state->isStopped = true;
    state->closeInputLocked();
    if (!state->child || state->isFinished)
        return;
    // wait_for() releases the mutex while it waits, so run() can set isFinished. With a delay of
    // 5, a child that ends after 2 seconds is left alone, and one still running after 5 is
    // terminated.
    std::thread([state, delaySeconds] {
        std::unique_lock lock(state->mutex);
        if (!state->changed.wait_for(lock, std::chrono::seconds(delaySeconds),
                                     [&] { return state->isFinished; }))
            state->child->terminate();
    }).detach();
}

} // namespace Pallesk
