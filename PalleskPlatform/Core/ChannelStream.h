#pragma once

#include "CancellationToken.h"
#include "Error.h"
#include "Jobs.h"
#include "PullStream.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>

namespace Pallesk {

namespace Detail {
template <class T> struct Channel {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<T> items;
    std::size_t capacity = 1;
    bool finished = false;
    bool terminated = false;
    std::exception_ptr error;
    CancellationToken producerToken;
};
} // namespace Detail

// The producer's end of a channel stream.
template <class T> class ChannelSink {
public:
    explicit ChannelSink(std::shared_ptr<Detail::Channel<T>> channel) : m_channel(std::move(channel)) {}

    // Appends one element, first waiting while the channel holds its capacity. Answers false (dropping the
    // element) once the consumer has gone away.
    bool yield(T item)
    {
        std::unique_lock lock(m_channel->mutex);
        m_channel->changed.wait(
            lock, [&] { return m_channel->terminated || m_channel->items.size() < m_channel->capacity; });
        if (m_channel->terminated)
            return false;
        m_channel->items.push_back(std::move(item));
        m_channel->changed.notify_all();
        return true;
    }

    [[nodiscard]] const CancellationToken& token() const { return m_channel->producerToken; }

private:
    std::shared_ptr<Detail::Channel<T>> m_channel;
};

// A pull stream fed by a producer on a thread of its own, through a channel of a fixed capacity: a producer
// that runs ahead of its consumer waits once the channel holds that many elements, so a reader never reads
// far ahead of what is taken. Destroying the stream cancels the producer (and releases it from waiting); a
// consumer whose own job is cancelled while it waits gets CancellationError from next().
template <class T> class ChannelStream final : public PullStream<T> {
public:
    using Producer = std::function<void(ChannelSink<T>&)>;

    // Starts producer on its own thread, holding at most capacity (at least 1) elements that the consumer has
    // not taken. The producer returns normally to end the stream, or throws to fail it.
    static PullStreamPtr<T> start(std::size_t capacity, Producer producer)
    {
        auto channel = std::make_shared<Detail::Channel<T>>();
        channel->capacity = std::max<std::size_t>(capacity, 1);
        Jobs::startThread(channel->producerToken, [channel, producer = std::move(producer)] {
            ChannelSink<T> sink(channel);
            std::exception_ptr error;
            try {
                producer(sink);
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard lock(channel->mutex);
            channel->finished = true;
            channel->error = error;
            channel->changed.notify_all();
        });
        return PullStreamPtr<T>(new ChannelStream(std::move(channel)));
    }

    ~ChannelStream() override
    {
        {
            std::lock_guard lock(m_channel->mutex);
            m_channel->terminated = true;
            m_channel->items.clear();
            m_channel->changed.notify_all();
        }
        m_channel->producerToken.cancel();
    }

    std::optional<T> next() override
    {
        const auto consumer = CurrentCancellation::token();
        auto wake = consumer.onCancel([channel = m_channel] {
            std::lock_guard lock(channel->mutex);
            channel->changed.notify_all();
        });
        std::unique_lock lock(m_channel->mutex);
        m_channel->changed.wait(
            lock, [&] { return !m_channel->items.empty() || m_channel->finished || consumer.isCancelled(); });
        if (!m_channel->items.empty()) {
            T item = std::move(m_channel->items.front());
            m_channel->items.pop_front();
            m_channel->changed.notify_all();
            return item;
        }
        if (consumer.isCancelled())
            throw CancellationError();
        if (m_channel->error)
            std::rethrow_exception(m_channel->error);
        return std::nullopt;
    }

private:
    explicit ChannelStream(std::shared_ptr<Detail::Channel<T>> channel) : m_channel(std::move(channel)) {}

    std::shared_ptr<Detail::Channel<T>> m_channel;
};

} // namespace Pallesk
