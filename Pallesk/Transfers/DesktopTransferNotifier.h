#pragma once

#include "Defaults.h"
#include "DesktopNotifications.h"
#include "PushCredentials.h"
#include "TransferNotifier.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Pallesk {

// The queue's notifier: a desktop notification for every failed job and for finished jobs that took at
// least 10 seconds (unless the NotifiesAboutTransfers setting is off), and a push message through the chosen
// push service for every failed job and, while PushesFinishedTransfers is on, for finished jobs of at least
// 60 seconds. The two are decided independently. While a Pallesk window is active, notifications go quietly
// (low urgency, no sound) to the desktop's list. Failures of either are silent. Main thread only; pushes and
// the keyring run on workers.
class DesktopTransferNotifier final : public QObject, public TransferNotifier {
    Q_OBJECT
public:
    struct Services {
        // The user's settings (the application installs AppSettings' readers): absent readers count as on
        // and as no push service. The push services' endpoints are read from defaults.
        std::function<bool()> notifiesAboutTransfers;
        std::function<bool()> pushesFinishedTransfers;
        // The PushService setting's raw value, none when absent.
        std::function<std::optional<QString>()> pushService;
        Defaults* defaults = &Defaults::standard();
        QDBusConnection bus = QDBusConnection::sessionBus();
        // Whether a window of the program is active; by default the application's active window.
        std::function<bool()> isApplicationActive;
        // Reads the push credentials; blocking, called on a worker (PushCredentials::load by default).
        std::function<PushCredentials()> loadCredentials;
    };

    // The program's notifier, made by install() at launch (owned by the application); none before.
    static std::shared_ptr<DesktopTransferNotifier> shared();
    static std::shared_ptr<DesktopTransferNotifier> install(Services services);
    explicit DesktopTransferNotifier(Services services, QObject* parent = nullptr);

    void notify(const NotificationMessage& message, std::optional<double> durationInSeconds) override;
    void sendPush(const NotificationMessage& message, std::optional<double> durationInSeconds) override;

    // There is no permission to ask for here: notifications may be posted when the session bus has, or can
    // start, a notification server. Neither call fails; the answer arrives on the main thread.
    void requestAuthorization(std::function<void(bool authorized)> done);
    void isAuthorizationDenied(std::function<void(bool denied)> done);

    // The desktop's notification settings, as a program and its arguments; none where no known one is
    // installed (the settings page then hides its link).
    [[nodiscard]] static std::optional<QStringList> notificationSettingsCommand();
    // Starts that program, detached; does nothing without one.
    static void openNotificationSettings();

private:
    Services m_services;
    DesktopNotifications m_notifications;
};

} // namespace Pallesk
