#pragma once

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>

namespace Pallesk {

// The bytes of one FTP transfer between libcurl's callbacks (on the request's thread) and the reader or
// writer (on the caller's job thread): a bounded first-in, first-out queue of chunks under one mutex and
// condition variable. Producers wait while the queue holds the capacity or more; a chunk is taken whole, so
// the queue can exceed the capacity by one chunk. Blocking calls also give up when the calling job is
// cancelled: a read then stops the pipe.
class FTPBytePipe {
public:
    static constexpr qsizetype defaultCapacity = 4 * 1024 * 1024;

    explicit FTPBytePipe(qsizetype capacityInBytes = defaultCapacity) : m_capacity(capacityInBytes) {}

    // Queues the chunk; false once the consumer has stopped. An empty chunk is taken at once. Throws
    // CancellationError when the calling job is cancelled, before or while it waits for room.
    bool write(QByteArray chunk);
    // The next bytes (at most maxLength), nullopt at the end; throws the producer's failure after the queued
    // bytes, and CancellationError once reading has stopped or the calling job is cancelled (which stops it).
    std::optional<QByteArray> read(qsizetype maxLength = std::numeric_limits<qsizetype>::max());
    // The producer's end, with the error the consumer gets after the queued bytes (a second call replaces
    // it).
    void finishWriting(std::exception_ptr failure = nullptr);
    // The consumer's end: queued bytes are dropped, writes answer false, reads throw CancellationError.
    void stopReading();

    [[nodiscard]] qsizetype bufferedByteCount() const;
    // Every byte the producer queued so far, read or not.
    [[nodiscard]] qint64 writtenByteCount() const;

private:
    qsizetype m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_chunks;
    qsizetype m_buffered = 0;
    qint64 m_written = 0;
    bool m_writingFinished = false;
    std::exception_ptr m_failure;
    bool m_readingStopped = false;
};

} // namespace Pallesk
