#pragma once

#include <QString>

namespace Pallesk {

// The texts of the dual pane's window commands.
namespace DualPaneCommandTexts {

// "Show Both Panes" while one side is hidden, else "Show Single Pane".
[[nodiscard]] QString singlePaneTitle(bool isSinglePane);
// The follower's status when it has no folder to follow into.
[[nodiscard]] QString noFolderToFollow(const QString& folderName);
// The disconnect question while transfers use the server.
[[nodiscard]] QString disconnectMessage(const QString& serverName);
[[nodiscard]] QString disconnectInformativeText(int transfers);

} // namespace DualPaneCommandTexts

} // namespace Pallesk
