#pragma once

#include "AWSCredentialSource.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <optional>

namespace Pallesk {

// What a saved S3 server remembers: the profile or access key that signs in, and optionally the region, the
// endpoint of a service other than AWS and one bucket to stay in. The secret key lives in the keyring.
struct S3Destination {
    std::optional<QString> profileName;
    std::optional<QString> accessKeyID;
    std::optional<QString> region;
    std::optional<QString> endpoint;
    std::optional<QString> bucket;

    // The key saved servers of this kind are stored under.
    static inline const QString kindKey = QStringLiteral("s3");

    static inline const QString defaultRegion = QStringLiteral("us-east-1");
    // The keyring service under which secret access keys are kept, one item per access key ID, and the one
    // they were kept under before (read, moved over and deleted).
    static inline const QString keyringService = QStringLiteral("com.wexfold.Pallesk.s3");
    static inline const QString olderKeyringService = QStringLiteral("com.quenlib.Pallesk.s3");

    // What a destination resolves to: where the keys come from, the region and the validated endpoint.
    struct ResolvedSettings {
        AWSCredentialSource credentialSource;
        QString region;
        std::optional<QUrl> endpoint;
    };

    // The stored form: only the keys of present fields.
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static S3Destination fromJson(const QJsonObject& object);

    // The saved server's web address: "s3:" with the present fields as query items and the start folder as
    // the path ("s3:/photos/2024?accessKeyID=AK&endpoint=minio.local:9000"). The secret is never part of it.
    [[nodiscard]] QUrl address(const QString& startPath = {}) const;
    [[nodiscard]] static S3Destination fromAddress(const QUrl& address);

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString providerID() const;

    // Throws S3Error (missingCredentials, unsupportedCredentialSource, invalidEndpoint).
    [[nodiscard]] ResolvedSettings resolve(const std::optional<QString>& secretAccessKey,
                                           const QString& configFilePath,
                                           const QString& credentialsFilePath) const;
    // An http or https address with a host; text without a scheme is taken as https.
    [[nodiscard]] static std::optional<QUrl> endpointURL(const std::optional<QString>& text);

    friend bool operator==(const S3Destination&, const S3Destination&) = default;
};

} // namespace Pallesk
