/*
 * Exercises cancellation tokens and the channel stream that relies on them. The token cases stay
 * on one thread and cover callbacks, parent and child tokens, and the scope that makes a token
 * current. The stream cases hand a producer lambda to ChannelStream::start and take its elements
 * with next() on the test thread. Where a case needs one side to be blocked first, the thread that
 * will block marks a ThreadWatch and the other waits on it.
 */
#include "CancellationToken.h"
#include "ChannelStream.h"
#include "Error.h"
#include "Eventually.h"
#include "ThreadWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Pallesk;
using namespace std::chrono_literals;

TEST(CancellationToken, CallbacksRunOnceAndRegistrationsUnregister)
{
    CancellationToken token;
    int first = 0;
    int second = 0;
    auto kept = token.onCancel([&] { ++first; });
    {
        // The registration lasts as long as this object. It ends at the closing brace, before
        // cancel(), so second stays 0.
        auto dropped = token.onCancel([&] { ++second; });
    }
    token.cancel();
    token.cancel();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    int late = 0;
    auto immediate = token.onCancel([&] { ++late; });
    EXPECT_EQ(late, 1); // already cancelled: runs at once
    EXPECT_THROW(token.throwIfCancelled(), CancellationError);
}

TEST(CancellationToken, ChildFollowsParentButNotTheOtherWay)
{
    CancellationToken parent;
    auto child = parent.makeChild();
    child.cancel();
    EXPECT_FALSE(parent.isCancelled());
    // A fresh child is needed here: the first one is already cancelled and could not show that the
    // parent's cancel() reaches its children.
    auto secondChild = parent.makeChild();
    parent.cancel();
    EXPECT_TRUE(secondChild.isCancelled());
}

TEST(CurrentCancellation, ScopesNestAndRestore)
{
    EXPECT_FALSE(isCurrentJobCancelled());
    CancellationToken outer;
    CurrentCancellation::Scope outerScope(outer);
    {
        CancellationToken inner;
        inner.cancel();
        // Leaving the block destroys this scope and makes outer current again. Outer was never
        // cancelled, so the checkCancelled() after the block must not throw.
        CurrentCancellation::Scope innerScope(inner);
        EXPECT_THROW(checkCancelled(), CancellationError);
    }
    EXPECT_NO_THROW(checkCancelled());
    EXPECT_EQ(CurrentCancellation::token(), outer);
}

TEST(ChannelStream, YieldsInOrderThenEnds)
{
    // Five elements pass through a capacity of 2, so the producer cannot finish before the
    // consumer has taken some.
    auto stream = ChannelStream<int>::start(2, [](ChannelSink<int>& sink) {
        for (int i = 0; i < 5; ++i)
            sink.yield(i);
    });
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(stream->next(), i);
    EXPECT_EQ(stream->next(), std::nullopt);
}

TEST(ChannelStream, AFailureReachesTheConsumerAfterTheElements)
{
    auto stream = ChannelStream<int>::start(4, [](ChannelSink<int>& sink) {
        sink.yield(1);
        throw GenericError(QStringLiteral("broken"));
    });
    EXPECT_EQ(stream->next(), 1);
    EXPECT_THROW(stream->next(), GenericError);
}

TEST(ChannelStream, DestroyingTheStreamCancelsTheProducer)
{
    // Shared with the producer, which may still be unwinding when the stream is gone.
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    {
        auto stream = ChannelStream<int>::start(1, [stopped](ChannelSink<int>& sink) {
            try {
                while (true) {
                    checkCancelled();
                    sink.yield(0);
                    std::this_thread::sleep_for(1ms);
                }
            } catch (const CancellationError&) {
                stopped->store(true);
                throw;
            }
        });
        // One element received proves that the producer is inside its try block; a cancellation
        // before that would never set the flag.
        EXPECT_EQ(stream->next(), 0);
    }
    EXPECT_TRUE(Testing::eventually([&] { return stopped->load(); }));
}

TEST(ChannelStream, ASlowConsumerKeepsTheProducerWithinTheCapacity)
{
    constexpr int capacity = 3;
    constexpr int count = 40;
    auto produced = std::make_shared<std::atomic<int>>(0);
    auto producer = std::make_shared<Testing::ThreadWatch>();
    auto stream = ChannelStream<int>::start(capacity, [produced, producer](ChannelSink<int>& sink) {
        producer->mark();
        for (int i = 0; i < count; ++i) {
            if (!sink.yield(i))
                return;
            // Counted after yield() returns, so an element still waiting for room is not included:
            // with a capacity of 3 the fourth yield() blocks and the count rests at 3.
            produced->fetch_add(1);
        }
    });
    // Nobody takes anything yet: the producer stops at the capacity, where it waits.
    ASSERT_TRUE(producer->waitUntilAsleep());
    EXPECT_EQ(produced->load(), capacity);
    int taken = 0;
    while (const auto item = stream->next()) {
        EXPECT_EQ(*item, taken);
        ++taken;
        // After the first element is taken, at most 1 + 3 = 4 can have been accepted.
        EXPECT_LE(produced->load(), taken + capacity);
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(taken, count);
}

TEST(ChannelStream, ACancelledConsumerStopsWaiting)
{
    auto stream = ChannelStream<int>::start(1, [](ChannelSink<int>& sink) {
        while (!sink.token().isCancelled())
            std::this_thread::sleep_for(1ms);
    });
    CancellationToken consumer;
    Testing::ThreadWatch waiting;
    // The token is captured by value; cancelling the copy cancels the consumer too, as both refer
    // to the same state.
    std::thread canceller([consumer, &waiting] {
        EXPECT_TRUE(waiting.waitUntilAsleep());
        consumer.cancel();
    });
    // next() is given no token. It learns of the cancellation through the token that is current on
    // this thread.
    CurrentCancellation::Scope scope(consumer);
    waiting.mark();
    EXPECT_THROW(stream->next(), CancellationError);
    canceller.join();
}
