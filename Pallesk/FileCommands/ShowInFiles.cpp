/*
 * Asks the session bus for the file manager and opens a folder through QDesktopServices when the
 * bus is not connected or the call ends in an error. Paths travel as percent-encoded bytes on both
 * routes. The fallback is prepared up front and captured by value, so it no longer needs the
 * caller's list when the reply arrives.
 */
#include "ShowInFiles.h"

#include "LocalPath.h"
#include "ProviderPath.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QUrl>

namespace Pallesk::ShowInFiles {

QStringList itemURIs(const QStringList& paths)
{
    QStringList uris;
    for (const auto& path : paths)
        uris.append(QString::fromLatin1("file://" + LocalPath::toBytes(path).toPercentEncoding("/")));
    return uris;
}

QString fallbackFolder(const QStringList& paths)
{
    if (paths.isEmpty())
        return ProviderPath::root();
    return ProviderPath::parent(paths.first()).value_or(ProviderPath::root());
}

void show(const QStringList& paths, QObject* context)
{
    const QString folder = fallbackFolder(paths);
    auto openFolder = [folder] {
        QUrl url;
        url.setScheme(QStringLiteral("file"));
        // The path is already encoded, and TolerantMode keeps its escapes. The default DecodedMode
        // would encode the percent sign again, turning "%20" into "%2520".
        url.setPath(QString::fromLatin1(LocalPath::toBytes(folder).toPercentEncoding("/")),
                    QUrl::TolerantMode);
        QDesktopServices::openUrl(url);
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder();
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    message << itemURIs(paths) << QString();
    // The call is given 5000 ms, after which it counts as an error and the folder opens. The
    // watcher is a child of context, so destroying context early drops both the reply and the
    // fallback.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, 5000), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [openFolder](QDBusPendingCallWatcher* finished) {
                         if (QDBusPendingReply<>(*finished).isError())
                             openFolder();
                         finished->deleteLater();
                     });
}

} // namespace Pallesk::ShowInFiles
