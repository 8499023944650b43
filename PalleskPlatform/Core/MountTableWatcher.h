#pragma once

#include "MountTable.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace Pallesk {

// Watches the mount table. A thread of its own waits with poll() on the mountinfo file, which the kernel
// marks with POLLPRI (and POLLERR) once after each mount, unmount or remount since the last poll; the watcher
// then reads the table again and reports it with mountsChanged, queued to the thread the watcher lives on. A
// burst of changes may come as fewer reports, each holding the table as it was read. stop() (and destruction)
// wakes the thread and waits for it, so no report arrives afterwards. Nothing is reported when the table
// reads the same as the last report (a remount that changes only options).
class MountTableWatcher : public QObject {
    Q_OBJECT
public:
    explicit MountTableWatcher(QObject* parent = nullptr);
    ~MountTableWatcher() override;

    // Starts watching the mount table at path (the process's own by default; a thread with a mount namespace
    // of its own opens "/proc/thread-self/mountinfo" to watch that). The file is opened by the calling
    // thread. False when it cannot be opened or the watcher already runs.
    bool start(const QString& path = QStringLiteral("/proc/self/mountinfo"));
    void stop();
    [[nodiscard]] bool isRunning() const;
    // The table read at start or with the last report (empty before start).
    [[nodiscard]] QList<MountTableEntry> entries() const { return m_entries; }

Q_SIGNALS:
    void mountsChanged(const QList<Pallesk::MountTableEntry>& entries);

private:
    struct Thread;
    std::unique_ptr<Thread> m_thread;
    QList<MountTableEntry> m_entries;
};

} // namespace Pallesk
