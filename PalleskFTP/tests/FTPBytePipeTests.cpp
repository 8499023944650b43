/*
 * Checks a bounded byte pipe from both ends: how writers wait when it is full, how data, failure
 * and end reach the reader, and how stopping or cancelling either side wakes the other. Where a
 * blocked call matters, a second thread marks its ThreadWatch just before the call, and the main
 * thread acts only once that thread sleeps. The threads work on locals of the test by reference,
 * so each is joined before the test returns.
 */
#include "CancellationToken.h"
#include "Error.h"
#include "FTPBytePipe.h"
#include "ThreadWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace Pallesk {

namespace {

using Testing::ThreadWatch;

constexpr qsizetype capacity = FTPBytePipe::defaultCapacity;

// Waits (up to 30 s) until the condition holds.
bool eventually(const std::function<bool()>& condition)
{
    for (int i = 0; i < 6000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

} // namespace

TEST(FTPBytePipe, WritersWaitAtTheCapacityAndChunksAreTakenWhole)
{
    FTPBytePipe pipe;
    EXPECT_TRUE(pipe.write({}));
    // One byte below the capacity, so the next write still finds room and is taken whole.
    EXPECT_TRUE(pipe.write(QByteArray(capacity - 1, 'a')));
    // Below the capacity a whole MiB is taken at once, going over it.
    EXPECT_TRUE(pipe.write(QByteArray(1024 * 1024, 'b')));
    EXPECT_EQ(pipe.bufferedByteCount(), capacity - 1 + 1024 * 1024);

    std::atomic<bool> written{false};
    ThreadWatch writing;
    std::thread writer([&] {
        writing.mark();
        EXPECT_TRUE(pipe.write(QByteArray(3, 'c')));
        written = true;
    });
    EXPECT_TRUE(writing.waitUntilAsleep());
    EXPECT_FALSE(written.load()) << "a write at the capacity waits";
    // Takes the first chunk out entirely; 1 MiB stays, and the waiting three bytes get in, giving
    // 1048579.
    EXPECT_EQ(pipe.read(capacity - 1)->size(), capacity - 1);
    EXPECT_TRUE(eventually([&] { return written.load(); }));
    writer.join();
    EXPECT_EQ(pipe.bufferedByteCount(), 1024 * 1024 + 3);
}

TEST(FTPBytePipe, PartialReadsKeepTheRestAndFailuresComeAfterTheData)
{
    FTPBytePipe pipe;
    ASSERT_TRUE(pipe.write(QByteArray(65536, 'x')));
    ASSERT_TRUE(pipe.write(QByteArray("tail")));
    pipe.finishWriting(std::make_exception_ptr(std::runtime_error("lost")));
    EXPECT_EQ(pipe.read(16384)->size(), 16384);
    // The rest of the first chunk, 65536 - 16384 = 49152: a read doesn't join it with the four
    // bytes of the next chunk.
    EXPECT_EQ(pipe.read()->size(), 49152);
    EXPECT_EQ(*pipe.read(), QByteArray("tail"));
    EXPECT_THROW((void)pipe.read(), std::runtime_error);
    // The failure stays: a second read throws it again instead of reporting a normal end.
    EXPECT_THROW((void)pipe.read(), std::runtime_error);

    FTPBytePipe empty;
    empty.finishWriting();
    // Finished without an error, the pipe ends with an empty optional.
    EXPECT_FALSE(empty.read());
}

TEST(FTPBytePipe, StoppingReleasesWritersAndFailsReads)
{
    FTPBytePipe pipe;
    ASSERT_TRUE(pipe.write(QByteArray(capacity, 'a')));
    // -1 means the write never returned, 0 that it was refused, 1 that it was taken.
    std::atomic<int> result{-1};
    ThreadWatch writing;
    std::thread writer([&] {
        writing.mark();
        result = pipe.write(QByteArray(1, 'b')) ? 1 : 0;
    });
    EXPECT_TRUE(writing.waitUntilAsleep()); // waiting at the capacity
    pipe.stopReading();
    writer.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(pipe.write(QByteArray(1, 'c')));
    // Stopping also drops what was queued, here a full capacity of bytes.
    EXPECT_EQ(pipe.bufferedByteCount(), 0);
    pipe.finishWriting();
    EXPECT_THROW((void)pipe.read(), CancellationError) << "even after writing finished";
}

TEST(FTPBytePipe, ACancelledWriterQueuesNothingMoreEvenWithRoom)
{
    FTPBytePipe pipe;
    CancellationToken token;
    const CurrentCancellation::Scope scope(token);
    ASSERT_TRUE(pipe.write(QByteArray("before")));
    token.cancel();
    EXPECT_THROW((void)pipe.write(QByteArray("after")), CancellationError);
    EXPECT_TRUE(pipe.write({})) << "an empty chunk queues nothing";
    // Only the six bytes of "before" are held.
    EXPECT_EQ(pipe.bufferedByteCount(), 6);
}

TEST(FTPBytePipe, ACancelledReaderStopsThePipe)
{
    FTPBytePipe pipe;
    CancellationToken token;
    std::atomic<bool> cancelled{false};
    ThreadWatch reading;
    std::thread reader([&] {
        const CurrentCancellation::Scope scope(token);
        reading.mark();
        try {
            (void)pipe.read();
        } catch (const CancellationError&) {
            cancelled = true;
        }
    });
    EXPECT_TRUE(reading.waitUntilAsleep()); // waiting for data
    // Has to wake the sleeping read, or the join below would never return.
    token.cancel();
    reader.join();
    EXPECT_TRUE(cancelled.load());
    EXPECT_FALSE(pipe.write(QByteArray("late"))) << "the producer's next write is refused";
}

} // namespace Pallesk
