#pragma once

#include <utility>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace Pallesk {

// A closure that one thread hands to another through Qt's own queues (the thread pool's, a thread's posted
// events), told to ThreadSanitizer as a hand-over. Qt is not built with the sanitizer and locks those queues
// with futexes that it cannot see, so without this everything the closure carries looked unordered. The
// queue is named by an address both threads know without reading the closure (the pool, the receiving
// QThread): the hand-over is marked when the closure is moved or copied into the queue's storage, as the
// last write before it is queued, and taken when it runs. The way back too: Qt's queues count their
// references to a queued call with atomics the sanitizer cannot see either, so the sending thread may free
// the closure after it ran on the other; the run ends with a hand-over that the destruction takes. In other
// builds it is the bare closure.
template <class Fn> class ThreadHandOff {
public:
    ThreadHandOff(Fn fn, const void* queue) : m_fn(std::move(fn)), m_queue(queue) { handOff(); }
    ThreadHandOff(ThreadHandOff&& other) noexcept : m_fn(std::move(other.m_fn)), m_queue(other.m_queue)
    {
        handOff();
    }
    ThreadHandOff(const ThreadHandOff& other) : m_fn(other.m_fn), m_queue(other.m_queue) { handOff(); }
    ThreadHandOff& operator=(const ThreadHandOff&) = delete;
    ThreadHandOff& operator=(ThreadHandOff&&) = delete;
    ~ThreadHandOff() { takeOver(m_queue); }

    // queue is the same address, as the receiving side knows it (its own QThread, the pool).
    void operator()(const void* queue)
    {
        takeOver(queue);
        m_fn();
        release(queue);
    }

private:
    void handOff() const { release(m_queue); }
    static void release([[maybe_unused]] const void* queue)
    {
#if defined(__SANITIZE_THREAD__)
        __tsan_release(const_cast<void*>(queue));
#endif
    }
    static void takeOver([[maybe_unused]] const void* queue)
    {
#if defined(__SANITIZE_THREAD__)
        __tsan_acquire(const_cast<void*>(queue));
#endif
    }

    Fn m_fn;
    const void* m_queue;
};

} // namespace Pallesk
