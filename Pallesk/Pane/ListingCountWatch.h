#pragma once

#include "ListingProgress.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

namespace Pallesk {

// The count of the pane's running folder listing: the listing job reports into counter() (ListingProgress)
// and, once the listing has run for a second, the watch hands its text ("Listing… 120,000 items") to the
// pane four times a second, whenever the count has grown. Listings that end sooner, or providers that list
// in one step and report nothing, never show one. Main thread only.
class ListingCountWatch final : public QObject {
public:
    static constexpr int delayMilliseconds = 1000;
    static constexpr int intervalMilliseconds = 250;

    explicit ListingCountWatch(std::function<void(const QString& text)> show, QObject* parent = nullptr);

    // Starts watching a new listing, replacing the one before; answers the counter its job reports to.
    [[nodiscard]] std::shared_ptr<ListingProgress::Counter> start();
    void stop();

    // "Listing… 1 item", "Listing… 120,000 items" (the count in the user's locale).
    [[nodiscard]] static QString text(qint64 count);

private:
    void tick();

    std::function<void(const QString&)> m_show;
    QTimer m_timer;
    std::shared_ptr<ListingProgress::Counter> m_counter;
    qint64 m_shown = 0;
};

} // namespace Pallesk
