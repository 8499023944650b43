#pragma once

#include <QTreeWidget>

#include <functional>
#include <optional>

class QMimeData;

namespace Pallesk {

// The sidebar's outline: section headers as top-level items, rows below them. It hands its gestures to the
// sidebar through the hooks: a press on a row's eject button (which opens nothing), the start of a drag
// (offered as a move only), drags over it, drawing the insertion line where the sidebar says a drop
// would land, and the end of every press. Main thread.
class SidebarOutlineView : public QTreeWidget {
    Q_OBJECT
public:
    explicit SidebarOutlineView(QWidget* parent = nullptr);

    // The eject button of the item was pressed.
    std::function<void(QTreeWidgetItem*)> onEjectClicked;
    // The data of a dragged item; null: the item is not dragged.
    std::function<QMimeData*(QTreeWidgetItem*)> dragData;
    // Where a drag at the position would drop: the y of the insertion line, or none (refused). The
    // sidebar chooses the action on the event.
    std::function<std::optional<int>(QDropEvent*)> validateDrop;
    // Performs the drop; false when it was refused.
    std::function<bool(QDropEvent*)> acceptDrop;
    // The left button that was pressed on the outline came up (or its drag ended), after the click it ended
    // (if any) was handled.
    std::function<void()> onMouseReleased;

    // The item whose eject button lies under the position (viewport coordinates), if any.
    [[nodiscard]] QTreeWidgetItem* ejectButtonItemAt(const QPoint& position) const;
    // The insertion line being shown (viewport y), none outside a drag.
    [[nodiscard]] std::optional<int> dropLine() const { return m_dropLine; }
    // A left press on the outline has not come up yet (as its own events tell: a release that another
    // window took is not seen).
    [[nodiscard]] bool isLeftButtonHeld() const { return m_leftButtonHeld; }
    // The press is over after all: its release went to another window (a sheet opened by the press).
    void forgetHeldLeftButton() { m_leftButtonHeld = false; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateDropLine(QDropEvent* event);
    void setDropLine(std::optional<int> line);

    std::optional<int> m_dropLine;
    bool m_pressedOnEjectButton = false;
    bool m_leftButtonHeld = false;
};

} // namespace Pallesk
