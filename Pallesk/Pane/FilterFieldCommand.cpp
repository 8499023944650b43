/*
 * Maps a key press to a filter field command by key code alone; modifiers are not looked at, so
 * Shift+Return is insertNewline too.
 */
#include "FilterFieldCommand.h"

#include <QKeyEvent>

namespace Pallesk {

FilterFieldCommand filterFieldCommand(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Escape:
        return FilterFieldCommand::cancelOperation;
    case Qt::Key_Down:
        return FilterFieldCommand::moveDown;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return FilterFieldCommand::insertNewline;
    default:
        return FilterFieldCommand::other;
    }
}

} // namespace Pallesk
