#pragma once

#include <QScrollArea>

namespace Pallesk {

// The tab strip's horizontal scroller: while the row overflows, a mostly vertical wheel or trackpad gesture
// scrolls it sideways (wheel lines 10 points each, trackpad deltas as they are).
class TabsScrollView : public QScrollArea {
    Q_OBJECT
public:
    using QScrollArea::QScrollArea;

    // Points the row extends beyond the visible part; 0 when it fits.
    [[nodiscard]] int overflowWidth() const;

protected:
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace Pallesk
