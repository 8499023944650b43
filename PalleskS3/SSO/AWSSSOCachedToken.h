#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Pallesk {

// One file of the single sign-on token cache, with the members the AWS command-line tools use.
struct AWSSSOCachedToken {
    std::optional<QString> startUrl;
    std::optional<QString> region;
    QString accessToken;
    QString expiresAt;
    std::optional<QString> refreshToken;
    std::optional<QString> clientId;
    std::optional<QString> clientSecret;
    std::optional<QString> registrationExpiresAt;

    // None when a required member is missing or any listed member is not a text.
    [[nodiscard]] static std::optional<AWSSSOCachedToken> fromJson(const QByteArray& json);
    // Compact JSON, members sorted, absent ones left out.
    [[nodiscard]] QByteArray toJson() const;

    friend bool operator==(const AWSSSOCachedToken&, const AWSSSOCachedToken&) = default;
};

} // namespace Pallesk
