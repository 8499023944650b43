/*
 * Runs one background thread that polls a mountinfo file and reports changes of its content. start
 * opens the file, reads a first table and launches the thread; the thread rereads after a wake-up,
 * compares with its last text and hands the parsed entries to Jobs::deliver. The stored entries
 * are updated and the signal is emitted in that delivered call, not in the polling loop. stop
 * destroys the Thread, whose destructor wakes and joins it.
 */
#include "MountTableWatcher.h"

#include "Jobs.h"
#include "LocalPath.h"
#include "UniqueFd.h"

#include <QPointer>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <thread>

namespace Pallesk {

namespace {

// The whole file from its start; empty on failure.
QByteArray readFromStart(int fd)
{
    // Reading moves the offset, so without the rewind a second call would begin at the end of the
    // file.
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return {};
    QByteArray text;
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0)
            return text;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return {};
        }
        text.append(buffer, count);
    }
}

} // namespace

struct MountTableWatcher::Thread {
    UniqueFd table;
    UniqueFd wake;
    std::thread thread;

    ~Thread()
    {
        // The eventfd makes poll return at once. The join must come before the members are
        // destroyed, as the thread uses their raw descriptors.
        const std::uint64_t one = 1;
        (void)!::write(wake.get(), &one, sizeof one);
        if (thread.joinable())
            thread.join();
    }
};

MountTableWatcher::MountTableWatcher(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<QList<MountTableEntry>>();
}

MountTableWatcher::~MountTableWatcher()
{
    stop();
}

bool MountTableWatcher::isRunning() const
{
    return m_thread != nullptr;
}

bool MountTableWatcher::start(const QString& path)
{
    if (m_thread)
        return false;
    auto state = std::make_unique<Thread>();
    state->table = UniqueFd(::open(LocalPath::toBytes(path).constData(), O_RDONLY | O_CLOEXEC));
    state->wake = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!state->table || !state->wake)
        return false;
    // The first poll after opening reports no change; reading now gives the table the reports compare with.
    const QByteArray first = readFromStart(state->table.get());
    m_entries = MountTable::parse(first);

    const int table = state->table.get();
    const int wake = state->wake.get();
    QPointer<MountTableWatcher> receiver(this);
    state->thread = std::thread([table, wake, receiver, first] {
        QByteArray last = first;
        for (;;) {
            pollfd fds[2] = {{table, POLLPRI, 0}, {wake, POLLIN, 0}};
            const int ready = ::poll(fds, 2, -1);
            if (ready < 0 && errno == EINTR)
                continue;
            // The wake descriptor is looked at before the table, so a stop wins when both are
            // ready.
            if (ready < 0 || (fds[1].revents & POLLIN))
                return;
            if (!(fds[0].revents & (POLLPRI | POLLERR)))
                continue;
            QByteArray text = readFromStart(table);
            if (text == last)
                continue;
            last = text;
            Jobs::deliver(receiver.data(), [receiver, entries = MountTable::parse(text)] {
                // A report may still be queued when the watcher stops or is destroyed; these
                // checks drop it.
                if (!receiver || !receiver->m_thread)
                    return;
                receiver->m_entries = entries;
                Q_EMIT receiver->mountsChanged(entries);
            });
        }
    });
    m_thread = std::move(state);
    return true;
}

void MountTableWatcher::stop()
{
    m_thread.reset();
}

} // namespace Pallesk
