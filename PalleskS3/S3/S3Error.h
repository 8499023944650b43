#pragma once

#include "AWSSSOSettings.h"
#include "Error.h"

#include <QSet>

namespace Pallesk {

// The one error type of S3 storage and of the AWS credential sources. Each kind carries what its texts need.
class S3Error final : public Error {
public:
    enum class Kind {
        invalidCredentials,
        bucketListUnanswered,
        missingCredentials,
        unsupportedCredentialSource,
        invalidEndpoint,
        ssoSignInRequired,
        ssoRequestFailed,
        credentialProcessFailed,
        assumeRoleFailed,
        bucketNameTaken,
        requestFailed,
        linkNeedsAFile,
        uploadRequestsUnsupported,
        noBucketsVisible,
        uploadRequestNeedsAFolder,
    };

    [[nodiscard]] static S3Error invalidCredentials(QString host, QString message);
    [[nodiscard]] static S3Error bucketListUnanswered(QString host);
    [[nodiscard]] static S3Error missingCredentials(std::optional<QString> profileName);
    [[nodiscard]] static S3Error unsupportedCredentialSource(QString profileName, QString source);
    [[nodiscard]] static S3Error invalidEndpoint(QString endpoint);
    [[nodiscard]] static S3Error ssoSignInRequired(AWSSSOSettings settings);
    [[nodiscard]] static S3Error ssoRequestFailed(QString message);
    [[nodiscard]] static S3Error credentialProcessFailed(QString message);
    [[nodiscard]] static S3Error assumeRoleFailed(QString roleARN, QString message);
    [[nodiscard]] static S3Error bucketNameTaken(QString name);
    [[nodiscard]] static S3Error requestFailed(int statusCode, std::optional<QString> code,
                                               std::optional<QString> message);
    // requestFailed for an Error document that came inside a 2xx answer (rejectErrorDocument).
    [[nodiscard]] static S3Error requestFailedInsideSuccess(int statusCode, std::optional<QString> code,
                                                            std::optional<QString> message);
    [[nodiscard]] static S3Error linkNeedsAFile(QString name);
    [[nodiscard]] static S3Error uploadRequestsUnsupported(QString host);
    [[nodiscard]] static S3Error noBucketsVisible();
    [[nodiscard]] static S3Error uploadRequestNeedsAFolder();

    [[nodiscard]] Kind kind() const { return m_kind; }
    // The payload fields; each kind fills the ones it carries.
    [[nodiscard]] const QString& host() const { return m_host; }
    [[nodiscard]] const std::optional<QString>& message() const { return m_message; }
    [[nodiscard]] const std::optional<QString>& profileName() const { return m_profileName; }
    [[nodiscard]] const QString& subject() const { return m_subject; } // source, endpoint, role ARN or name
    [[nodiscard]] const std::optional<AWSSSOSettings>& ssoSettings() const { return m_sso; }
    [[nodiscard]] int statusCode() const { return m_statusCode; }
    [[nodiscard]] const std::optional<QString>& code() const { return m_code; }

    [[nodiscard]] QString description() const override;
    [[nodiscard]] std::optional<QString> recoverySuggestion() const override;
    // A refused request that S3 asks to be sent again: the statuses 500, 502, 503 ("SlowDown") and 504, and
    // an error document inside a success answer whose code is InternalError or SlowDown (what S3 says with
    // 500 and 503 once it has begun a 200, as a CopyObject does).
    [[nodiscard]] bool isRetryable() const override;
    // An error document that came inside a 2xx answer (not compared by ==: the case and payload are those
    // of requestFailed).
    [[nodiscard]] bool isInsideSuccess() const { return m_insideSuccess; }

    // S3 error codes that mean the key itself was refused (matched exactly).
    [[nodiscard]] static bool isRejectedKeyCode(const QString& code);

    friend bool operator==(const S3Error& a, const S3Error& b);

private:
    explicit S3Error(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    QString m_host;
    QString m_subject;
    std::optional<QString> m_message;
    std::optional<QString> m_profileName;
    std::optional<QString> m_code;
    std::optional<AWSSSOSettings> m_sso;
    int m_statusCode = 0;
    bool m_insideSuccess = false;
};

} // namespace Pallesk
