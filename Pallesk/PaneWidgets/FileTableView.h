#pragma once

#include "FileDropHighlight.h"

#include <QTableView>

#include <functional>

class QPainter;
class QStyleOptionViewItem;

namespace Pallesk {

class PaneSelectionModel;

// The pane's list view. It shows the pane's model through the pane's selection model (the selection of every
// view mode), routes each key press through the file views' key table before its own handling, becomes the
// focus on any mouse press (so a click activates the pane before the click is handled), and tells the pane
// when it takes the focus. Type-select matches the shown names. A drag over it highlights its drop target.
class FileTableView : public QTableView, public FileDropHighlighting {
    Q_OBJECT
public:
    explicit FileTableView(QWidget* parent = nullptr);

    // Called after the view took the keyboard focus.
    std::function<void()> onBecomeFirstResponder;
    // A double click; belowRows when it hit no row (or a row that takes no input).
    std::function<void(bool belowRows)> onDoubleClick;

    void keyboardSearch(const QString& search) override;

protected:
    bool event(QEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    struct CellState {
        bool selected = false;
        bool current = false;
        bool hovered = false;
    };
    // The cells in dirty, each drawn as QTableView draws a table without a grid or spans (the pane's has
    // neither; with a grid Qt draws it all), but selected by the runs of the pane's selection: Qt's own
    // lookup walks every range of the selection for every cell, tens of milliseconds a repaint with thousands
    // of separate rows selected.
    void paintCells(const QRect& dirty, const PaneSelectionModel& selection);
    void paintCell(QPainter& painter, const QStyleOptionViewItem& standing, const QModelIndex& index,
                   CellState state) const;
};

} // namespace Pallesk
