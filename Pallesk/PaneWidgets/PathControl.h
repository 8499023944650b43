#pragma once

#include "PaneDisplayState.h"

#include <QIcon>
#include <QList>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QToolButton;

namespace Pallesk {

// The breadcrumb above the file views: one button per folder from the provider's root down to the shown
// folder. It never takes the keyboard focus, and a narrow pane cuts it off rather than growing.
class PathControl : public QWidget {
    Q_OBJECT
public:
    explicit PathControl(QWidget* parent = nullptr);

    // The items and the 12-point image of each.
    void setItems(const QList<PathComponent>& items, const std::function<QIcon(const PathComponent&)>& image);
    [[nodiscard]] const QList<PathComponent>& items() const { return m_items; }
    [[nodiscard]] QToolButton* button(int index) const;

    // The index of the clicked item.
    std::function<void(int index)> onItemClicked;

    [[nodiscard]] QSize minimumSizeHint() const override;

private:
    QHBoxLayout* m_layout;
    QList<PathComponent> m_items;
    QList<QToolButton*> m_buttons;
};

} // namespace Pallesk
