/*
 * One thread waits for the destructor's signal or the limit, whichever comes first, and past the
 * limit unblocks whoever hangs on the pipes. The mutex guards the two flags that this thread
 * shares with the destructor and fired().
 */
#include "PipeWatchdog.h"

#include <QFile>

#include <chrono>

#include <fcntl.h>
#include <unistd.h>

namespace Pallesk::Testing {

PipeWatchdog::PipeWatchdog(QStringList pipes, int limitMilliseconds) : m_pipes(std::move(pipes))
{
    m_thread = std::thread([this, limitMilliseconds] {
        std::unique_lock lock(m_mutex);
        // The predicate also covers a destructor that set the flag before this wait began.
        if (m_ended.wait_for(lock, std::chrono::milliseconds(limitMilliseconds), [this] { return m_ending; }))
            return;
        m_fired = true;
        std::vector<int> opened;
        for (const auto& pipe : m_pipes) {
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                opened.push_back(fd);
        }
        // A waiting writer gets on with its write (which is drained here), then every pipe is closed, which
        // ends a waiting reader's read.
        lock.unlock();
        char buffer[4096];
        // Twenty rounds of 10 ms drain for about 200 ms, which the destructor's join may have to
        // wait out.
        for (int round = 0; round < 20; ++round) {
            for (const int fd : opened) {
                while (::read(fd, buffer, sizeof buffer) > 0) {
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        for (const int fd : opened)
            ::close(fd);
    });
}

PipeWatchdog::~PipeWatchdog()
{
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_ended.notify_all();
    // The thread uses the members, so it must end before they are destroyed.
    m_thread.join();
}

bool PipeWatchdog::fired() const
{
    std::lock_guard lock(m_mutex);
    return m_fired;
}

} // namespace Pallesk::Testing
