#pragma once

#include "Defaults.h"
#include "FeedbackKind.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace Pallesk {

// The client of the program's web service: feedback messages and the anonymous usage report, each one JSON
// object in a POST. Keeps no state between requests; its calls block (run them on a worker) and throw
// ServiceApiError. Only https addresses are used, or http to this computer's loopback; redirections are
// answers like any other. Nothing of a request or its answer is logged.
//
// The service's address is the build's PALLESK_SERVICE_URL, empty unless a build names one: without it
// nothing is ever sent and every request fails as unreachable. The "ServiceBaseURL" setting overrides it
// (tests).
class ServiceApiClient {
public:
    static inline const QString baseURLKey = QStringLiteral("ServiceBaseURL");
    static constexpr std::chrono::seconds defaultIdleTimeout{20};

    // The address requests go to; empty when the build names none.
    [[nodiscard]] static QUrl defaultBaseURL(const Defaults& defaults = Defaults::standard());

    explicit ServiceApiClient(QUrl baseURL = defaultBaseURL(),
                              std::chrono::seconds idleTimeout = defaultIdleTimeout);

    [[nodiscard]] const QUrl& baseURL() const { return m_baseURL; }
    // Whether there is a usable address at all.
    [[nodiscard]] bool hasService() const;

    // POST /v1/feedback with kind, message (as given), the program's and the system's versions, and the
    // e-mail address only when one is given.
    void sendFeedback(FeedbackKind kind, const QString& message, const std::optional<QString>& email) const;
    // Posts body to the path under the base address and answers the body of a 2xx answer.
    QByteArray postJSON(const QString& path, const QJsonObject& body) const;

private:
    QUrl m_baseURL;
    std::chrono::seconds m_idleTimeout;
};

} // namespace Pallesk
