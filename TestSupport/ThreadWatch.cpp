/*
 * Judges a marked thread asleep by reading its /proc status twice, 20 ms apart, and comparing the
 * two readings.
 */
#include "ThreadWatch.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <optional>

#include <unistd.h>

namespace Pallesk::Testing {

namespace {

struct Schedule {
    char state = '?';
    QByteArray voluntarySwitches;
};

// The thread's state and its count of sleeps from /proc; absent once it has ended.
std::optional<Schedule> scheduleOf(pid_t threadID)
{
    QFile status(QStringLiteral("/proc/self/task/%1/status").arg(threadID));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    Schedule schedule;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("State:"))
            schedule.state = line.mid(6).trimmed().left(1).at(0);
        else if (line.startsWith("voluntary_ctxt_switches:"))
            schedule.voluntarySwitches = line.mid(24).trimmed();
    }
    return schedule;
}

} // namespace

void ThreadWatch::mark()
{
    m_threadID = pid_t(::gettid());
}

bool ThreadWatch::waitUntilAsleep() const
{
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        const pid_t threadID = m_threadID;
        // An id of 0 means mark() has not run yet; it is handled like a thread that has ended, so
        // the loop keeps polling until the deadline.
        const auto before = threadID ? scheduleOf(threadID) : std::nullopt;
        QThread::msleep(20);
        if (!before || before->state != 'S')
            continue;
        const auto after = scheduleOf(threadID);
        // The count goes up each time the thread gives up the processor to wait, so 41 then 42
        // means it woke in between and the loop looks again; 41 twice means one unbroken sleep.
        if (after && after->state == 'S' && after->voluntarySwitches == before->voluntarySwitches)
            return true;
    }
    return false;
}

} // namespace Pallesk::Testing
