#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QObject>

namespace Pallesk::Testing {

// Runs the event loop until a call queued now has run, so that everything queued before it on this thread
// has run too (a close finished on a later turn, a zero-time timer, a job's delivery that has arrived): the
// event after which a test checks that such a call did nothing it must not. Whether it ran within 30 s.
[[nodiscard]] inline bool runQueuedCalls()
{
    bool ran = false;
    QObject context;
    QMetaObject::invokeMethod(
        &context, [&ran] { ran = true; }, Qt::QueuedConnection);
    const QDeadlineTimer deadline(30000);
    while (!ran && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return ran;
}

} // namespace Pallesk::Testing
