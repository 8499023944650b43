#pragma once

class QKeyEvent;

namespace Pallesk {

// The commands of the toolbar's filter field that the active pane may take over: Escape, the down arrow and
// Return. Every other key is other, which the field handles itself.
enum class FilterFieldCommand { cancelOperation, moveDown, insertNewline, other };

[[nodiscard]] FilterFieldCommand filterFieldCommand(const QKeyEvent& event);

} // namespace Pallesk
