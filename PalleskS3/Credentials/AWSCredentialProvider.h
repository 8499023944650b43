#pragma once

#include "AWSCredentialProcess.h"
#include "AWSCredentialSource.h"
#include "AWSSSOTokenStore.h"
#include "AWSServiceEndpoints.h"
#include "HttpSession.h"
#include "MonotonicClock.h"

#include <functional>
#include <memory>

namespace Pallesk {

// Hands out the keys of one credential source: the last keys while 300 seconds or more remain, else one fetch
// shared by every caller that asks meanwhile. The fetch runs on a thread of its own, so a caller that is
// cancelled stops waiting while the fetch goes on and its keys are kept. Safe from any thread; credentials()
// blocks and never runs on the main thread.
class AWSCredentialProvider {
public:
    // Runs one command line through /bin/sh.
    using ShellRunner = std::function<AWSCredentialProcess::CommandResult(const QString& commandLine)>;

    struct Services {
        std::shared_ptr<HttpSession> session;
        AWSServiceEndpoints endpoints = AWSServiceEndpoints::standard();
        std::shared_ptr<MonotonicClock> clock = MonotonicClock::system();
        // The single sign-on token store; by default the user's cache through the same session and clock.
        std::optional<AWSSSOTokenStore> ssoTokenStore;
        // Runs credential commands; AWSCredentialProcess::runShellCommand when empty.
        ShellRunner runShellCommand;
    };

    AWSCredentialProvider(AWSCredentialSource source, Services services);
    ~AWSCredentialProvider();
    AWSCredentialProvider(const AWSCredentialProvider&) = delete;
    AWSCredentialProvider& operator=(const AWSCredentialProvider&) = delete;

    [[nodiscard]] const AWSCredentialSource& source() const;
    [[nodiscard]] AWSCredentials credentials();
    // Keys for any source, without the cache: roles from the innermost outwards, each signed with the keys
    // just obtained.
    [[nodiscard]] AWSCredentials fetchCredentials(const AWSCredentialSource& source) const;
    [[nodiscard]] AWSCredentials runCredentialProcess(const QString& command) const;
    [[nodiscard]] AWSCredentials assumeRole(const AWSRoleSettings& settings,
                                            const AWSCredentials& baseKeys) const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace Pallesk
