#include "FileViewKeys.h"

#include "CommandRouter.h"
#include "KeyMapping.h"
#include "PaneCommands.h"

#include <QKeyEvent>
#include <QWidget>

namespace Pallesk {

FileViewKeyAction fileViewKeyAction(int key, Qt::KeyboardModifiers modifiers)
{
    const bool control = modifiers.testFlag(KeyMapping::control);
    const bool shift = modifiers.testFlag(KeyMapping::shift);
    if (key == Qt::Key_Space
        && !(modifiers & (KeyMapping::control | KeyMapping::option | KeyMapping::command)))
        return FileViewKeyAction::toggleQuickLook;
    if (key == Qt::Key_Escape)
        return FileViewKeyAction::dismissQuickLookOrFilter;
    if (key == Qt::Key_Tab && control)
        return shift ? FileViewKeyAction::selectPreviousTab : FileViewKeyAction::selectNextTab;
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
    case FileViewKeyAction::focusNextView:
    case FileViewKeyAction::focusPreviousView:
    case FileViewKeyAction::none:
        break;
    }
    return {};
}

bool handleFileViewKeyDown(const QKeyEvent& event, QWidget* view, const std::function<void(bool next)>& moveFocus)
{
    const FileViewKeyAction action = fileViewKeyAction(event.key(), event.modifiers());
    switch (action) {
    case FileViewKeyAction::none:
        return false;
    case FileViewKeyAction::focusNextView:
    case FileViewKeyAction::focusPreviousView:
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
