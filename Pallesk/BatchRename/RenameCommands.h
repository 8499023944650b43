#pragma once

#include <QString>

namespace Pallesk {

// The ids of the batch-rename commands (BatchRenameCommands); their items of the main menu and the context
// menu come with the set's registration.
namespace RenameCommands {

inline const QString batchRename = QStringLiteral("batchRename");
// One of the case styles, which its item's represented object names (NameCases).
inline const QString changeCase = QStringLiteral("changeCase");

} // namespace RenameCommands

} // namespace Pallesk
