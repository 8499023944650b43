/*
 * Both blocking calls follow one pattern: register a wake-up with the calling job's token, take
 * the mutex, wait on the condition variable, then decide by the state in a fixed order. Producer
 * and consumer wait for different things on the same variable, so changes wake all waiters. A stop
 * is final, as nothing here resets m_readingStopped.
 */
#include "FTPBytePipe.h"

#include "CancellationToken.h"
#include "Error.h"

namespace Pallesk {

namespace {

// Wakes the pipe's waiters when the calling job is cancelled, so they can see it.
CancellationRegistration wakeOnCancel(const CancellationToken& token, std::mutex& mutex,
                                      std::condition_variable& changed)
{
    // Taking the mutex keeps the wake-up from falling between a waiter's check of the token and
    // its sleep, where it would be lost. Callers therefore register before they lock.
    return token.onCancel([&mutex, &changed] {
        std::lock_guard lock(mutex);
        changed.notify_all();
    });
}

} // namespace

bool FTPBytePipe::write(QByteArray chunk)
{
    if (chunk.isEmpty())
        return true;
    const auto token = CurrentCancellation::token();
    const auto wake = wakeOnCancel(token, m_mutex, m_changed);
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_readingStopped || m_buffered < m_capacity || token.isCancelled(); });
    if (m_readingStopped)
        return false;
    // Also with room left: a cancelled job sends nothing more, however fast the consumer drains the pipe.
    if (token.isCancelled())
        throw CancellationError();
    m_buffered += chunk.size();
    m_written += chunk.size();
    m_chunks.push_back(std::move(chunk));
    m_changed.notify_all();
    return true;
}

std::optional<QByteArray> FTPBytePipe::read(qsizetype maxLength)
{
    const auto token = CurrentCancellation::token();
    const auto wake = wakeOnCancel(token, m_mutex, m_changed);
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] {
        return m_readingStopped || !m_chunks.empty() || m_writingFinished || token.isCancelled();
    });
    if (!m_readingStopped && token.isCancelled()) {
        m_readingStopped = true;
        m_chunks.clear();
        m_buffered = 0;
        // Wakes a producer waiting for room, whose write then answers false.
        m_changed.notify_all();
    }
    if (m_readingStopped)
        throw CancellationError();
    if (!m_chunks.empty()) {
        QByteArray result = std::move(m_chunks.front());
        m_chunks.pop_front();
        // Of a 10-byte chunk read with maxLength 4, the last 6 bytes go back to the front, so the
        // order holds and m_buffered falls by 4. The rest must be copied out before truncate()
        // drops it.
        if (result.size() > maxLength) {
            m_chunks.push_front(result.mid(maxLength));
            result.truncate(maxLength);
        }
        m_buffered -= result.size();
        m_changed.notify_all();
        return result;
    }
    // Here the queue is empty and writing has finished. The failure stays stored, so a further
    // read throws it again.
    if (m_failure)
        std::rethrow_exception(m_failure);
    return std::nullopt;
}

void FTPBytePipe::finishWriting(std::exception_ptr failure)
{
    std::lock_guard lock(m_mutex);
    m_writingFinished = true;
    m_failure = std::move(failure);
    m_changed.notify_all();
}

void FTPBytePipe::stopReading()
{
    std::lock_guard lock(m_mutex);
    m_readingStopped = true;
    m_chunks.clear();
    m_buffered = 0;
    m_changed.notify_all();
}

qsizetype FTPBytePipe::bufferedByteCount() const
{
    std::lock_guard lock(m_mutex);
    return m_buffered;
}

qint64 FTPBytePipe::writtenByteCount() const
{
    std::lock_guard lock(m_mutex);
    return m_written;
}

} // namespace Pallesk
