#pragma once

#include "Command.h"
#include "CommandItem.h"

#include <QString>

namespace Pallesk {

// The application-wide commands of the menu that the platform answers elsewhere: the About window, showing
// every window again, bringing every window to the front, and installing the command-line tool. The
// application's responder hands them here.
namespace ApplicationCommands {

[[nodiscard]] bool respondsTo(const QString& id);
void perform(const Command& command);
bool validate(CommandItem& item);

} // namespace ApplicationCommands

} // namespace Pallesk
