/*
 * Asks the file manager over the D-Bus session bus to show a local item, and opens the folder
 * holding it when there is no bus or the call fails.
 */
#include "FileManagerReveal.h"

#include "LocalFileUrl.h"
#include "ProviderPath.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QUrl>

namespace Pallesk {

namespace {

void openFolder(const QString& path)
{
    // A path without a parent is opened itself.
    QDesktopServices::openUrl(LocalFileUrl::fromPath(ProviderPath::parent(path).value_or(path)));
}

} // namespace

void revealInFileManager(const QString& localPath)
{
    auto message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    message << QStringList{LocalFileUrl::fromPath(localPath).toString(QUrl::FullyEncoded)} << QString();
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(localPath);
        return;
    }
    // The call is asynchronous, so the caller does not wait for the file manager. The watcher has
    // no parent and therefore deletes itself once the reply or an error is in.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [localPath](QDBusPendingCallWatcher* call) {
                         if (call->isError())
                             openFolder(localPath);
                         call->deleteLater();
                     });
}

} // namespace Pallesk
