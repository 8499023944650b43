#pragma once

#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Pallesk::Testing {

// Turns a call that would wait on a named pipe for ever into a failure one can read: when the watchdog is
// still alive after the limit, it opens each pipe for reading and writing (which never waits), so whoever
// waits in open() on one of them goes on, drains what a writer writes, and closes the pipes again, which
// ends a waiting read; fired() then says so.
class PipeWatchdog {
public:
    explicit PipeWatchdog(QStringList pipes, int limitMilliseconds = 10000);
    ~PipeWatchdog();
    PipeWatchdog(const PipeWatchdog&) = delete;
    PipeWatchdog& operator=(const PipeWatchdog&) = delete;

    // Whether the limit passed while the watchdog lived.
    [[nodiscard]] bool fired() const;

private:
    QStringList m_pipes;
    mutable std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_ending = false;
    bool m_fired = false;
    std::thread m_thread;
};

} // namespace Pallesk::Testing
