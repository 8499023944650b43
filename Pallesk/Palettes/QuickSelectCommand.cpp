/*
 * Gives the palette its fixed knowledge of the selection commands: their order, their row text,
 * their icon name and whether they read the typed pattern. The functions keep no state beyond one
 * constant list. QuickSelectPaletteView walks that list and splits it with usesPattern, so a new
 * command has to be entered in the list, in both switches and, if it reads the pattern, in the
 * last test.
 */
#include "QuickSelectCommand.h"

namespace Pallesk::QuickSelectCommands {

using C = QuickSelectCommand;

const QList<QuickSelectCommand>& all()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const QList<QuickSelectCommand> commands{C::selectAll,   C::deselectAll,   C::invertSelection,
                                                    C::selectFiles, C::selectFolders, C::selectMatches,
                                                    C::addMatches,  C::removeMatches};
    return commands;
}

QString title(QuickSelectCommand command)
{
    switch (command) {
    case C::selectAll:
        return QStringLiteral("Select All");
    case C::deselectAll:
        return QStringLiteral("Deselect All");
    case C::invertSelection:
        return QStringLiteral("Invert Selection");
    case C::selectFiles:
        return QStringLiteral("Select All Files");
    case C::selectFolders:
        return QStringLiteral("Select All Folders");
    case C::selectMatches:
        return QStringLiteral("Select Matches");
    case C::addMatches:
        return QStringLiteral("Add to Selection");
    case C::removeMatches:
        return QStringLiteral("Remove from Selection");
    }
    // Reached only by a value that is none of the enumerators. Without a default label, compilers
    // can warn when a new enumerator has no case here.
    return {};
}

QString symbolName(QuickSelectCommand command)
{
    switch (command) {
    case C::selectAll:
        return QStringLiteral("checklist.checked");
    case C::deselectAll:
        return QStringLiteral("checklist.unchecked");
    case C::invertSelection:
        return QStringLiteral("arrow.left.arrow.right");
    case C::selectFiles:
        return QStringLiteral("doc");
    case C::selectFolders:
        return QStringLiteral("folder");
    case C::selectMatches:
        return QStringLiteral("checkmark.circle");
    case C::addMatches:
        return QStringLiteral("plus.circle");
    case C::removeMatches:
        return QStringLiteral("minus.circle");
    }
    return {};
}

bool usesPattern(QuickSelectCommand command)
{
    return command == C::selectMatches || command == C::addMatches || command == C::removeMatches;
}

} // namespace Pallesk::QuickSelectCommands
