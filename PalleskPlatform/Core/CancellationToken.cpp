/*
 * Lets one party ask others to stop. Copies of a token share one state with a flag and callbacks;
 * onCancel stores a callback there and returns a registration that removes it when destroyed. A
 * child token hangs on its parent through such a registration. A thread-local current token, set
 * by a Scope, lets code check for cancellation without being handed a token.
 */
#include "CancellationToken.h"

#include "Error.h"

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace Pallesk {

struct CancellationToken::State {
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    // Starts at 1 because an id of 0 marks a registration that holds nothing.
    unsigned long long nextId = 1;
    std::map<unsigned long long, std::function<void()>> callbacks;
    // Owned by the child's state, so the callbacks leave the parents when the child goes.
    std::vector<CancellationRegistration> parentLinks;
};

CancellationToken::CancellationToken() : m_state(std::make_shared<State>()) {}

void CancellationToken::cancel() const
{
    std::map<unsigned long long, std::function<void()>> callbacks;
    {
        std::lock_guard lock(m_state->mutex);
        // Only the first call gets past this, so a stored callback runs at most once.
        if (m_state->cancelled.exchange(true))
            return;
        // Taken out under the lock but run after it, so a callback may use this token or drop a
        // registration without deadlock. From here on reset() no longer finds these callbacks and
        // does not hold them back.
        callbacks.swap(m_state->callbacks);
    }
    for (auto& [id, callback] : callbacks)
        callback();
}

bool CancellationToken::isCancelled() const
{
    return m_state->cancelled.load(std::memory_order_acquire);
}

void CancellationToken::throwIfCancelled() const
{
    if (isCancelled())
        throw CancellationError();
}

CancellationRegistration CancellationToken::onCancel(std::function<void()> callback) const
{
    {
        std::lock_guard lock(m_state->mutex);
        // Checked under the mutex that cancel() holds while setting the flag, so a callback is
        // either stored in time for cancel() or run below, never lost.
        if (!m_state->cancelled.load()) {
            const auto id = m_state->nextId++;
            m_state->callbacks.emplace(id, std::move(callback));
            return CancellationRegistration(m_state, id);
        }
    }
    // Already cancelled: the callback runs on the caller's thread before this returns, and the
    // registration is empty.
    callback();
    return {};
}

CancellationToken CancellationToken::makeChild() const
{
    CancellationToken child;
    // Weak, so that the parent's callback does not keep an abandoned child alive. If the parent is
    // cancelled already, the child comes back cancelled.
    std::weak_ptr<State> weakChild = child.m_state;
    auto link = onCancel([weakChild] {
        if (auto state = weakChild.lock()) {
            CancellationToken token;
            token.m_state = state;
            token.cancel();
        }
    });
    std::lock_guard lock(child.m_state->mutex);
    child.m_state->parentLinks.push_back(std::move(link));
    return child;
}

CancellationRegistration::CancellationRegistration(std::weak_ptr<CancellationToken::State> state,
                                                   unsigned long long id)
    : m_state(std::move(state)), m_id(id)
{}

CancellationRegistration::CancellationRegistration(CancellationRegistration&& other) noexcept
    : m_state(std::move(other.m_state)), m_id(other.m_id)
{
    other.m_id = 0;
}

CancellationRegistration& CancellationRegistration::operator=(CancellationRegistration&& other) noexcept
{
    if (this != &other) {
        // Removes the callback held so far; otherwise it would stay in its token with no
        // registration to take it out.
        reset();
        m_state = std::move(other.m_state);
        m_id = other.m_id;
        other.m_id = 0;
    }
    return *this;
}

CancellationRegistration::~CancellationRegistration()
{
    reset();
}

void CancellationRegistration::reset()
{
    if (m_id == 0)
        return;
    if (auto state = m_state.lock()) {
        // Declared before the lock so that it is destroyed after unlocking: destroying what the
        // callback captured may run code that needs the same mutex.
        std::function<void()> removed;
        std::lock_guard lock(state->mutex);
        auto found = state->callbacks.find(m_id);
        if (found != state->callbacks.end()) {
            removed = std::move(found->second);
            state->callbacks.erase(found);
        }
    }
    m_state.reset();
    m_id = 0;
}

namespace {
thread_local std::optional<CancellationToken> currentToken;

const CancellationToken& neverCancelled()
{
    // Made once per thread, so asking outside a Scope does not build a new state each time.
    thread_local CancellationToken token;
    return token;
}
} // namespace

namespace CurrentCancellation {

CancellationToken token()
{
    return currentToken ? *currentToken : neverCancelled();
}

Scope::Scope(CancellationToken token) : m_previous(currentToken)
{
    currentToken = std::move(token);
}

Scope::~Scope()
{
    // Restoring the earlier token lets scopes nest; they must end on the thread that opened them,
    // innermost first.
    currentToken = std::move(m_previous);
}

} // namespace CurrentCancellation

void checkCancelled()
{
    CurrentCancellation::token().throwIfCancelled();
}

bool isCurrentJobCancelled()
{
    return CurrentCancellation::token().isCancelled();
}

} // namespace Pallesk
