/*
 * Lets a worker thread put a question to the main thread and block until it is answered or the
 * worker's job is cancelled. The three public functions differ in what they start; waitForAnswer()
 * does the waiting, over an Exchange that both threads keep alive through a shared pointer. The
 * main thread must not call them, as it would wait for itself.
 */
#include "ConnectionQuestions.h"

#include "CancellationToken.h"
#include "Error.h"
#include "Jobs.h"

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Pallesk::ConnectionQuestions {

namespace {

// One answer handed from the main thread to the waiting worker.
template <class Answer> struct Exchange {
    std::mutex lock;
    std::condition_variable answered;
    std::optional<Answer> answer;
    // Takes the question down. It is set once present() has returned, and is empty if the question
    // was not shown.
    std::function<void()> withdraw;
    bool isWithdrawn = false;
};

template <class Answer, class Present> Answer waitForAnswer(Present present)
{
    auto exchange = std::make_shared<Exchange<Answer>>();
    const CancellationToken token = CurrentCancellation::token();
    token.throwIfCancelled();
    Jobs::deliver(QCoreApplication::instance(), [exchange, present = std::move(present)] {
        {
            // The worker may have given up before this ran; the question is then not shown at all.
            const std::lock_guard guard(exchange->lock);
            if (exchange->isWithdrawn)
                return;
        }
        // Called without the lock, because present may answer at once and the answer callback
        // takes the lock itself.
        auto withdraw = present([exchange](Answer answer) {
            const std::lock_guard guard(exchange->lock);
            exchange->answer = std::move(answer);
            exchange->answered.notify_all();
        });
        const std::lock_guard guard(exchange->lock);
        exchange->withdraw = std::move(withdraw);
    });
    // The cancellation wakes the wait; the question is then taken down on the main thread.
    const auto registration = token.onCancel([exchange] {
        const std::lock_guard guard(exchange->lock);
        exchange->answered.notify_all();
    });
    std::unique_lock guard(exchange->lock);
    exchange->answered.wait(guard, [&] { return exchange->answer.has_value() || token.isCancelled(); });
    // An answer that arrived together with the cancellation still counts.
    if (exchange->answer)
        return std::move(*exchange->answer);
    exchange->isWithdrawn = true;
    guard.unlock();
    // Runs on the main thread like the presenting step, so it cannot fall between showing the
    // question and setting withdraw. The function is moved out and called after unlocking, so
    // closing the question does not hold the lock.
    Jobs::deliver(QCoreApplication::instance(), [exchange] {
        std::function<void()> withdraw;
        {
            const std::lock_guard guard(exchange->lock);
            withdraw = std::move(exchange->withdraw);
        }
        if (withdraw)
            withdraw();
    });
    throw CancellationError();
}

} // namespace

bool waitForFlow(std::function<JobHandle(std::function<void(JobResult<bool>&)>)> start)
{
    using Outcome = std::shared_ptr<JobResult<bool>>;
    // The result travels in a shared pointer and is opened on the worker, so get() rethrows a
    // flow's error there and not on the main thread.
    const Outcome outcome = waitForAnswer<Outcome>(
        [start = std::move(start)](std::function<void(Outcome)> answer) -> std::function<void()> {
            const JobHandle handle = start([answer = std::move(answer)](JobResult<bool>& result) {
                answer(std::make_shared<JobResult<bool>>(std::move(result)));
            });
            return [handle] { handle.cancel(); };
        });
    return outcome->get();
}

int ask(const std::shared_ptr<ServerQuestionPresenter>& presenter, const ServerQuestion& question,
        const QPointer<QWidget>& window)
{
    return waitForAnswer<int>([presenter, question, window](std::function<void(int)> answer) {
        return presenter->ask(question, window.data(), std::move(answer));
    });
}

std::optional<PasswordAnswer> askPassword(const std::shared_ptr<ServerQuestionPresenter>& presenter,
                                          const PasswordQuestion& question, const QPointer<QWidget>& window)
{
    return waitForAnswer<std::optional<PasswordAnswer>>(
        [presenter, question, window](std::function<void(std::optional<PasswordAnswer>)> answer) {
            return presenter->askPassword(question, window.data(), std::move(answer));
        });
}

} // namespace Pallesk::ConnectionQuestions
