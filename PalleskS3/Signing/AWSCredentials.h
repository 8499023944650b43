#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace Pallesk {

// One set of AWS keys. Temporary keys carry a session token and usually an expiry.
struct AWSCredentials {
    QString accessKeyID;
    QString secretAccessKey;
    std::optional<QString> sessionToken;
    std::optional<QDateTime> expiresAt;

    friend bool operator==(const AWSCredentials&, const AWSCredentials&) = default;
};

} // namespace Pallesk
