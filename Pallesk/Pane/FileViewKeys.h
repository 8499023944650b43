#pragma once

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
// the last item of an item view (with Shift, up to it). True when the key was consumed.
bool handleFileViewKeyDown(const QKeyEvent& event, QWidget* view,
                           const std::function<void(bool next)>& moveFocus);

} // namespace Pallesk
