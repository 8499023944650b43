#pragma once

#include <QString>

namespace Pallesk {

// The ids of the Docker commands (PaneDockerCommands); the main menu's items of them come with the set's
// registration.
namespace DockerCommands {

inline const QString startContainers = QStringLiteral("startContainers");
inline const QString stopContainers = QStringLiteral("stopContainers");
inline const QString restartContainers = QStringLiteral("restartContainers");
inline const QString showContainerLogs = QStringLiteral("showContainerLogs");
inline const QString openShellInContainer = QStringLiteral("openShellInContainer");
inline const QString openDockerDesktop = QStringLiteral("openDockerDesktop");
inline const QString cleanUpDocker = QStringLiteral("cleanUpDocker");

} // namespace DockerCommands

} // namespace Pallesk
