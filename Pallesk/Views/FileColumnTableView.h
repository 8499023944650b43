#pragma once

#include <QListView>

#include <functional>

namespace Pallesk {

// The list of one column of the column view. Only the current column is focusable; a click on it makes it
// the focus before it selects. Keys go through the pane's shared key handling first; then Right arrow
// without modifiers moves into the selected folder and Left arrow out of the shown one.
class FileColumnTableView : public QListView {
    Q_OBJECT
public:
    static constexpr int rowHeight = 22;

    explicit FileColumnTableView(QWidget* parent = nullptr);

    [[nodiscard]] bool isFocusable() const { return m_isFocusable; }
    void setFocusable(bool focusable);

    std::function<void()> onBecomeFirstResponder;
    std::function<void()> onMoveIntoSelection;
    std::function<void()> onMoveOut;
    // The pane's shared key handling; answers whether it consumed the key.
    std::function<bool(QKeyEvent* event)> keyHandler;
    // A click (row, or -1 on empty space) and a double click on a row.
    std::function<void(int row)> onRowClicked;
    std::function<void(int row)> onRowDoubleClicked;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool m_isFocusable = true;
    bool m_pressed = false;
};

} // namespace Pallesk
