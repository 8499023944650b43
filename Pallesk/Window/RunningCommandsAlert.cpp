/*
 * Builds a warning alert whose title and explanation are singular for a count of exactly 1 and
 * plural for any other.
 */
#include "RunningCommandsAlert.h"

namespace Pallesk {

Sheets::Alert makeRunningCommandsAlert(int count, const QString& object, const QString& verb)
{
    Sheets::Alert alert;
    // The verb and object fill the first two places, then the count fills %3: "Close", "Tab" and 3
    // give "Close Tab while 3 Terminals are running commands?".
    alert.messageText =
        count == 1
            ? QStringLiteral("%1 %2 while a Terminal is running a command?").arg(verb, object)
            : QStringLiteral("%1 %2 while %3 Terminals are running commands?").arg(verb, object).arg(count);
    alert.informativeText = count == 1 ? QStringLiteral("What’s running in it will stop.")
                                       : QStringLiteral("What’s running in them will stop.");
    alert.buttons = {verb, QStringLiteral("Cancel")};
    alert.style = Sheets::Alert::Style::warning;
    return alert;
}

} // namespace Pallesk
