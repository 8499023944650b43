#pragma once

#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace Pallesk::Testing {

// Waits (up to 30 s, looking every 20 ms) until the condition holds; whether it did. For what a real
// server or another process does in its own time.
[[nodiscard]] inline bool eventually(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 30000)
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace Pallesk::Testing
