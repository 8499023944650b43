#pragma once

#include "Jobs.h"

#include <QCoreApplication>

namespace Pallesk::Testing {

// Waits (up to 30 s) until the shared pool has run every job started so far, and delivers what they queued
// for this thread, again while a delivery starts more: whatever those jobs were to bring has arrived. The
// event after which a test checks that something did not happen (a dropped answer, a second call), where
// the work runs on the pool. Not for a test whose pool jobs wait on this thread or on the test. Whether the
// pool ran dry.
[[nodiscard]] inline bool settleJobs()
{
    for (int round = 0; round < 100; ++round) {
        if (!Jobs::pool().waitForDone(30000))
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (Jobs::pool().activeThreadCount() == 0)
            return true;
    }
    return false;
}

} // namespace Pallesk::Testing
