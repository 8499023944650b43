#pragma once

#include "AWSCredentialSource.h"

#include <optional>

namespace Pallesk {

// One resolved profile of the AWS configuration files. At most one of credentialSource and
// unsupportedCredentialSource is present; the phrase follows the words "signs in by".
struct AWSProfile {
    QString name;
    std::optional<QString> region;
    std::optional<QString> endpoint;
    std::optional<AWSCredentialSource> credentialSource;
    std::optional<QString> unsupportedCredentialSource;

    friend bool operator==(const AWSProfile&, const AWSProfile&) = default;
};

} // namespace Pallesk
