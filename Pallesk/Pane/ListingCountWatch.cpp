/*
 * Polls a counter that a listing job raises and shows it as text when it has grown. start() arms
 * the timer with the long delay, and the first tick() changes it to the short interval.
 */
#include "ListingCountWatch.h"

#include <QLocale>

namespace Pallesk {

ListingCountWatch::ListingCountWatch(std::function<void(const QString&)> show, QObject* parent)
    : QObject(parent), m_show(std::move(show))
{
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
}

std::shared_ptr<ListingProgress::Counter> ListingCountWatch::start()
{
    m_counter = std::make_shared<ListingProgress::Counter>(0);
    m_shown = 0;
    m_timer.start(delayMilliseconds);
    return m_counter;
}

void ListingCountWatch::stop()
{
    m_timer.stop();
    // Drops this reference alone; a job still running keeps the counter alive through its own.
    m_counter.reset();
}

void ListingCountWatch::tick()
{
    m_timer.setInterval(intervalMilliseconds);
    if (!m_counter)
        return;
    const qint64 count = m_counter->load(std::memory_order_relaxed);
    // m_shown starts at 0, so a job that reports nothing shows no text.
    if (count <= m_shown)
        return;
    m_shown = count;
    m_show(text(count));
}

QString ListingCountWatch::text(qint64 count)
{
    return QStringLiteral("Listing… ") + QLocale().toString(count) +
           (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
}

} // namespace Pallesk
