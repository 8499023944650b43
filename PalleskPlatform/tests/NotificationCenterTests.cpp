/*
 * Checks which observers a post reaches and on which thread they run. A post from the receiver's
 * own thread is delivered before post() returns, while one from a worker waits until the
 * receiver's thread handles its events. The tests share one process-wide center, and their
 * observers end with the receiver, which is a local object in each test.
 */
#include "NotificationCenter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Pallesk;

TEST(NotificationCenter, DeliversByNameAndObject)
{
    QObject receiver;
    QObject sender;
    QObject other;
    QStringList seen;
    // Without a sender argument the observer hears this name from any object; the second observer
    // below hears only &sender.
    NotificationCenter::shared().observe(
        Notifications::fileSystemDidChange, &receiver,
        [&](const Notification& n) { seen << n.userInfo.value("k").toString(); });
    NotificationCenter::shared().observe(
        Notifications::activePaneDidChange, &receiver,
        [&](const Notification&) { seen << QStringLiteral("pane"); }, &sender);

    // The first post adds "one". The second is dropped because it comes from &other, the third
    // adds "pane", and the last has no observer here.
    NotificationCenter::shared().post(Notifications::fileSystemDidChange, nullptr, {{"k", "one"}});
    NotificationCenter::shared().post(Notifications::activePaneDidChange, &other);
    NotificationCenter::shared().post(Notifications::activePaneDidChange, &sender);
    NotificationCenter::shared().post(Notifications::transferQueueDidChange);

    EXPECT_EQ(seen, (QStringList{"one", "pane"}));
}

TEST(NotificationCenter, PostsFromWorkersArriveOnTheReceiversThread)
{
    QObject receiver;
    QThread* deliveredOn = nullptr;
    QEventLoop loop;
    NotificationCenter::shared().observe(Notifications::transferHistoryDidChange, &receiver,
                                         [&](const Notification&) {
                                             deliveredOn = QThread::currentThread();
                                             loop.quit();
                                         });
    std::thread worker([] { NotificationCenter::shared().post(Notifications::transferHistoryDidChange); });
    worker.join();
    // Ends the loop if nothing arrives. deliveredOn is then still null and the check fails instead
    // of the test hanging.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(deliveredOn, QThread::currentThread());
}

TEST(NotificationCenter, APostFromAWorkerCarriesItsInformationOver)
{
    // Taken from the queue while the worker still runs, without the event loop's wake-up: in a
    // ThreadSanitizer build nothing but the hand-over's own marking orders what the notification carries.
    QObject receiver;
    QString seen;
    NotificationCenter::shared().observe(
        Notifications::fileSystemDidChange, &receiver,
        [&](const Notification& notification) { seen = notification.userInfo.value("k").toString(); });
    // Relaxed atomics give no ordering between the threads. They only tell each side when to go
    // on, so they can't hide a missing synchronization in the hand-over.
    std::atomic<bool> posted{false};
    std::atomic<bool> taken{false};
    std::thread worker([&] {
        NotificationCenter::shared().post(Notifications::fileSystemDidChange, nullptr,
                                          {{"k", QString::number(42)}});
        posted.store(true, std::memory_order_relaxed);
        while (!taken.load(std::memory_order_relaxed))
            std::this_thread::yield();
    });
    while (!posted.load(std::memory_order_relaxed))
        std::this_thread::yield();
    // Handles the queued events on this thread while the worker still spins; joining first would
    // itself order the two threads.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents();
    // Must come before join(), because the worker loops until it sees this flag.
    taken.store(true, std::memory_order_relaxed);
    worker.join();
    EXPECT_EQ(seen, QStringLiteral("42"));
}

TEST(NotificationCenter, StopsDeliveringOnceTheReceiverIsGone)
{
    int calls = 0;
    {
        QObject receiver;
        NotificationCenter::shared().observe(Notifications::savedServersDidChange, &receiver,
                                             [&](const Notification&) { ++calls; });
        NotificationCenter::shared().post(Notifications::savedServersDidChange);
    }
    // The receiver is destroyed but calls is still in scope, so a wrong delivery would raise the
    // count to 2.
    NotificationCenter::shared().post(Notifications::savedServersDidChange);
    EXPECT_EQ(calls, 1);
}
