#pragma once

#include "MonotonicClock.h"
#include "UpdateCheckResult.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace Pallesk {

// Our software-update component: reads the update feed over HTTPS, compares its version with the running
// one and tells the user when a newer version exists and where to get it. It never downloads or runs
// anything. Checks run when the user asks, and, while automatic checks are on, once after the start and then
// every day the computer has been up (suspended time included).
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    // Settings keys: the feed address, a PEM file with an extra trusted certificate (added to the system's
    // authorities), and the automatic-check flag.
    static inline const QString feedURLKey = QStringLiteral("UpdateFeedURL");
    static inline const QString trustedCertificateKey = QStringLiteral("UpdateTrustedCertificate");
    static inline const QString automaticChecksKey = QStringLiteral("AutomaticallyChecksForUpdates");
    static inline const QString defaultFeedURL =
        QStringLiteral("https://www.wexfold.com/pallesk/update.json");

    // The questions the checker asks of its owner.
    class Delegate {
    public:
        virtual ~Delegate() = default;
        // Whether a check may run now.
        virtual bool mayPerformUpdateCheck() { return true; }
        // A feed address of the owner's own; nothing uses the settings.
        virtual std::optional<QString> feedURLString() { return std::nullopt; }
    };

    // How results reach the user; replaceable in tests.
    struct Presenter {
        std::function<void(const UpdateCheckResult&)> showUpdateAvailable;
        std::function<void(const UpdateCheckResult&)> showUpToDate;
        std::function<void(const UpdateCheckResult&)> showFailure;
    };

    UpdateChecker(Delegate* delegate, Presenter presenter, QString currentVersion, QObject* parent = nullptr);

    // Starts the automatic checks (when they are on).
    void startUpdater();

    // A user-initiated check: every outcome is shown.
    void checkForUpdates();
    // A scheduled check: only a newer version is shown.
    void checkForUpdatesInBackground();
    // False while a check runs.
    [[nodiscard]] bool canCheckForUpdates() const { return !m_reply; }

    [[nodiscard]] bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);

    static Presenter standardPresenter();

    // Automatic checks run at most this often, suspended time included.
    static constexpr std::chrono::hours checkInterval{24};

Q_SIGNALS:
    void checkFinished(const Pallesk::UpdateCheckResult& result, bool userInitiated);

private:
    void check(bool userInitiated);
    void finish(QNetworkReply* reply);
    void report(const UpdateCheckResult& result);
    void scheduledTick();
    [[nodiscard]] UpdateCheckResult failure(const QString& text, const QString& suggestion = {}) const;

    Delegate* m_delegate;
    Presenter m_presenter;
    QString m_currentVersion;
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    bool m_userInitiated = false;
    QTimer m_schedule;
    std::optional<BootTimeClock::time_point> m_lastCheckAt;
};

} // namespace Pallesk
