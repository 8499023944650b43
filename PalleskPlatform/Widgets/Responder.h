#pragma once

#include "Command.h"
#include "CommandItem.h"

namespace Pallesk {

// One link of the command chain (pane, tab set, dual pane, window, application). The router offers a command
// to the first responder of the focused widget's chain that responds to its id, asks that responder to
// validate the items that send it, and hands it the command when one fires.
class Responder {
public:
    virtual ~Responder() = default;

    [[nodiscard]] virtual bool respondsToCommand(const QString& id) const = 0;
    virtual void performCommand(const Command& command) = 0;
    // Adjusts the item (title, check mark, symbol, tooltip) and answers whether it is enabled.
    virtual bool validateCommand(CommandItem& item)
    {
        (void)item;
        return true;
    }
};

} // namespace Pallesk
