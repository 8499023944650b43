#pragma once

#include <QString>

namespace Pallesk {

// The ids of the Git commands (GitPaneCommands); the main menu's items of them come with the set's
// registration.
namespace GitCommands {

inline const QString commitGitChanges = QStringLiteral("commitGitChanges");
inline const QString pullGitChanges = QStringLiteral("pullGitChanges");
inline const QString pushGitCommits = QStringLiteral("pushGitCommits");
inline const QString resolveGitConflicts = QStringLiteral("resolveGitConflicts");
inline const QString showGitRepository = QStringLiteral("showGitRepository");

} // namespace GitCommands

} // namespace Pallesk
