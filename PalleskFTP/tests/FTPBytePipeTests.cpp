#include "CancellationToken.h"
#include "Error.h"
#include "FTPBytePipe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace Pallesk {

namespace {

constexpr qsizetype capacity = FTPBytePipe::defaultCapacity;

// Waits (loosely bounded) until the condition holds.
bool eventually(const std::function<bool()>& condition)
{
    for (int i = 0; i < 2000; ++i) {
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
    EXPECT_TRUE(pipe.write(QByteArray(capacity - 1, 'a')));
    // Below the capacity a whole MiB is taken at once, going over it.
    EXPECT_TRUE(pipe.write(QByteArray(1024 * 1024, 'b')));
    EXPECT_EQ(pipe.bufferedByteCount(), capacity - 1 + 1024 * 1024);

    std::atomic<bool> written{false};
    std::thread writer([&] {
        EXPECT_TRUE(pipe.write(QByteArray(3, 'c')));
        written = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(written.load()) << "a write at the capacity waits";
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
    EXPECT_EQ(pipe.read()->size(), 49152);
    EXPECT_EQ(*pipe.read(), QByteArray("tail"));
    EXPECT_THROW((void)pipe.read(), std::runtime_error);
    EXPECT_THROW((void)pipe.read(), std::runtime_error);

    FTPBytePipe empty;
    empty.finishWriting();
    EXPECT_FALSE(empty.read());
}

TEST(FTPBytePipe, StoppingReleasesWritersAndFailsReads)
{
    FTPBytePipe pipe;
    ASSERT_TRUE(pipe.write(QByteArray(capacity, 'a')));
    std::atomic<int> result{-1};
    std::thread writer([&] { result = pipe.write(QByteArray(1, 'b')) ? 1 : 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pipe.stopReading();
    writer.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(pipe.write(QByteArray(1, 'c')));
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
    EXPECT_EQ(pipe.bufferedByteCount(), 6);
}

TEST(FTPBytePipe, ACancelledReaderStopsThePipe)
{
    FTPBytePipe pipe;
    CancellationToken token;
    std::atomic<bool> cancelled{false};
    std::thread reader([&] {
        const CurrentCancellation::Scope scope(token);
        try {
            (void)pipe.read();
        } catch (const CancellationError&) {
            cancelled = true;
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    token.cancel();
    reader.join();
    EXPECT_TRUE(cancelled.load());
    EXPECT_FALSE(pipe.write(QByteArray("late"))) << "the producer's next write is refused";
}

} // namespace Pallesk
