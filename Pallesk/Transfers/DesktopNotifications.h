#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>

namespace Pallesk {

// The desktop's notification server (org.freedesktop.Notifications on the session bus), spoken to with
// asynchronous calls only: nothing here waits for the bus, and every answer comes back on the main thread.
class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    static constexpr const char* serviceName = "org.freedesktop.Notifications";

    struct Notification {
        QString title;
        QString body;
        // "transfer.error", "transfer.complete" …
        QString category;
        // Kept in the server's list without a pop-up where the server supports it.
        bool isQuiet = false;
        bool suppressesSound = false;
    };

    explicit DesktopNotifications(QDBusConnection connection = QDBusConnection::sessionBus(),
                                  QObject* parent = nullptr);

    // Whether the session bus has a notification server, or can start one.
    void checkAvailable(std::function<void(bool available)> done);
    // Posts a new notification (it replaces none). Where the server reads markup in bodies, the body's "&",
    // "<" and ">" are escaped so that file names and server texts show as they are. done, when given, hears
    // the server's id of the notification, or 0 when it refused.
    void post(const Notification& notification, std::function<void(uint id)> done = {});

private:
    void callAsync(const QDBusMessage& message, std::function<void(const QDBusMessage& reply)> done);

    QDBusConnection m_connection;
};

} // namespace Pallesk
