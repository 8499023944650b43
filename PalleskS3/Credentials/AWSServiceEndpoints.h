#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace Pallesk {

// How the addresses of the AWS services that the program forms itself are made: the regional STS host and
// the single sign-on OIDC and portal hosts, "https://<service>.<region>.<domain>". The domain is the setting
// "AWSServiceDomain" (default "amazonaws.com"). Tests send these addresses to loopback stand-ins with the
// HTTP client's address overrides.
struct AWSServiceEndpoints {
    QString domain = QStringLiteral("amazonaws.com");

    // The endpoints of the standard settings.
    [[nodiscard]] static AWSServiceEndpoints standard();

    // "https://<prefix><region>.<domain>" with the path, or none when the region cannot stand in a host name.
    [[nodiscard]] std::optional<QUrl> url(const QString& hostPrefix, const QString& region,
                                          const QString& path) const;
};

} // namespace Pallesk
