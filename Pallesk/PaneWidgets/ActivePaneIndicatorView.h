#pragma once

#include <QWidget>

namespace Pallesk {

// The thin strip along the top of a pane, in the accent colour while the pane is the active one. Setting
// isActive does not repaint by itself: the owner sets it on every pane and then calls update() on each.
class ActivePaneIndicatorView : public QWidget {
    Q_OBJECT
public:
    explicit ActivePaneIndicatorView(QWidget* parent = nullptr);

    [[nodiscard]] bool isActive() const { return m_isActive; }
    void setActive(bool isActive) { m_isActive = isActive; }
    // The colour the strip was last painted in (transparent while inactive).
    [[nodiscard]] QColor paintedColor() const { return m_paintedColor; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_isActive = false;
    QColor m_paintedColor;
};

} // namespace Pallesk
