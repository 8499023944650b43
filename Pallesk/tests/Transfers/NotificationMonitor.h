#pragma once

#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace Pallesk::Testing {

// One Notify call as dbus-monitor recorded it.
struct NotifyCall {
    QString appName;
    quint32 replacesId = 0;
    QString title;
    QString body;
    // Each hint's value as dbus-monitor prints it: "byte 1", "boolean true", "string \"pallesk\"".
    QMap<QString, QString> hints;
};

// The calls to the notification interface in the test session (run-in-notification-session.sh records them
// into $PALLESK_NOTIFY_LOG).
namespace NotificationMonitor {

[[nodiscard]] QList<NotifyCall> notifyCalls();
// The members called on the interface, in order ("GetCapabilities", "Notify" …).
[[nodiscard]] QStringList calledMembers();
// Waits (events processed, bounded) until at least count Notify calls were recorded.
bool waitForNotifyCalls(qsizetype count, int timeoutMilliseconds = 30000);

// dunstctl's answers in the session: "count displayed", "count history", and the history's entries (each an
// object of fields such as "summary", "body", "urgency" holding {"type", "data"}).
[[nodiscard]] int dunstCount(const QString& which);
[[nodiscard]] QJsonArray dunstHistory();

} // namespace NotificationMonitor

} // namespace Pallesk::Testing
