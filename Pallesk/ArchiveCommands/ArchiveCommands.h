#pragma once

#include <QString>

namespace Pallesk {

// The ids of the archive commands (PaneArchiveCommands); their items of the main menu, the toolbar and the
// context menu come with the set's registration.
namespace ArchiveCommands {

// Compress makes a ZIP archive of the selection; Compress As the format its item's represented object names.
inline const QString compress = QStringLiteral("compress");
inline const QString compressAs = QStringLiteral("compressAs");
inline const QString extractHere = QStringLiteral("extractHere");
inline const QString extractToOtherPane = QStringLiteral("extractToOtherPane");

// The toolbar's Compress item, as saved layouts name it.
inline const QString compressToolbarItem = QStringLiteral("Pallesk.compress");

} // namespace ArchiveCommands

} // namespace Pallesk
