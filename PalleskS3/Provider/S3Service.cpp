/*
 * Tells apart the S3-compatible services and derives their names, regions and endpoint addresses.
 * Most answers are a switch over the stored case, while forEndpoint goes the other way and finds
 * the case from the host a user typed. Both directions build on the same domain functions, so a
 * changed domain setting affects recognition and generated addresses alike.
 */
#include "S3Service.h"

#include "Defaults.h"

#include <QUrl>

namespace Pallesk {

namespace {

// Reads the setting again on each call; a missing or empty value falls back to the standard
// domain, so clearing a setting can't leave a bare suffix behind.
QString domainSetting(const char* key, const char* standard)
{
    const auto value = Defaults::standard().string(QString::fromLatin1(key));
    return value && !value->isEmpty() ? *value : QString::fromLatin1(standard);
}

QString r2Domain()
{
    return domainSetting("S3ServiceDomainR2", "cloudflarestorage.com");
}
QString b2Domain()
{
    return domainSetting("S3ServiceDomainB2", "backblazeb2.com");
}
QString wasabiDomain()
{
    return domainSetting("S3ServiceDomainWasabi", "wasabisys.com");
}
QString spacesDomain()
{
    return domainSetting("S3ServiceDomainSpaces", "digitaloceanspaces.com");
}

const QString exampleHostAndPort = QStringLiteral("s3.example.com:9000");

} // namespace

QList<S3Service> S3Service::allCases()
{
    return {Case::amazon, Case::cloudflareR2,       Case::backblazeB2,
            Case::wasabi, Case::digitalOceanSpaces, Case::other};
}

QString S3Service::rawValue() const
{
    switch (m_case) {
    case Case::amazon:
        return QStringLiteral("amazon");
    case Case::cloudflareR2:
        return QStringLiteral("cloudflareR2");
    case Case::backblazeB2:
        return QStringLiteral("backblazeB2");
    case Case::wasabi:
        return QStringLiteral("wasabi");
    case Case::digitalOceanSpaces:
        return QStringLiteral("digitalOceanSpaces");
    case Case::other:
        break;
    }
    // Placed after the switch so that the function returns on each path, while the switch itself
    // has no default and the compiler can point out a newly added case.
    return QStringLiteral("other");
}

std::optional<S3Service> S3Service::fromRawValue(const QString& rawValue)
{
    // Searches by rawValue, so the text of a case is written in one place only; a case missing
    // from allCases would not be read back.
    for (const S3Service service : allCases()) {
        if (service.rawValue() == rawValue)
            return service;
    }
    return std::nullopt;
}

S3Service S3Service::forEndpoint(const std::optional<QString>& endpointText)
{
    if (!endpointText || endpointText->isEmpty())
        return Case::amazon;
    // Without a scheme, QUrl would read the part of "s3.example.com:9000" before the colon as the
    // scheme and find no host.
    const QString full = endpointText->contains(QStringLiteral("://"))
                             ? *endpointText
                             : QStringLiteral("https://") + *endpointText;
    const QUrl url(full);
    QString host = url.isValid() ? url.host(QUrl::FullyEncoded).toLower() : QString();
    // Text that yields no host is matched as it was typed, in lower case.
    if (host.isEmpty())
        host = endpointText->toLower();
    // The suffixes begin with a dot so that only subdomains match: "abc.r2.cloudflarestorage.com"
    // is R2, while "notwasabisys.com" is not Wasabi.
    if (host.endsWith(QStringLiteral(".r2.") + r2Domain()))
        return Case::cloudflareR2;
    if (host.endsWith(u'.' + b2Domain()))
        return Case::backblazeB2;
    if (host.endsWith(u'.' + wasabiDomain()))
        return Case::wasabi;
    if (host.endsWith(u'.' + spacesDomain()))
        return Case::digitalOceanSpaces;
    return Case::other;
}

QString S3Service::displayName() const
{
    switch (m_case) {
    case Case::amazon:
        return QStringLiteral("Amazon S3");
    case Case::cloudflareR2:
        return QStringLiteral("Cloudflare R2");
    case Case::backblazeB2:
        return QStringLiteral("Backblaze B2");
    case Case::wasabi:
        return QStringLiteral("Wasabi");
    case Case::digitalOceanSpaces:
        return QStringLiteral("DigitalOcean Spaces");
    case Case::other:
        break;
    }
    return QStringLiteral("Other S3-Compatible");
}

std::optional<QString> S3Service::defaultRegion() const
{
    // Backblaze B2 and Spaces have no default because their region is part of the host name and
    // has to come from the user. Amazon, Wasabi and other services share the last branch.
    switch (m_case) {
    case Case::cloudflareR2:
        return QStringLiteral("auto");
    case Case::backblazeB2:
    case Case::digitalOceanSpaces:
        return std::nullopt;
    default:
        return QStringLiteral("us-east-1");
    }
}

std::optional<QString> S3Service::fixedRegion() const
{
    if (m_case == Case::cloudflareR2)
        return QStringLiteral("auto");
    return std::nullopt;
}

QString S3Service::regionPlaceholder() const
{
    switch (m_case) {
    case Case::backblazeB2:
        return QStringLiteral("us-west-004");
    case Case::digitalOceanSpaces:
        return QStringLiteral("nyc3");
    default:
        return QStringLiteral("us-east-1");
    }
}

std::optional<QString> S3Service::endpoint(const QString& region) const
{
    switch (m_case) {
    case Case::backblazeB2:
        return QStringLiteral("https://s3.") + region + u'.' + b2Domain();
    case Case::wasabi:
        return QStringLiteral("https://s3.") + region + u'.' + wasabiDomain();
    case Case::digitalOceanSpaces:
        return QStringLiteral("https://") + region + u'.' + spacesDomain();
    default:
        return std::nullopt;
    }
}

bool S3Service::endpointFollowsRegion() const
{
    // Asks endpoint with a sample region, so the two methods can't disagree about which services
    // have a regional address.
    return endpoint(regionPlaceholder()).has_value();
}

bool S3Service::needsEndpoint() const
{
    // For these two, endpoint can't build an address: an R2 host holds the account ID, and another
    // service's host is unknown.
    return m_case == Case::cloudflareR2 || m_case == Case::other;
}

QString S3Service::endpointPlaceholder() const
{
    if (m_case == Case::cloudflareR2)
        return QStringLiteral("https://ACCOUNT_ID.r2.") + r2Domain();
    return exampleHostAndPort;
}

} // namespace Pallesk
