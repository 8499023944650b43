#pragma once

#include <QString>

namespace Pallesk {

// The ids of the editing commands every window may answer in its own way (a pane copies files, the history
// window copies rows): the Edit menu's Undo, Redo, Cut, Copy, Paste and Select All.
namespace StandardCommands {

inline const QString undo = QStringLiteral("undo");
inline const QString redo = QStringLiteral("redo");
inline const QString cut = QStringLiteral("cut");
inline const QString copy = QStringLiteral("copy");
inline const QString paste = QStringLiteral("paste");
inline const QString selectAll = QStringLiteral("selectAll");

} // namespace StandardCommands

} // namespace Pallesk
