#pragma once

#include <memory>
#include <optional>

namespace Pallesk {

// A stream read by pulling: next() blocks until the next element, answers nullopt after the last one, and
// throws the stream's failure (CancellationError when it was cancelled; a cancelled stream never looks like
// a normal end). Read from one thread at a time.
template <class T> class PullStream {
public:
    virtual ~PullStream() = default;
    virtual std::optional<T> next() = 0;
};

template <class T> using PullStreamPtr = std::unique_ptr<PullStream<T>>;

} // namespace Pallesk
