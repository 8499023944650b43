// The addresses of S3FileSystemProvider's objects for use outside the program: plain web addresses and
// presigned download links. Nothing here sends a request; only the keys may be fetched.
#include "S3FileSystemProvider.h"

#include "AWSCredentialProvider.h"
#include "AWSSigner.h"
#include "S3Client.h"
#include "S3Error.h"

#include <cmath>

namespace Pallesk {

qint64 S3FileSystemProvider::signedLifetime(qint64 requested, const AWSCredentials& keys,
                                            const QDateTime& date)
{
    qint64 seconds = std::min(requested, maximumLinkLifetime);
    if (keys.expiresAt) {
        const auto left = qint64(std::floor(double(date.msecsTo(*keys.expiresAt)) / 1000.0));
        seconds = std::min(seconds, left);
    }
    return std::max<qint64>(seconds, 1);
}

// A bucket without a key has no address here, and an S3Error while building one also gives none.
std::optional<QUrl> S3FileSystemProvider::webURL(const QString& path) const
{
    const auto [bucket, key] = bucketAndKey(path);
    if (!bucket || key.isEmpty())
        return std::nullopt;
    try {
        return m_client->objectURL(*bucket, key);
    } catch (const S3Error&) {
        return std::nullopt;
    }
}

S3FileSystemProvider::SignedLink S3FileSystemProvider::presignedGET(const QString& bucket, const QString& key,
                                                                    qint64 validitySeconds,
                                                                    const QDateTime& date)
{
    // The same keys and date serve both the lifetime and the signature, so the expiry returned
    // matches the link even when the lifetime was cut.
    const AWSCredentials keys = m_client->credentialProvider()->credentials();
    const qint64 seconds = signedLifetime(validitySeconds, keys, date);
    const AWSSigner signer(keys, m_client->region(bucket), QStringLiteral("s3"));
    const QUrl object = m_client->objectURL(bucket, key);
    return {signer.presignedURL(object, QStringLiteral("GET"), seconds, date), date.addSecs(seconds)};
}

S3FileSystemProvider::SignedLink S3FileSystemProvider::downloadLink(const QString& path,
                                                                    qint64 validitySeconds)
{
    const auto [bucket, key] = bucketAndKey(path);
    // Unlike webURL, this throws when the path names no object.
    if (!bucket || key.isEmpty())
        throw S3Error::linkNeedsAFile(bucket.value_or(QString()));
    return presignedGET(*bucket, key, validitySeconds, now());
}

} // namespace Pallesk
