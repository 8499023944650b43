#pragma once

#include <QModelIndex>
#include <QString>
#include <Qt>

#include <functional>

class QKeyEvent;
class QWidget;

namespace Pallesk {

// The one key table of the pane's file views, consulted before a view's own key handling. Control is Meta
// on this desktop (Command is Ctrl, Option is Alt).
enum class FileViewKeyAction {
    none,
    toggleQuickLook,
    dismissQuickLookOrFilter,
    selectNextTab,
    selectPreviousTab,
    openSelection,
    focusNextView,
    focusPreviousView,
};

[[nodiscard]] FileViewKeyAction fileViewKeyAction(int key, Qt::KeyboardModifiers modifiers);
// The command a key action sends through the command chain; empty for focus moves and none.
[[nodiscard]] QString fileViewKeyCommand(FileViewKeyAction action);

// Applies the table to a key press in view: commands go through the command router from view (the view is
// their sender); Tab moves the keyboard focus with moveFocus (true: next); Home and End select the first and
// the last item of an item view (with Shift, up to it), never a row that takes no input. True when the key
// was consumed.
bool handleFileViewKeyDown(const QKeyEvent& event, QWidget* view,
                           const std::function<void(bool next)>& moveFocus);

// Where a view's own key move to index ends: there, or, when its row takes no input (the rows of arriving
// items, which come after every item), on the nearest row above it that does; invalid when none does. The
// file views pass each of their cursor moves through it, so Page Down or Ctrl+End ends on the last item.
[[nodiscard]] QModelIndex keyMoveTarget(const QModelIndex& index);

} // namespace Pallesk
