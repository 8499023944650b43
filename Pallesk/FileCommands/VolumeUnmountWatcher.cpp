#include "VolumeUnmountWatcher.h"

#include "LocalPath.h"
#include "MountTableWatcher.h"
#include "NotificationCenter.h"
#include "VolumeEject.h"

#include <QDir>

#include <algorithm>

namespace Pallesk {

namespace {

const QString volumePathKey = QStringLiteral("path");

bool isInside(const QByteArray& path, const QByteArray& folder)
{
    return path.size() > folder.size() + 1 && path.startsWith(folder + '/');
}

} // namespace

VolumeUnmountWatcher::VolumeUnmountWatcher(MountTableWatcher& watcher, QObject* parent)
    : QObject(parent), m_home(LocalPath::toBytes(QDir::homePath())), m_user(qgetenv("USER"))
{
    if (m_user.isEmpty())
        m_user = LocalPath::toBytes(QDir(QDir::homePath()).dirName());
    m_listed = listedMountPoints(watcher.entries());
    connect(&watcher, &MountTableWatcher::mountsChanged, this, &VolumeUnmountWatcher::mountsChanged);
    NotificationCenter::shared().observe(
        Notifications::volumeWillUnmount, this, [this](const Notification& notification) {
            if (notification.object == this)
                return;
            const QString path = notification.userInfo.value(volumePathKey).toString();
            if (!path.isEmpty())
                m_announcedByEject.insert(path);
        });
}

VolumeUnmountWatcher::~VolumeUnmountWatcher() = default;

bool VolumeUnmountWatcher::isListedMount(const MountTableEntry& entry, const QByteArray& home,
                                         const QByteArray& user)
{
    const QByteArray& point = entry.mountPoint;
    if (point == "/")
        return false;
    if (VolumeEject::isNetworkFileSystem(LocalPath::fromBytes(entry.type)))
        return true;
    if (isInside(point, "/media") || isInside(point, "/mnt"))
        return true;
    if (!user.isEmpty() && isInside(point, "/run/media/" + user))
        return true;
    return !home.isEmpty() && home != "/" && isInside(point, home);
}

QSet<QByteArray> VolumeUnmountWatcher::listedMountPoints(const QList<MountTableEntry>& entries) const
{
    QSet<QByteArray> points;
    for (const auto& entry : entries) {
        if (isListedMount(entry, m_home, m_user))
            points.insert(entry.mountPoint);
    }
    return points;
}

void VolumeUnmountWatcher::mountsChanged(const QList<MountTableEntry>& entries)
{
    QSet<QByteArray> present;
    for (const auto& entry : entries)
        present.insert(entry.mountPoint);
    const QSet<QByteArray> listed = listedMountPoints(entries);
    QList<QByteArray> vanished;
    for (const auto& point : std::as_const(m_listed)) {
        if (!present.contains(point))
            vanished.append(point);
    }
    std::sort(vanished.begin(), vanished.end());
    m_listed = listed;
    for (const auto& point : vanished) {
        const QString path = LocalPath::fromBytes(point);
        if (m_announcedByEject.remove(path))
            continue;
        NotificationCenter::shared().post(Notifications::volumeWillUnmount, this, {{volumePathKey, path}});
    }
}

} // namespace Pallesk
