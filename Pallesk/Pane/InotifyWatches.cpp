/*
 * Hands the events of one inotify descriptor to the handlers subscribed to each folder.
 * subscribe() stores a handler under an id and files that id under the kernel's watch number, so
 * the two tables must change together. The event loop calls readEvents() when the descriptor has
 * data; it drains the queue and passes the events one at a time to deliver(), which looks up the
 * ids and calls their handlers.
 */
#include "InotifyWatches.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace Pallesk {

namespace {
// IN_ONLYDIR makes the kernel refuse a path that is no folder, so subscribe() answers 0 for a
// file.
constexpr std::uint32_t watchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB
                                    | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
}

InotifyWatches& InotifyWatches::shared()
{
    static InotifyWatches* watches = [] {
        auto* shared = new InotifyWatches;
        shared->setParent(QCoreApplication::instance());
        return shared;
    }();
    return *watches;
}

InotifyWatches::InotifyWatches()
{
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) {
        qWarning("Folders cannot be watched: inotify_init1 failed (errno %d)", errno);
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InotifyWatches::readEvents);
}

InotifyWatches::~InotifyWatches()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

quint64 InotifyWatches::subscribe(const QByteArray& path, Handler handler)
{
    if (m_fd < 0)
        return 0;
    // For a folder already watched the kernel answers the same number again, which is how several
    // ids come to share one.
    const int descriptor = ::inotify_add_watch(m_fd, path.constData(), watchMask);
    if (descriptor < 0)
        return 0;
    const quint64 id = m_nextID++;
    m_subscriptions.insert(id, Subscription{descriptor, std::move(handler)});
    m_byDescriptor.insert(descriptor, id);
    return id;
}

void InotifyWatches::unsubscribe(quint64 id)
{
    const auto found = m_subscriptions.constFind(id);
    if (found == m_subscriptions.constEnd())
        return;
    const int descriptor = found->descriptor;
    m_subscriptions.erase(found);
    // The kernel has already dropped this watch (deliver() set -1), so nothing is left to remove.
    if (descriptor < 0)
        return;
    m_byDescriptor.remove(descriptor, id);
    if (!m_byDescriptor.contains(descriptor))
        ::inotify_rm_watch(m_fd, descriptor);
}

void InotifyWatches::readEvents()
{
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        // The descriptor does not block: an emptied queue ends the loop here instead of stalling
        // the main thread.
        if (length <= 0)
            return;
        for (ssize_t offset = 0; offset < length;) {
            const auto* raw = reinterpret_cast<const inotify_event*>(buffer + offset);
            // len includes the padding after the name: "a.txt" with len 16 moves on by 16 + 16 =
            // 32 bytes.
            offset += ssize_t(sizeof(inotify_event) + raw->len);
            Event event{raw->mask, raw->len > 0 ? QByteArray(raw->name) : QByteArray()};
            deliver(raw->wd, event);
        }
    }
}

void InotifyWatches::deliver(int descriptor, const Event& event)
{
    // An overflow belongs to no single watch, so it goes to every subscription.
    QList<quint64> ids = descriptor < 0 || (event.mask & IN_Q_OVERFLOW) ? m_subscriptions.keys()
                                                                        : m_byDescriptor.values(descriptor);
    if (event.mask & IN_IGNORED) {
        // The kernel dropped the watch (the folder is gone); its number may be reused for another folder.
        m_byDescriptor.remove(descriptor);
        for (const auto id : std::as_const(ids)) {
            if (auto subscription = m_subscriptions.find(id); subscription != m_subscriptions.end())
                subscription->descriptor = -1;
        }
    }
    for (const auto id : std::as_const(ids)) {
        // A handler may unsubscribe others (or itself) while events are handed out.
        const auto subscription = m_subscriptions.constFind(id);
        if (subscription == m_subscriptions.constEnd())
            continue;
        // A copy, because a handler that unsubscribes itself erases its entry, and the function
        // being run would go with it.
        const Handler handler = subscription->handler;
        handler(event);
    }
}

} // namespace Pallesk
