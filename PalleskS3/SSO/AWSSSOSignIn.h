#pragma once

#include "AWSSSOTokenStore.h"

#include <QUrl>

namespace Pallesk {

// One single sign-on through the browser (the OAuth 2.0 device authorization grant): the client registered,
// the device code issued, the code the user checks and the page to open. waitForApproval polls until the user
// approves and saves the token in the cache.
class AWSSSOSignIn {
public:
    struct Registration {
        QString clientId;
        QString clientSecret;
        qint64 clientSecretExpiresAt = 0;
    };

    // Registers the client and starts the device authorization; S3Error ssoRequestFailed when the service
    // refuses, or when the page it names is not an https address.
    [[nodiscard]] static AWSSSOSignIn start(const AWSSSOSettings& settings,
                                            const AWSSSOTokenStore& tokenStore);

    [[nodiscard]] const QString& userCode() const { return m_userCode; }
    [[nodiscard]] const QUrl& verificationURL() const { return m_verificationURL; }
    [[nodiscard]] const AWSSSOSettings& settings() const { return m_settings; }
    [[nodiscard]] int pollingIntervalInSeconds() const { return m_pollingInterval; }
    [[nodiscard]] const QDateTime& expiresAt() const { return m_expiresAt; }

    // Polls one interval after another (slow_down adds 5 seconds) until the token is saved; ssoRequestFailed
    // when the code expires or the sign-in is denied; CancellationError when the job is cancelled.
    void waitForApproval() const;

private:
    AWSSSOSignIn(AWSSSOSettings settings, AWSSSOTokenStore tokenStore);

    QString m_userCode;
    QUrl m_verificationURL;
    AWSSSOSettings m_settings;
    AWSSSOTokenStore m_tokenStore;
    Registration m_registration;
    QString m_deviceCode;
    int m_pollingInterval = 5;
    QDateTime m_expiresAt;
    MonotonicClock::Instant m_expiresAtInstant;
};

} // namespace Pallesk
