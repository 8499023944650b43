/*
 * Sends D-Bus calls one after another, each started from the callback that receives the answer to
 * the one before. callAsync() is the single way to the bus and reports a missing connection as an
 * empty message, which isReply() rejects just like an error, so callers have one failure path.
 * Nothing is kept between calls but the connection; what a later step needs travels in the
 * lambdas.
 */
#include "DesktopNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace Pallesk {

namespace {

// The bus itself is asked about the notification server, since it can answer without starting one.
const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");
const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");
// The desktop entry's name (pallesk.desktop), which lets the desktop show our name, icon and settings.
const QString desktopEntry = QStringLiteral("pallesk");

// The service and its interface have the same name, so serviceName is passed for both.
QDBusMessage notificationsCall(const QString& method)
{
    return QDBusMessage::createMethodCall(QString::fromLatin1(DesktopNotifications::serviceName),
                                          notificationsPath,
                                          QString::fromLatin1(DesktopNotifications::serviceName), method);
}

// "&" has to go first, or the "&" of the new entities would be escaped again: "a<b" becomes
// "a&lt;b", but in the other order it would end as "a&amp;lt;b".
QString escapedMarkup(QString text)
{
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return text;
}

// The test for arguments is what lets callers use first() on the list.
bool isReply(const QDBusMessage& message)
{
    return message.type() == QDBusMessage::ReplyMessage && !message.arguments().isEmpty();
}

} // namespace

DesktopNotifications::DesktopNotifications(QDBusConnection connection, QObject* parent)
    : QObject(parent), m_connection(std::move(connection))
{}

// done must not be empty. Without a connection it runs before this function returns, otherwise
// later from the event loop. The watcher and the connection both hang on this object, so once it
// is destroyed a pending done is not called any more.
void DesktopNotifications::callAsync(const QDBusMessage& message,
                                     std::function<void(const QDBusMessage& reply)> done)
{
    if (!m_connection.isConnected()) {
        done(QDBusMessage());
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                // The watcher is still emitting its signal, so it can't be deleted on the spot;
                // its reply stays readable until control is back in the event loop.
                finished->deleteLater();
                done(finished->reply());
            });
}

void DesktopNotifications::checkAvailable(std::function<void(bool available)> done)
{
    auto hasOwner =
        QDBusMessage::createMethodCall(busService, busPath, busService, QStringLiteral("NameHasOwner"));
    hasOwner << QString::fromLatin1(serviceName);
    callAsync(hasOwner, [this, done = std::move(done)](const QDBusMessage& reply) {
        if (!isReply(reply)) {
            done(false);
            return;
        }
        if (reply.arguments().first().toBool()) {
            done(true);
            return;
        }
        // Nobody owns the name now, but the bus may know how to start a server at the first call,
        // which counts as available.
        callAsync(QDBusMessage::createMethodCall(busService, busPath, busService,
                                                 QStringLiteral("ListActivatableNames")),
                  [done](const QDBusMessage& names) {
                      done(isReply(names) && names.arguments().first().toStringList().contains(
                                                 QString::fromLatin1(serviceName)));
                  });
    });
}

// The capabilities are asked for at each post, so a server that was replaced meanwhile is judged
// by its own. The notification is captured by value, as the caller's reference may be gone when
// the answer comes. Without an answer nothing is posted.
void DesktopNotifications::post(const Notification& notification, std::function<void(uint id)> done)
{
    callAsync(notificationsCall(QStringLiteral("GetCapabilities")),
              [this, notification, done = std::move(done)](const QDBusMessage& reply) {
                  if (!isReply(reply)) {
                      if (done)
                          done(0);
                      return;
                  }
                  const bool readsMarkup =
                      reply.arguments().first().toStringList().contains(QStringLiteral("body-markup"));
                  // The urgency has to travel as a byte, hence uchar; a plain int would be sent as
                  // a 32-bit number.
                  QVariantMap hints{
                      {QStringLiteral("desktop-entry"), desktopEntry},
                      {QStringLiteral("category"), notification.category},
                      {QStringLiteral("urgency"), QVariant::fromValue(uchar(notification.isQuiet ? 0 : 1))},
                  };
                  if (notification.suppressesSound || notification.isQuiet)
                      hints.insert(QStringLiteral("suppress-sound"), true);
                  auto notify = notificationsCall(QStringLiteral("Notify"));
                  // The casts fix the D-Bus types of the arguments. The empty string and list
                  // stand for no icon and no actions, and -1 leaves the time on screen to the
                  // server.
                  notify << QStringLiteral("Pallesk") << uint(0) << QString() << notification.title
                         << (readsMarkup ? escapedMarkup(notification.body) : notification.body)
                         << QStringList() << hints << int(-1);
                  callAsync(notify, [done](const QDBusMessage& answer) {
                      if (done)
                          done(isReply(answer) ? answer.arguments().first().toUInt() : 0);
                  });
              });
}

} // namespace Pallesk
