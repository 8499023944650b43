/*
 * Turns key presses in a file view into cursor jumps, focus moves or commands.
 * handleFileViewKeyDown() tries Home and End first, then asks fileViewKeyAction() for the action;
 * focus moves go to the callback, and the remaining actions go to the shared CommandRouter under
 * the id from fileViewKeyCommand(). keyMoveTarget() stands apart: it corrects a position that the
 * view's own key handling has chosen, using the same row test as Home and End.
 */
#include "FileViewKeys.h"

#include "CommandRouter.h"
#include "KeyMapping.h"
#include "PaneCommands.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QWidget>

namespace Pallesk {

// The first match wins, so the Control forms of Tab and Backtab must stay above the plain ones,
// which do not look at modifiers.
FileViewKeyAction fileViewKeyAction(int key, Qt::KeyboardModifiers modifiers)
{
    const bool control = modifiers.testFlag(KeyMapping::control);
    const bool shift = modifiers.testFlag(KeyMapping::shift);
    // Shift is not among the blocking modifiers, so Shift+Space toggles Quick Look too.
    if (key == Qt::Key_Space &&
        !(modifiers & (KeyMapping::control | KeyMapping::option | KeyMapping::command)))
        return FileViewKeyAction::toggleQuickLook;
    if (key == Qt::Key_Escape)
        return FileViewKeyAction::dismissQuickLookOrFilter;
    if (key == Qt::Key_Tab && control)
        return shift ? FileViewKeyAction::selectPreviousTab : FileViewKeyAction::selectNextTab;
    // Qt usually reports Shift+Tab as Key_Backtab, so the way back is accepted in both forms: Tab
    // with Shift, and Backtab.
    if (key == Qt::Key_Backtab && control)
        return FileViewKeyAction::selectPreviousTab;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return FileViewKeyAction::openSelection;
    if (key == Qt::Key_Tab)
        return FileViewKeyAction::focusNextView;
    if (key == Qt::Key_Backtab)
        return FileViewKeyAction::focusPreviousView;
    return FileViewKeyAction::none;
}

QString fileViewKeyCommand(FileViewKeyAction action)
{
    switch (action) {
    case FileViewKeyAction::toggleQuickLook:
        return PaneCommands::toggleQuickLook;
    case FileViewKeyAction::dismissQuickLookOrFilter:
        return PaneCommands::dismissQuickLookOrFilter;
    case FileViewKeyAction::selectNextTab:
        return PaneCommands::selectNextTab;
    case FileViewKeyAction::selectPreviousTab:
        return PaneCommands::selectPreviousTab;
    case FileViewKeyAction::openSelection:
        return PaneCommands::openSelection;
    // Listed one by one instead of under a default, so a compiler that checks enum switches can
    // point out an action added later.
    case FileViewKeyAction::focusNextView:
    case FileViewKeyAction::focusPreviousView:
    case FileViewKeyAction::none:
        break;
    }
    return {};
}

namespace {

// Column 0 stands for the whole row, which must be both enabled and selectable.
bool takesInput(const QAbstractItemModel& model, int row, const QModelIndex& parent)
{
    const Qt::ItemFlags flags = model.flags(model.index(row, 0, parent));
    return flags.testFlag(Qt::ItemIsEnabled) && flags.testFlag(Qt::ItemIsSelectable);
}

// Home and End go to the first and the last item of every view (a table's own keys would move along the
// row's columns), selecting it; with Shift they extend the selection from the current item. Rows that take no
// input (arriving items) are passed over.
bool moveToEnd(const QKeyEvent& event, QWidget* view)
{
    const int key = event.key();
    // Home and End on the numeric keypad carry KeypadModifier; without masking it they would be
    // refused as modified keys.
    const auto modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if ((key != Qt::Key_Home && key != Qt::Key_End) || (modifiers & ~Qt::ShiftModifier))
        return false;
    auto* itemView = qobject_cast<QAbstractItemView*>(view);
    if (!itemView || !itemView->model() || !itemView->selectionModel())
        return false;
    const QAbstractItemModel& model = *itemView->model();
    const QModelIndex root = itemView->rootIndex();
    const int rows = model.rowCount(root);
    const bool home = key == Qt::Key_Home;
    // With 5 rows of which the last two take no input, End starts at row 4 and steps to 3 and then
    // 2. In an empty view End starts at -1 and Home at 0, both out of range, so the loop does not
    // run.
    int row = home ? 0 : rows - 1;
    while (row >= 0 && row < rows && !takesInput(model, row, root))
        row += home ? 1 : -1;
    // Still consumed when no row qualifies, so that the view's own Home and End do not run
    // instead.
    if (row < 0 || row >= rows)
        return true;
    const QModelIndex target = model.index(row, 0, root);
    QItemSelectionModel& selection = *itemView->selectionModel();
    // Without a current item the range shrinks to the target alone.
    const QModelIndex anchor = selection.currentIndex().isValid() ? selection.currentIndex() : target;
    if (modifiers & Qt::ShiftModifier) {
        // Select adds to what is already selected. From row 2 of 10, Shift+End selects rows 2 to 9
        // and makes 9 current; a following Shift+Home then runs from 9 to 0 and selects everything
        // between.
        selection.select(QItemSelection(anchor.siblingAtColumn(0), target),
                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // NoUpdate moves the current item only; a selecting flag here would alter the range just
        // set.
        selection.setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    } else {
        selection.setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    itemView->scrollTo(target);
    return true;
}

} // namespace

QModelIndex keyMoveTarget(const QModelIndex& index)
{
    if (!index.isValid())
        return index;
    const QAbstractItemModel& model = *index.model();
    int row = index.row();
    // Searches upwards only: if rows 5 to 7 take no input, a move to row 7 ends on row 4.
    while (row >= 0 && !takesInput(model, row, index.parent()))
        --row;
    // siblingAtRow() keeps the column, so a cursor in a table stays in it.
    return row == index.row() ? index : (row >= 0 ? index.siblingAtRow(row) : QModelIndex());
}

bool handleFileViewKeyDown(const QKeyEvent& event, QWidget* view,
                           const std::function<void(bool next)>& moveFocus)
{
    if (moveToEnd(event, view))
        return true;
    const FileViewKeyAction action = fileViewKeyAction(event.key(), event.modifiers());
    switch (action) {
    case FileViewKeyAction::none:
        return false;
    case FileViewKeyAction::focusNextView:
    case FileViewKeyAction::focusPreviousView:
        // Tab counts as consumed even when there is no callback or view to act on, so it does not
        // reach the view's own Tab handling.
        if (moveFocus && view && view->window())
            moveFocus(action == FileViewKeyAction::focusNextView);
        return true;
    default:
        break;
    }
    Command command;
    command.id = fileViewKeyCommand(action);
    command.sender = view;
    CommandRouter::shared().perform(command, view);
    return true;
}

} // namespace Pallesk
