#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>

#include <cstdint>
#include <functional>

class QSocketNotifier;

namespace Pallesk {

// The process's one inotify instance (the kernel allows few per user), shared by every folder watcher.
// Subscriptions are per path; several subscriptions of one folder share its watch. Events are read and
// handed out on the main thread. Every watch reports entry changes of its folder and the folder's own
// deletion, move and unmounting.
class InotifyWatches : public QObject {
    Q_OBJECT
public:
    struct Event {
        std::uint32_t mask = 0;
        // The entry's name, for events about an entry of the folder.
        QByteArray name;
    };
    using Handler = std::function<void(const Event& event)>;

    static InotifyWatches& shared();
    ~InotifyWatches() override;

    // Watches the folder at path (bytes, links followed); answers a subscription id, or 0 when the folder
    // cannot be watched. handler receives every event of the folder, and IN_Q_OVERFLOW when events were lost.
    quint64 subscribe(const QByteArray& path, Handler handler);
    void unsubscribe(quint64 id);

private:
    InotifyWatches();
    void readEvents();
    void deliver(int descriptor, const Event& event);

    struct Subscription {
        int descriptor = -1;
        Handler handler;
    };

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    quint64 m_nextID = 1;
    QHash<quint64, Subscription> m_subscriptions;
    QMultiHash<int, quint64> m_byDescriptor;
};

} // namespace Pallesk
