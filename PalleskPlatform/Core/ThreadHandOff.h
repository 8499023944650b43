#pragma once

#include <utility>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace Pallesk {

// A closure that one thread hands to another through Qt's own queues (a thread pool's, a thread's posted
// events), told to ThreadSanitizer as a hand-over. Qt is not built with the sanitizer and locks those queues
// with futexes that it cannot see, so without this everything the closure carries looked unordered. The
// hand-over is named by the closure's own address, which the running thread knows without reading the
// closure: each move or copy marks it at its new place as the last write there, and the run takes it
// before the first read. Qt keeps a queued closure where it first put it (behind a pointer), so the place
// marked last is the place that runs. The way back too: Qt's queues count their references to a queued
// call with atomics the sanitizer cannot see either, so the sending thread may free the closure after it
// ran on the other; the run ends with a hand-over that the destruction takes. In other builds it is the
// bare closure.
template <class Fn> class ThreadHandOff {
public:
    explicit ThreadHandOff(Fn fn) : m_fn(std::move(fn)) { release(); }
    ThreadHandOff(ThreadHandOff&& other) noexcept : m_fn(std::move(other.m_fn)) { release(); }
    ThreadHandOff(const ThreadHandOff& other) : m_fn(other.m_fn) { release(); }
    ThreadHandOff& operator=(const ThreadHandOff&) = delete;
    ThreadHandOff& operator=(ThreadHandOff&&) = delete;
    ~ThreadHandOff() { takeOver(); }

    void operator()()
    {
        takeOver();
        m_fn();
        release();
    }

private:
    void release()
    {
#if defined(__SANITIZE_THREAD__)
        __tsan_release(this);
#endif
    }
    void takeOver()
    {
#if defined(__SANITIZE_THREAD__)
        __tsan_acquire(this);
#endif
    }

    Fn m_fn;
};

} // namespace Pallesk
