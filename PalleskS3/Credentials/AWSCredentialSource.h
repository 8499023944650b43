#pragma once

#include "AWSCredentials.h"
#include "AWSRoleSettings.h"
#include "AWSSSOSettings.h"

#include <memory>

namespace Pallesk {

// Where the keys of an S3 connection come from: the keys themselves, a credential process, a role assumed
// with the keys of another source (so chains of roles), or a single sign-on role. An immutable value whose
// payload is shared between copies.
class AWSCredentialSource {
public:
    enum class Kind { keys, process, assumedRole, sso };

    [[nodiscard]] static AWSCredentialSource fromKeys(AWSCredentials credentials);
    [[nodiscard]] static AWSCredentialSource fromProcess(QString command);
    [[nodiscard]] static AWSCredentialSource fromAssumedRole(AWSRoleSettings settings,
                                                             AWSCredentialSource base);
    [[nodiscard]] static AWSCredentialSource fromSSO(AWSSSOSettings settings);

    [[nodiscard]] Kind kind() const;
    // The payload of each case; null for the other cases.
    [[nodiscard]] const AWSCredentials* keys() const;
    [[nodiscard]] const QString* command() const;
    [[nodiscard]] const AWSRoleSettings* roleSettings() const;
    [[nodiscard]] const AWSCredentialSource* baseSource() const;
    [[nodiscard]] const AWSSSOSettings* ssoSettings() const;

    friend bool operator==(const AWSCredentialSource& a, const AWSCredentialSource& b);

private:
    struct Payload;
    explicit AWSCredentialSource(std::shared_ptr<const Payload> payload);

    std::shared_ptr<const Payload> m_payload;
};

} // namespace Pallesk
