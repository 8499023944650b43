#pragma once

#include "AWSCredentials.h"
#include "AWSRequest.h"
#include "S3FormField.h"

#include <QJsonValue>
#include <QList>

namespace Pallesk {

// Signature Version 4 ("AWS4-HMAC-SHA256") for one set of keys, region and service: header signing of a
// request, presigned URLs, browser POST policies. Pure functions, safe on any thread.
class AWSSigner {
public:
    AWSSigner(AWSCredentials credentials, QString region, QString service);

    [[nodiscard]] const AWSCredentials& credentials() const { return m_credentials; }
    [[nodiscard]] const QString& region() const { return m_region; }
    [[nodiscard]] const QString& service() const { return m_service; }

    // Adds "x-amz-date", "x-amz-content-sha256", "x-amz-security-token" (temporary keys) and "Authorization".
    void sign(AWSRequest& request, const QString& payloadHash, const QDateTime& date) const;
    // The URL with the query-string signature; only the host is signed, over "UNSIGNED-PAYLOAD".
    [[nodiscard]] QUrl presignedURL(const QUrl& url, const QString& method, qint64 expiresInSeconds,
                                    const QDateTime& date) const;
    // The fields of a browser upload form: the algorithm, credential, date, token, policy and signature.
    [[nodiscard]] QList<S3FormField> postPolicyFields(const QList<QJsonValue>& conditions,
                                                      const QDateTime& expiration,
                                                      const QDateTime& date) const;

    // An object key percent-encoded for a URL path: each "/"-separated piece (empty ones kept) encoded.
    [[nodiscard]] static QString encodePath(const QString& key);
    // Every character outside "A-Za-z0-9-._~" as %XX escapes of its UTF-8 bytes.
    [[nodiscard]] static QString percentEncoded(const QString& text);

    // The steps, open for tests against published examples.
    [[nodiscard]] static QString amzDate(const QDateTime& date);
    [[nodiscard]] QByteArray signingKey(const QString& dateStamp) const;
    [[nodiscard]] static QString canonicalQuery(const QUrl& url);
    [[nodiscard]] static QString canonicalURI(const QUrl& url);
    [[nodiscard]] static QString hostEntry(const QUrl& url);
    [[nodiscard]] QString canonicalRequest(const AWSRequest& request, const QString& payloadHash) const;

private:
    [[nodiscard]] QString credentialScope(const QString& dateStamp) const;
    [[nodiscard]] QString signature(const QString& dateStamp, const QString& amzDate, const QString& scope,
                                    const QString& canonicalRequest) const;

    AWSCredentials m_credentials;
    QString m_region;
    QString m_service;
};

} // namespace Pallesk
