// Upload pages of S3FileSystemProvider: a signed browser form for one folder, rendered into a page that is
// stored in the bucket under uploadPagePrefix and handed out as a presigned link; earlier pages whose expiry
// has passed are removed on the way.
#include "S3FileSystemProvider.h"

#include "AWSCredentialProvider.h"
#include "AWSSigner.h"
#include "CancellationToken.h"
#include "S3Client.h"
#include "S3Error.h"
#include "S3ListingPages.h"
#include "S3Service.h"
#include "S3UploadPage.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QUuid>

#include <cmath>

namespace Pallesk {

namespace {

// 5 GiB, the size S3 accepts in a single upload; it becomes the upper end of the policy's
// content-length-range.
constexpr qint64 largestUpload = 5'368'709'120;

// The form's own field that every upload must carry, so that nothing posted through a page is shown inline
// from the bucket's address.
const S3FormField attachmentField{QStringLiteral("Content-Disposition"), QStringLiteral("attachment")};

// The signed rules that S3 checks on each post. The key must start with the folder's prefix, which
// keeps uploads inside that folder, and the Content-Disposition must equal attachmentField
// exactly. S3 refuses posts with form fields that the policy doesn't cover, so a field added to
// the form needs a condition here as well.
QList<QJsonValue> policyConditions(const QString& bucket, const QString& keyPrefix)
{
    return {
        QJsonObject{{QStringLiteral("bucket"), bucket}},
        QJsonArray{QStringLiteral("starts-with"), QStringLiteral("$key"), keyPrefix},
        QJsonArray{QStringLiteral("starts-with"), QStringLiteral("$Content-Type"), QString()},
        QJsonArray{QStringLiteral("content-length-range"), 0, largestUpload},
        QJsonObject{{attachmentField.name, attachmentField.value}},
    };
}

// The expiry a page's name begins with, in seconds since 1970, or none for a name that doesn't.
std::optional<double> pageExpiry(QString key)
{
    while (key.endsWith(u'/'))
        key.chop(1);
    const QString name = S3FileSystemProvider::itemName(key);
    // For "1714566645-<uuid>.html" the first piece is "1714566645"; the dashes inside the UUID
    // don't matter.
    const QStringList pieces = name.split(u'-', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = pieces.first().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

S3FileSystemProvider::SignedLink S3FileSystemProvider::createUploadPage(const QString& folderPath,
                                                                        const std::optional<QString>& message,
                                                                        qint64 lifetimeSeconds)
{
    const auto [bucket, key] = bucketAndKey(folderPath);
    if (!bucket || key.isEmpty())
        throw S3Error::uploadRequestNeedsAFolder();
    // A client without an endpoint passes this check, since forEndpoint treats a missing endpoint
    // as Amazon.
    if (const auto& endpoint = m_client->endpoint();
        endpoint && S3Service::forEndpoint(endpoint->host()) == S3Service::Case::cloudflareR2)
        throw S3Error::uploadRequestsUnsupported(m_displayName);

    S3UploadForm form;
    form.keyPrefix = key + u'/';
    // One instant serves for the lifetime, the expiry and the signature, so the three can't drift
    // apart while the credentials and region are fetched.
    const QDateTime signedAt = now();
    const AWSCredentials keys = m_client->credentialProvider()->credentials();
    const QString region = m_client->region(*bucket);
    form.expiresAt = signedAt.addSecs(signedLifetime(lifetimeSeconds, keys, signedAt));
    // No key is given because the browser posts to the bucket's own address and sends the key as a
    // form field.
    form.actionURL = m_client->makeURL(*bucket, std::nullopt, {}, region);
    form.fields = {attachmentField};
    form.fields += AWSSigner(keys, region, QStringLiteral("s3"))
                       .postPolicyFields(policyConditions(*bucket, form.keyPrefix), form.expiresAt, signedAt);

    // Runs before the new page is stored. Failures in it are swallowed and don't stop the new
    // page, but a cancel does.
    removeExpiredUploadPages(*bucket);

    // The expiry must stay in front, in whole seconds and followed by a dash, since pageExpiry
    // reads it back from there. The UUID keeps pages that expire in the same second apart.
    const QString pageKey = uploadPagePrefix + QString::number(form.expiresAt.toSecsSinceEpoch()) + u'-' +
                            QUuid::createUuid().toString(QUuid::WithoutBraces).toLower() +
                            QStringLiteral(".html");
    S3Request request;
    request.method = "PUT";
    request.bucket = *bucket;
    request.key = pageKey;
    request.addHeader("Content-Type", "text/html; charset=utf-8");
    request.addHeader("Cache-Control", "no-store");
    request.body = uploadPageHTML(form, itemName(key), message).toUtf8();
    request.successMayHoldError = true;
    (void)m_client->request(request);

    SignedLink link = presignedGET(*bucket, pageKey, lifetimeSeconds, now());
    // The link is signed a little later than the form and may outlast it. With an hour's lifetime,
    // a form signed at 12:00:00 and a link signed at 12:00:02, the reported expiry is 13:00:00,
    // when the form stops working.
    link.expiresAt = std::min(link.expiresAt, form.expiresAt);
    return link;
}

void S3FileSystemProvider::removeExpiredUploadPages(const QString& bucket)
{
    // All keys are collected before the first delete, so the paging isn't disturbed by objects
    // that vanish under it.
    QStringList keys;
    try {
        std::optional<QString> token;
        S3ListingPages pages;
        do {
            const ListPage page = listPage(bucket, uploadPagePrefix, std::nullopt, std::nullopt, token);
            for (const ObjectEntry& entry : page.entries)
                keys.append(entry.key);
            token = followedToken(pages, page);
        } while (token);
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        // Cleaning up is optional: if the pages can't be listed, for instance because the key has
        // no list permission, they stay until a later call.
        return;
    }
    const double current = double(now().toMSecsSinceEpoch()) / 1000.0;
    for (const QString& key : keys) {
        const auto expiry = pageExpiry(key);
        // Objects whose names don't begin with a number are kept, as the prefix may hold something
        // other than upload pages.
        if (!expiry || *expiry >= current)
            continue;
        S3Request request;
        request.method = "DELETE";
        request.bucket = bucket;
        request.key = key;
        // Each delete stands alone, so one failure doesn't keep the remaining expired pages from
        // being removed.
        try {
            (void)m_client->request(request);
        } catch (const CancellationError&) {
            throw;
        } catch (...) {
        }
    }
}

} // namespace Pallesk
