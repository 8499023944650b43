/*
 * Compares the calling thread with the application object's thread and logs a critical message on
 * a mismatch.
 */
#include "MainThread.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

namespace Pallesk::MainThread {

bool isCurrent()
{
    const auto* application = QCoreApplication::instance();
    // Without an application object there is no thread to compare with, so every caller passes.
    return !application || QThread::currentThread() == application->thread();
}

bool check(const char* where)
{
    if (isCurrent())
        return true;
    qCritical("%s must run on the main thread", where);
    return false;
}

} // namespace Pallesk::MainThread
