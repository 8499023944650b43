#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace Pallesk {

// App-wide notification names.
namespace Notifications {
inline const QString activePaneDidChange = QStringLiteral("Pallesk.ActivePaneDidChange");
inline const QString paneViewModeDidChange = QStringLiteral("Pallesk.PaneViewModeDidChange");
inline const QString paneFilterDidChange = QStringLiteral("Pallesk.PaneFilterDidChange");
inline const QString fileSystemDidChange = QStringLiteral("Pallesk.FileSystemDidChange");
inline const QString transferQueueDidChange = QStringLiteral("Pallesk.TransferQueueDidChange");
inline const QString transferQueueDidAddJob = QStringLiteral("Pallesk.TransferQueueDidAddJob");
inline const QString transferHistoryDidChange = QStringLiteral("Pallesk.TransferHistoryDidChange");
inline const QString savedServersDidChange = QStringLiteral("Pallesk.SavedServersDidChange");
inline const QString shortcutsDidChange = QStringLiteral("Pallesk.ShortcutsDidChange");
inline const QString sidebarFavoritesDidChange = QStringLiteral("Pallesk.SidebarFavoritesDidChange");
inline const QString volumeWillUnmount = QStringLiteral("Pallesk.VolumeWillUnmount");
// A volume was mounted or unmounted (the mount table changed).
inline const QString volumesDidChange = QStringLiteral("Pallesk.VolumesDidChange");
} // namespace Notifications

// One posted notification: its name, the object that posted it (may be null) and extra values. Values that
// are records travel in userInfo as QVariant (register their metatypes).
struct Notification {
    QString name;
    QPointer<QObject> object;
    QVariantMap userInfo;
};

// The app-wide notification centre. post() may be called from any thread: from another than the centre's
// (the main thread's) the notification is handed over to it and sent from there, in the order posted. Each
// observer is called on its receiver's thread (queued when that is another) and never after the receiver is
// destroyed.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    static NotificationCenter& shared();

    // Observes name (every name when empty) for as long as receiver lives, or until the returned
    // connection is disconnected. When object is given, only its posts are delivered.
    QMetaObject::Connection observe(const QString& name, QObject* receiver,
                                    std::function<void(const Notification&)> handler,
                                    const QObject* object = nullptr);

    void post(const QString& name, QObject* object = nullptr, const QVariantMap& userInfo = {});

Q_SIGNALS:
    void posted(const Pallesk::Notification& notification);
};

} // namespace Pallesk

Q_DECLARE_METATYPE(Pallesk::Notification)
