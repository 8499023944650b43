/*
 * Broadcasts named notifications through a single Qt signal: post emits posted, and the filter
 * that observe wraps around a handler decides whether that handler runs. A post from another
 * thread goes through Jobs::deliver first, while one on the centre's own thread is emitted
 * directly.
 */
#include "NotificationCenter.h"

#include "Jobs.h"

#include <QCoreApplication>
#include <QThread>

namespace Pallesk {

NotificationCenter& NotificationCenter::shared()
{
    static NotificationCenter center;
    static const bool prepared = [] {
        qRegisterMetaType<Pallesk::Notification>();
        // This runs once, in the first call; without an application at that moment the centre
        // stays on the calling thread.
        if (auto* app = QCoreApplication::instance())
            center.moveToThread(app->thread());
        return true;
    }();
    Q_UNUSED(prepared);
    return center;
}

QMetaObject::Connection NotificationCenter::observe(const QString& name, QObject* receiver,
                                                    std::function<void(const Notification&)> handler,
                                                    const QObject* object)
{
    QPointer<const QObject> source(object);
    // Remembered apart from source, which turns null when the object dies; otherwise such an
    // observer would start to receive posts from other objects.
    const bool filtersObject = object != nullptr;
    return connect(
        this, &NotificationCenter::posted, receiver,
        [name, handler = std::move(handler), source, filtersObject](const Notification& notification) {
            if (!name.isEmpty() && notification.name != name)
                return;
            if (filtersObject && (!source || notification.object.data() != source.data()))
                return;
            handler(notification);
        });
}

void NotificationCenter::post(const QString& name, QObject* object, const QVariantMap& userInfo)
{
    Notification notification{name, QPointer<QObject>(object), userInfo};
    if (QThread::currentThread() != thread()) {
        Jobs::deliver(this, [this, notification] { Q_EMIT posted(notification); });
        return;
    }
    Q_EMIT posted(notification);
}

} // namespace Pallesk
