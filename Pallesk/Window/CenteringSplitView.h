#pragma once

#include <QSplitter>

namespace Pallesk {

// The dual pane's split view: side by side, a thin divider, and a double click on the divider (within 4
// points of its centre line, both sides shown) puts the divider in the middle.
class CenteringSplitView : public QSplitter {
    Q_OBJECT
public:
    static constexpr int dividerHitDistance = 4;

    explicit CenteringSplitView(QWidget* parent = nullptr);

    // The double click at x (in the split view's coordinates) lies on the divider.
    [[nodiscard]] bool isOnDivider(int x) const;
    // Puts the divider at ((width - thickness) / 2), rounded half away from zero.
    void centerDivider();

protected:
    QSplitterHandle* createHandle() override;
};

} // namespace Pallesk
