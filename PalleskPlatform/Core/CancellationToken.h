#pragma once

#include <functional>
#include <memory>
#include <optional>

namespace Pallesk {

class CancellationRegistration;

// A cooperative cancellation flag shared by every copy. A job's code reaches its token through
// CurrentCancellation and checks it in loops and between blocking steps; blocking I/O registers a callback
// with onCancel() to interrupt itself (close an fd, kill a child, abort a transfer).
class CancellationToken {
public:
    CancellationToken();

    void cancel() const;
    [[nodiscard]] bool isCancelled() const;
    // Throws CancellationError when cancelled.
    void throwIfCancelled() const;

    // Runs callback once when the token is cancelled: at once (on this thread) when it already is, else on
    // the cancelling thread. The registration removes the callback when destroyed.
    [[nodiscard]] CancellationRegistration onCancel(std::function<void()> callback) const;

    // A token that is cancelled with this one, and can also be cancelled on its own.
    [[nodiscard]] CancellationToken makeChild() const;

    friend bool operator==(const CancellationToken& a, const CancellationToken& b)
    {
        return a.m_state == b.m_state;
    }

private:
    struct State;
    friend class CancellationRegistration;
    std::shared_ptr<State> m_state;
};

// Removes its callback from the token when destroyed; movable, not copyable.
class CancellationRegistration {
public:
    CancellationRegistration() = default;
    CancellationRegistration(CancellationRegistration&& other) noexcept;
    CancellationRegistration& operator=(CancellationRegistration&& other) noexcept;
    CancellationRegistration(const CancellationRegistration&) = delete;
    CancellationRegistration& operator=(const CancellationRegistration&) = delete;
    ~CancellationRegistration();

    void reset();

private:
    friend class CancellationToken;
    CancellationRegistration(std::weak_ptr<CancellationToken::State> state, unsigned long long id);
    std::weak_ptr<CancellationToken::State> m_state;
    unsigned long long m_id = 0;
};

// The token of the job running on the current thread. Threads outside any job see a token that is never
// cancelled.
namespace CurrentCancellation {

[[nodiscard]] CancellationToken token();

// Makes token the current thread's token for the scope's lifetime, restoring the previous one after.
class Scope {
public:
    explicit Scope(CancellationToken token);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    std::optional<CancellationToken> m_previous;
};

} // namespace CurrentCancellation

// Throws CancellationError when the current job was cancelled.
void checkCancelled();
[[nodiscard]] bool isCurrentJobCancelled();

} // namespace Pallesk
