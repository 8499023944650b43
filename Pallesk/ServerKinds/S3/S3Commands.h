#pragma once

#include <QString>

namespace Pallesk {

// The ids of the commands of object-store panes (S3PaneCommands); the main menu's items of them come with
// the set's registration.
namespace S3Commands {

inline const QString restoreDeletedFiles = QStringLiteral("restoreDeletedFiles");

} // namespace S3Commands

} // namespace Pallesk
