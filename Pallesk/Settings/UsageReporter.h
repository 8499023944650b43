#pragma once

#include "Defaults.h"
#include "ServiceApiClient.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <functional>

namespace Pallesk {

// The anonymous usage report: at most once a day, while "SharesAnonymousUsage" is on (absent counts as on),
// one POST /v1/usage with a random installation id made for this alone ("UsageInstallID", kept in upper
// case, sent in lower case), the program's version and the system's. "UsageLastReportAt" (ISO 8601 text)
// is when the service last accepted one; a report is due 86,400 seconds after it by the wall clock (the only
// clock that spans launches). start() checks at once and then every hour; a failed report changes nothing
// and is due again at the next check. Without a web service (ServiceApiClient) nothing is sent and no id
// is made. Main thread only; the request runs on a worker.
class UsageReporter : public QObject {
    Q_OBJECT
public:
    static inline const QString sharesKey = QStringLiteral("SharesAnonymousUsage");
    static inline const QString installIDKey = QStringLiteral("UsageInstallID");
    static inline const QString lastReportKey = QStringLiteral("UsageLastReportAt");
    static constexpr int checkIntervalMilliseconds = 3600 * 1000;
    static constexpr qint64 reportIntervalSeconds = 86400;

    struct Services {
        Defaults* defaults = &Defaults::standard();
        // The wall clock.
        std::function<QDateTime()> now;
        // The client each report is sent with (made at each check, so the address setting is read then).
        std::function<ServiceApiClient()> client;
    };

    static UsageReporter& shared();
    UsageReporter();
    explicit UsageReporter(Services services, QObject* parent = nullptr);

    // The product web site's privacy page.
    [[nodiscard]] static QUrl privacyPolicyURL();

    void start();
    void reportIfDue();
    // The stored id, or a new one stored first.
    [[nodiscard]] QUuid installID();
    // Sends one report; on success stores the time.
    void send(const QUuid& installID);

    [[nodiscard]] QTimer* reportTimer() const { return m_reportTimer; }

Q_SIGNALS:
    // A report ended (tests).
    void reportEnded(bool accepted);

private:
    Services m_services;
    QPointer<QTimer> m_reportTimer;
};

} // namespace Pallesk
