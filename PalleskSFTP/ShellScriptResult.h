#pragma once

#include <QString>

namespace Pallesk {

// What a script run on a server through ssh left behind: ssh's exit status (the remote shell's, or 255
// when ssh itself failed) and both outputs, decoded as UTF-8 with repair.
struct ShellScriptResult {
    int exitStatus = 0;
    QString output;
    QString errorOutput;
};

} // namespace Pallesk
