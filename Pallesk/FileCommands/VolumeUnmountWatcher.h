#pragma once

#include "MountTable.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

namespace Pallesk {

class MountTableWatcher;

// Tells the program about volumes that went away without our eject: when a listed mount
// (VolumeList::isListed: a disk under /media, /run/media/USER, /mnt or the home folder, or a network share
// anywhere) vanishes from the mount table, "Pallesk.VolumeWillUnmount" is posted with its mount folder in
// userInfo "path", late, as the volume is already gone. Mounts our eject announced beforehand are not
// announced again, unless that eject failed (VolumeEject::ejectDidFail). Main thread.
class VolumeUnmountWatcher : public QObject {
    Q_OBJECT
public:
    // Follows the watcher's reports, starting from the table it holds now.
    explicit VolumeUnmountWatcher(MountTableWatcher& watcher, QObject* parent = nullptr);
    ~VolumeUnmountWatcher() override;

private:
    void mountsChanged(const QList<MountTableEntry>& entries);
    [[nodiscard]] QSet<QByteArray> listedMountPoints(const QList<MountTableEntry>& entries) const;

    QByteArray m_home;
    QByteArray m_user;
    QSet<QByteArray> m_listed;
    // Mount folders our eject announced that have not gone yet.
    QSet<QString> m_announcedByEject;
};

} // namespace Pallesk
