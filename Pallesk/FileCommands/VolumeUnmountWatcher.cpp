/*
 * Keeps the listed mount points of the latest mount table and compares them with the next table
 * the watcher reports. A listed point that is missing from the new table is posted as unmounted,
 * unless an eject has already announced it. Two observers keep that record of ejects: one adds the
 * announced path, the other takes it out when the eject failed.
 */
#include "VolumeUnmountWatcher.h"

#include "LocalPath.h"
#include "MountTableWatcher.h"
#include "NotificationCenter.h"
#include "VolumeEject.h"
#include "VolumeList.h"

#include <algorithm>

namespace Pallesk {

namespace {

const QString volumePathKey = QStringLiteral("path");

} // namespace

VolumeUnmountWatcher::VolumeUnmountWatcher(MountTableWatcher& watcher, QObject* parent) : QObject(parent)
{
    const VolumeSystem system = VolumeSystem::current();
    m_home = system.home;
    m_user = system.user;
    m_listed = listedMountPoints(watcher.entries());
    connect(&watcher, &MountTableWatcher::mountsChanged, this, &VolumeUnmountWatcher::mountsChanged);
    NotificationCenter::shared().observe(
        Notifications::volumeWillUnmount, this, [this](const Notification& notification) {
            // The watcher's own posts reach this observer too; stored here, they would silence the
            // next unmount of the same folder.
            if (notification.object == this)
                return;
            const QString path = notification.userInfo.value(volumePathKey).toString();
            if (!path.isEmpty())
                m_announcedByEject.insert(path);
        });
    // A failed eject leaves the volume mounted: when it goes later, that is announced.
    NotificationCenter::shared().observe(
        VolumeEject::ejectDidFail, this, [this](const Notification& notification) {
            m_announcedByEject.remove(notification.userInfo.value(volumePathKey).toString());
        });
}

VolumeUnmountWatcher::~VolumeUnmountWatcher() = default;

QSet<QByteArray> VolumeUnmountWatcher::listedMountPoints(const QList<MountTableEntry>& entries) const
{
    QSet<QByteArray> points;
    for (const auto& entry : entries) {
        if (VolumeList::isListed(entry, m_home, m_user))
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
    // A mount that is still in the table but no longer counts as listed has not vanished, so the
    // check uses the whole table.
    for (const auto& point : std::as_const(m_listed)) {
        if (!present.contains(point))
            vanished.append(point);
    }
    // A QSet has no defined order; sorting makes the order of the posts repeatable.
    std::sort(vanished.begin(), vanished.end());
    m_listed = listed;
    for (const auto& point : vanished) {
        const QString path = LocalPath::fromBytes(point);
        // Removing uses the announcement up, so a volume mounted there later is reported again.
        if (m_announcedByEject.remove(path))
            continue;
        NotificationCenter::shared().post(Notifications::volumeWillUnmount, this, {{volumePathKey, path}});
    }
}

} // namespace Pallesk
