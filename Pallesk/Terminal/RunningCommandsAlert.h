#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace Pallesk {

// The question asked before quitting or closing a window while terminals run commands.
namespace RunningCommandsAlert {

// "Quit Pallesk while a Terminal is running a command?", or with a count other than one, "Close the window
// while 3 Terminals are running commands?".
[[nodiscard]] QString message(int count, const QString& object, const QString& verb);
[[nodiscard]] QString informativeText(int count);

} // namespace RunningCommandsAlert

// The alert, not yet shown: the message, the informative text and the buttons verb (first, the default) and
// "Cancel". The caller shows it (modally for Quit, as a sheet for Close).
[[nodiscard]] QMessageBox* makeRunningCommandsAlert(int count, const QString& object, const QString& verb,
                                                    QWidget* parent = nullptr);

} // namespace Pallesk
