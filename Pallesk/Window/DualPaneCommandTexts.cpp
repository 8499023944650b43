/*
 * Builds the wording of the dual pane's commands from the state or names it is given, keeping
 * nothing between calls.
 */
#include "DualPaneCommandTexts.h"

namespace Pallesk::DualPaneCommandTexts {

QString singlePaneTitle(bool isSinglePane)
{
    return isSinglePane ? QStringLiteral("Show Both Panes") : QStringLiteral("Show Single Pane");
}

QString noFolderToFollow(const QString& folderName)
{
    return QStringLiteral("No “%1” folder here to follow into").arg(folderName);
}

QString disconnectMessage(const QString& serverName)
{
    return QStringLiteral("Disconnect from “%1”?").arg(serverName);
}

QString disconnectInformativeText(int transfers)
{
    // One transfer has its own sentence without a number; the plural, as for 3, puts the count in
    // front. confirmDisconnect asks only from 1 upwards.
    if (transfers == 1)
        return QStringLiteral("A transfer is still using this server. Disconnecting cancels it.");
    return QStringLiteral("%1 transfers are still using this server. Disconnecting cancels them.")
        .arg(transfers);
}

} // namespace Pallesk::DualPaneCommandTexts
