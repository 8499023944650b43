#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace Pallesk {

// How the addresses of the AWS services that the program forms itself are made: the regional STS host and
// the single sign-on OIDC and portal hosts, "<service>.<region>.<domain>". The domain is the setting
// "AWSServiceDomain" (default "amazonaws.com"). Tests reach loopback stand-ins with the domain "localhost",
// plain http and a port; plain http is only ever used for that domain, so keys and tokens never travel in the
// clear to anything but this computer.
struct AWSServiceEndpoints {
    QString domain = QStringLiteral("amazonaws.com");
    QString scheme = QStringLiteral("https");
    std::optional<int> port;

    // The endpoints of the standard settings.
    [[nodiscard]] static AWSServiceEndpoints standard();

    // "<prefix><region>.<domain>" with the path, or none when the region cannot stand in a host name.
    [[nodiscard]] std::optional<QUrl> url(const QString& hostPrefix, const QString& region,
                                          const QString& path) const;
};

} // namespace Pallesk
