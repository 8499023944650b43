/*
 * Turns the saved fields of an S3 server into JSON, an address, display texts and connection
 * settings. The address is built on the JSON form in both directions, so a field added to toJson
 * and fromJson travels in the address as well. resolve takes the credentials either from the named
 * profile or from the access key pair, and passes endpoint texts through endpointURL for checking.
 */
#include "S3Destination.h"

#include "AWSProfiles.h"
#include "S3Error.h"
#include "TextTrimming.h"

namespace Pallesk {

namespace {

const QString profileNameKey = QStringLiteral("profileName");
const QString accessKeyIDKey = QStringLiteral("accessKeyID");
const QString regionKey = QStringLiteral("region");
const QString endpointKey = QStringLiteral("endpoint");
const QString bucketKey = QStringLiteral("bucket");

void put(QJsonObject& object, const QString& key, const std::optional<QString>& value)
{
    if (value)
        object.insert(key, *value);
}

std::optional<QString> take(const QJsonObject& object, const QString& key)
{
    // A value of another type counts as absent; a missing key gives an undefined value and ends
    // the same way.
    const auto value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

QJsonObject S3Destination::toJson() const
{
    QJsonObject object;
    put(object, profileNameKey, profileName);
    put(object, accessKeyIDKey, accessKeyID);
    put(object, regionKey, region);
    put(object, endpointKey, endpoint);
    put(object, bucketKey, bucket);
    return object;
}

S3Destination S3Destination::fromJson(const QJsonObject& object)
{
    // The values fill the fields in declaration order, so a reordered struct needs the same order
    // here.
    return {take(object, profileNameKey), take(object, accessKeyIDKey), take(object, regionKey),
            take(object, endpointKey), take(object, bucketKey)};
}

QUrl S3Destination::address(const QString& startPath) const
{
    QUrl url;
    url.setScheme(QStringLiteral("s3"));
    url.setPath(startPath);
    QUrlQuery query;
    const QJsonObject fields = toJson();
    // Values are encoded once here and decoded once in fromAddress: "a&b" travels as "a%26b" and
    // can't be split into two items.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        query.addQueryItem(it.key(), QString::fromUtf8(QUrl::toPercentEncoding(it.value().toString())));
    url.setQuery(query);
    return url;
}

S3Destination S3Destination::fromAddress(const QUrl& address)
{
    const QUrlQuery query(address);
    QJsonObject fields;
    // Names fromJson doesn't ask for are dropped, and the last of repeated names wins.
    for (const auto& [name, value] : query.queryItems(QUrl::FullyEncoded))
        fields.insert(name, QUrl::fromPercentEncoding(value.toUtf8()));
    return fromJson(fields);
}

QString S3Destination::title() const
{
    if (bucket)
        return *bucket;
    if (profileName)
        return QStringLiteral("S3 (") + *profileName + u')';
    return QStringLiteral("S3");
}

QString S3Destination::providerID() const
{
    QString text = QStringLiteral("s3://");
    text += profileName ? QStringLiteral("profile:") + *profileName : accessKeyID.value_or(QString());
    text += u'@' + endpoint.value_or(QStringLiteral("aws")) + u'/' + bucket.value_or(QString());
    return text;
}

std::optional<QUrl> S3Destination::endpointURL(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = trimmingWhitespaces(*text, TrimmedWhitespace::spacesAndTabs);
    if (trimmed.isEmpty())
        return std::nullopt;
    // Without a scheme, the parser would read "minio.local" in "minio.local:9000" as the scheme.
    const QString full =
        trimmed.contains(QStringLiteral("://")) ? trimmed : QStringLiteral("https://") + trimmed;
    const QUrl url(full, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) ||
        url.host().isEmpty())
        throw S3Error::invalidEndpoint(trimmed);
    return url;
}

S3Destination::ResolvedSettings S3Destination::resolve(const std::optional<QString>& secretAccessKey,
                                                       const QString& configFilePath,
                                                       const QString& credentialsFilePath) const
{
    // Checked before any credentials are looked up, so a bad endpoint of its own is the error
    // reported first.
    const auto ownEndpoint = endpointURL(endpoint);
    if (profileName) {
        const auto profile = AWSProfiles::profile(*profileName, configFilePath, credentialsFilePath);
        if (!profile)
            throw S3Error::missingCredentials(*profileName);
        if (profile->unsupportedCredentialSource)
            throw S3Error::unsupportedCredentialSource(*profileName, *profile->unsupportedCredentialSource);
        if (!profile->credentialSource)
            throw S3Error::missingCredentials(*profileName);
        // Presence decides, not content: an empty region of the destination still wins over the
        // profile's.
        const QString resolvedRegion = region.value_or(profile->region.value_or(defaultRegion));
        const auto resolvedEndpoint = ownEndpoint ? ownEndpoint : endpointURL(profile->endpoint);
        return {*profile->credentialSource, resolvedRegion, resolvedEndpoint};
    }
    if (!accessKeyID || accessKeyID->isEmpty() || !secretAccessKey || secretAccessKey->isEmpty())
        throw S3Error::missingCredentials(std::nullopt);
    const AWSCredentials keys{*accessKeyID, *secretAccessKey, std::nullopt, std::nullopt};
    return {AWSCredentialSource::fromKeys(keys), region.value_or(defaultRegion), ownEndpoint};
}

} // namespace Pallesk
