#pragma once

#include <QTableView>

#include <functional>

namespace Pallesk {

// The history window's table. The Delete and Backspace keys run onDelete. A right click or a double click
// notes the row it hit as the clicked row without changing the selection, so that the context menu and the
// double-click action can act on an unselected row alone; the owner clears it when the action is over.
class HistoryTableView : public QTableView {
    Q_OBJECT
public:
    explicit HistoryTableView(QWidget* parent = nullptr);

    std::function<void()> onDelete;
    // Called for a right click, with the clicked row noted (maybe -1) and the position in global coordinates.
    std::function<void(const QPoint& globalPosition)> onContextMenu;
    // Called for a double click on a row, with the clicked row noted.
    std::function<void()> onDoubleClick;

    [[nodiscard]] int clickedRow() const { return m_clickedRow; }
    void clearClickedRow() { m_clickedRow = -1; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int m_clickedRow = -1;
};

} // namespace Pallesk
