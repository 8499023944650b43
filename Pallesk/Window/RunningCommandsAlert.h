#pragma once

#include "Sheets.h"

#include <QString>

namespace Pallesk {

// The question asked before stopping terminals that run commands: "<verb> <object> while a Terminal is
// running a command?" (or "while 3 Terminals are running commands?"), with the verb as the first button and
// "Cancel" second.
[[nodiscard]] Sheets::Alert makeRunningCommandsAlert(int count, const QString& object, const QString& verb);

} // namespace Pallesk
