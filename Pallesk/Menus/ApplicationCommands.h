#pragma once

#include "Command.h"
#include "CommandItem.h"

#include <QString>

namespace Pallesk {

// The application-wide commands of the menu that the platform answers elsewhere: the About window, showing
// every window again, bringing every window to the front, and installing the command-line tool. The
// application's responder hands them here.
namespace ApplicationCommands {

// The ids of the application's commands (Transfer History's is TransfersViewController's).
inline const QString orderFrontStandardAboutPanel = QStringLiteral("orderFrontStandardAboutPanel");
inline const QString unhideAllApplications = QStringLiteral("unhideAllApplications");
inline const QString arrangeInFront = QStringLiteral("arrangeInFront");
inline const QString installCommandLineTool = QStringLiteral("installCommandLineTool");
inline const QString newWindow = QStringLiteral("newWindow");
inline const QString openWebsite = QStringLiteral("openWebsite");
inline const QString terminate = QStringLiteral("terminate");
inline const QString showSettings = QStringLiteral("showSettings");
inline const QString showFeedback = QStringLiteral("showFeedback");

[[nodiscard]] bool respondsTo(const QString& id);
void perform(const Command& command);
bool validate(CommandItem& item);

} // namespace ApplicationCommands

} // namespace Pallesk
