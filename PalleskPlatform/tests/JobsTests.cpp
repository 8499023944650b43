#include "Jobs.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Pallesk;
using namespace std::chrono_literals;

namespace {
void waitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 500 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(2ms);
    }
}
} // namespace

TEST(Jobs, RunsOffTheMainThreadAndDeliversOnIt)
{
    QObject receiver;
    QThread* workedOn = nullptr;
    QThread* deliveredOn = nullptr;
    std::optional<int> value;
    Jobs::run(
        &receiver,
        [&] {
            workedOn = QThread::currentThread();
            return 42;
        },
        [&](JobResult<int>& result) {
            deliveredOn = QThread::currentThread();
            value = result.get();
        });
    waitFor([&] { return value.has_value(); });
    EXPECT_EQ(value, 42);
    EXPECT_NE(workedOn, QThread::currentThread());
    EXPECT_EQ(deliveredOn, QThread::currentThread());
}

TEST(Jobs, ErrorsAndCancellationArriveAsResults)
{
    QObject receiver;
    QString failure;
    bool cancelled = false;
    bool failedDone = false;
    Jobs::run(
        &receiver, [] { throw GenericError(QStringLiteral("It broke.")); },
        [&](JobResult<void>& result) {
            failure = result.errorText();
            failedDone = true;
        });
    std::atomic<bool> started{false};
    auto handle = Jobs::runOnThread(
        &receiver,
        [&] {
            started = true;
            while (true) {
                checkCancelled();
                std::this_thread::sleep_for(1ms);
            }
        },
        [&](JobResult<void>& result) { cancelled = result.isCancelled(); });
    waitFor([&] { return started.load(); });
    handle.cancel();
    waitFor([&] { return failedDone && cancelled; });
    EXPECT_EQ(failure, QStringLiteral("It broke."));
    EXPECT_TRUE(cancelled);
}

TEST(Jobs, NothingIsDeliveredToAReceiverThatIsGone)
{
    bool delivered = false;
    std::atomic<bool> finished{false};
    {
        QObject receiver;
        Jobs::run(
            &receiver,
            [&] {
                std::this_thread::sleep_for(20ms);
                finished = true;
            },
            [&](JobResult<void>&) { delivered = true; });
    }
    waitFor([&] { return finished.load(); });
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}

TEST(Jobs, ResultsForReceiversDestroyedOnTheWayAreDropped)
{
    // Receivers go away while their results are being posted: nothing may reach them (or a freed object).
    std::atomic<int> finished = 0;
    int delivered = 0;
    constexpr int rounds = 300;
    for (int round = 0; round < rounds; ++round) {
        auto receiver = std::make_unique<QObject>();
        Jobs::run(
            receiver.get(),
            [&finished, round] {
                std::this_thread::sleep_for(std::chrono::microseconds(round % 7 * 50));
                ++finished;
            },
            [&](JobResult<void>&) { ++delivered; });
        std::this_thread::sleep_for(std::chrono::microseconds(round % 5 * 60));
        receiver.reset();
    }
    waitFor([&] { return finished == rounds; });
    QCoreApplication::processEvents();
    EXPECT_EQ(finished, rounds);
    EXPECT_EQ(delivered, 0);
}
