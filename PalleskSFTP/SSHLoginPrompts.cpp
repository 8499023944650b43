/*
 * Holds the one shared prompter, empty until one is assigned.
 */
#include "SSHLoginPrompts.h"

namespace Pallesk::SSHLoginPrompts {

Prompter& installed()
{
    static Prompter prompter;
    return prompter;
}

} // namespace Pallesk::SSHLoginPrompts
