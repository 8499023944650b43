/*
 * Supplies AWS keys from a source, keeping the last ones and letting concurrent callers share one
 * fetch. credentials() answers from the stored keys or joins the running fetch, starting one on
 * its own thread if there is none, and then waits until it is done or the caller is cancelled. The
 * stored keys and the current fetch are guarded by one mutex, which is not held while the keys are
 * being obtained. The other entry points do their work directly on the calling thread and store
 * nothing.
 */
#include "AWSCredentialProvider.h"

#include "AWSAssumeRole.h"
#include "AWSServiceRequest.h"
#include "CancellationToken.h"
#include "Error.h"
#include "Jobs.h"

#include <condition_variable>
#include <mutex>

namespace Pallesk {

namespace {

constexpr qint64 reuseMarginSeconds = 300;

// The result of one fetch, guarded by State's mutex. Once done is set, either keys or error is
// filled. Waiters read their answer from here, so it still reaches them after State has let go of
// the fetch or a newer one has begun.
struct Fetch {
    bool done = false;
    std::optional<AWSCredentials> keys;
    std::exception_ptr error;
};

} // namespace

// Held through a shared pointer by the provider and by the fetch thread, so a running fetch can
// outlive the provider. Source and services don't change after construction and are read without
// the mutex.
struct AWSCredentialProvider::State {
    AWSCredentialSource source;
    Services services;
    // Must stay declared after services: members are initialised in declaration order, and the
    // default store is built from the session, endpoints and clock in there.
    AWSSSOTokenStore ssoTokenStore;

    std::mutex mutex;
    std::condition_variable changed;
    std::optional<AWSCredentials> currentCredentials;
    std::shared_ptr<Fetch> fetch;

    // The parameters hide the members of the same name and have been moved from by the time the
    // store is built, hence this->services.
    State(AWSCredentialSource source, Services services)
        : source(std::move(source)), services(std::move(services)),
          ssoTokenStore(this->services.ssoTokenStore.value_or(AWSSSOTokenStore(
              AWSSSOTokenCache(), this->services.session, this->services.endpoints, this->services.clock)))
    {}
};

AWSCredentials runProcessWith(const AWSCredentialProvider::State& state, const QString& command)
{
    const auto& run = state.services.runShellCommand;
    const AWSCredentialProcess::CommandResult result =
        run ? run(command) : AWSCredentialProcess::runShellCommand(command);
    return AWSCredentialProcess::credentialsFromOutput(result.exitStatus, result.standardOutput,
                                                       result.standardError);
}

AWSCredentials assumeRoleWith(const AWSCredentialProvider::State& state, const AWSRoleSettings& settings,
                              const AWSCredentials& baseKeys)
{
    const AWSCredentialProvider::Services& services = state.services;
    const auto exchange =
        AWSAssumeRole::request(settings, baseKeys, services.endpoints, services.clock->currentDate());
    const HttpResponse response = sendAWSServiceRequest(*services.session, exchange.request, exchange.body);
    return AWSAssumeRole::credentialsFromAnswer(settings.roleARN, response.statusCode, response.body);
}

// Recursion resolves a chain of roles from its base. For role B on role A on plain keys, the keys
// sign the request for A, and A's keys then sign the one for B. Each case dereferences the
// accessor that belongs to its kind; the others would be null.
AWSCredentials fetchWith(const AWSCredentialProvider::State& state, const AWSCredentialSource& source)
{
    switch (source.kind()) {
    case AWSCredentialSource::Kind::keys:
        return *source.keys();
    case AWSCredentialSource::Kind::process:
        return runProcessWith(state, *source.command());
    case AWSCredentialSource::Kind::assumedRole:
        return assumeRoleWith(state, *source.roleSettings(), fetchWith(state, *source.baseSource()));
    case AWSCredentialSource::Kind::sso:
        return state.ssoTokenStore.roleCredentials(*source.ssoSettings());
    }
    throw GenericError(QStringLiteral("Unknown credential source."));
}

AWSCredentialProvider::AWSCredentialProvider(AWSCredentialSource source, Services services)
    : m_state(std::make_shared<State>(std::move(source), std::move(services)))
{}

AWSCredentialProvider::~AWSCredentialProvider() = default;

const AWSCredentialSource& AWSCredentialProvider::source() const
{
    return m_state->source;
}

AWSCredentials AWSCredentialProvider::credentials()
{
    // A local copy keeps the state alive for the whole wait. It is declared before the lock, so
    // the mutex is released before the state can go.
    const auto state = m_state;
    std::unique_lock lock(state->mutex);
    if (const auto& current = state->currentCredentials) {
        // Keys without an expiry are reused for good. Keys expiring at 12:05:00 are still reused
        // at 12:00:00 with exactly 300000 ms left, but a millisecond later a new fetch starts.
        if (!current->expiresAt ||
            state->services.clock->currentDate().msecsTo(*current->expiresAt) >= reuseMarginSeconds * 1000)
            return *current;
    }
    // The caller keeps its own pointer because the thread clears state->fetch when it finishes.
    std::shared_ptr<Fetch> fetch = state->fetch;
    if (!fetch) {
        fetch = std::make_shared<Fetch>();
        state->fetch = fetch;
        // The fetch belongs to no caller: it runs under a token of its own and stores its keys itself.
        Jobs::startThread(CancellationToken(), [state, fetch] {
            std::optional<AWSCredentials> keys;
            std::exception_ptr error;
            // An exception leaving a thread would end the program, so it is caught here and passed
            // on to the waiters.
            try {
                keys = fetchWith(*state, state->source);
            } catch (...) {
                error = std::current_exception();
            }
            // Keys, result and the cleared fetch change under one lock, so no caller sees half of
            // them. After a failure the next caller starts a fresh fetch, as the error is not kept
            // in State.
            std::lock_guard guard(state->mutex);
            if (keys)
                state->currentCredentials = keys;
            fetch->keys = keys;
            fetch->error = error;
            fetch->done = true;
            state->fetch.reset();
            state->changed.notify_all();
        });
    }
    const CancellationToken token = CurrentCancellation::token();
    const auto registration = token.onCancel([state] {
        // Taking the mutex keeps this wake-up from falling between a waiter's check and its sleep,
        // where it would be lost.
        std::lock_guard guard(state->mutex);
        state->changed.notify_all();
    });
    state->changed.wait(lock, [&] { return fetch->done || token.isCancelled(); });
    // The finished fetch is checked first, so a caller cancelled just as the keys arrive still
    // gets them.
    if (!fetch->done)
        throw CancellationError();
    if (fetch->error)
        std::rethrow_exception(fetch->error);
    return *fetch->keys;
}

// Two calls at once do the work twice, and credentials() doesn't see the keys obtained here.
AWSCredentials AWSCredentialProvider::fetchCredentials(const AWSCredentialSource& source) const
{
    return fetchWith(*m_state, source);
}

AWSCredentials AWSCredentialProvider::runCredentialProcess(const QString& command) const
{
    return runProcessWith(*m_state, command);
}

AWSCredentials AWSCredentialProvider::assumeRole(const AWSRoleSettings& settings,
                                                 const AWSCredentials& baseKeys) const
{
    return assumeRoleWith(*m_state, settings, baseKeys);
}

} // namespace Pallesk
