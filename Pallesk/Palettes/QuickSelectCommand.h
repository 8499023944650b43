#pragma once

#include <QList>
#include <QString>

namespace Pallesk {

// The selection commands of the quick-select palette, in the palette's order. The last three use the
// typed pattern (the match commands): only they are previewed and recorded as recent patterns.
enum class QuickSelectCommand {
    selectAll,
    deselectAll,
    invertSelection,
    selectFiles,
    selectFolders,
    selectMatches,
    addMatches,
    removeMatches
};

namespace QuickSelectCommands {
[[nodiscard]] const QList<QuickSelectCommand>& all();
[[nodiscard]] QString title(QuickSelectCommand command);
[[nodiscard]] QString symbolName(QuickSelectCommand command);
[[nodiscard]] bool usesPattern(QuickSelectCommand command);
} // namespace QuickSelectCommands

} // namespace Pallesk
