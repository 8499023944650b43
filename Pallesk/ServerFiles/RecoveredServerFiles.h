#pragma once

#include <QString>
#include <QStringList>

namespace Pallesk {

// Edited copies of server files whose changes never reached the server survive the cache's clearing at
// launch: they move to "Pallesk/Recovered Server Files" in the user's data folder, keeping their place below
// the cache (a name that is taken there gets a number).
namespace RecoveredServerFiles {

[[nodiscard]] QString defaultFolder();
// Moves every copy below cacheRoot that carries the editor's unsynced attribute into folder; answers where
// they went. Blocking, but quick: the cache holds the files of one session.
QStringList moveAside(const QString& cacheRoot, const QString& folder);

} // namespace RecoveredServerFiles

} // namespace Pallesk
