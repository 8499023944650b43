/*
 * Builds the https address of a regional AWS service from a host prefix, a region and a domain,
 * which a non-empty setting can replace.
 */
#include "AWSServiceEndpoints.h"

#include "Defaults.h"

#include <QRegularExpression>

namespace Pallesk {

AWSServiceEndpoints AWSServiceEndpoints::standard()
{
    AWSServiceEndpoints endpoints;
    if (const auto domain = Defaults::standard().string(QStringLiteral("AWSServiceDomain"));
        domain && !domain->isEmpty())
        endpoints.domain = *domain;
    return endpoints;
}

std::optional<QUrl> AWSServiceEndpoints::url(const QString& hostPrefix, const QString& region,
                                             const QString& path) const
{
    // One host label: letters, digits and inner hyphens.
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    // The region becomes part of the host, so a dot, slash or "@" in it could lead to another
    // host.
    if (!label.match(region).hasMatch())
        return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    // The prefix brings its own final dot: "sts." and "EU-West-1" begin the host with
    // "sts.eu-west-1.".
    url.setHost(hostPrefix + region.toLower() + u'.' + domain);
    url.setPath(path);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace Pallesk
