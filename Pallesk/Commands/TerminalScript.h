#pragma once

#include <QString>

namespace Pallesk {

class TerminalApp;

// Self-deleting shell scripts that a terminal application runs (the ssh hand-off of a server folder, a shell
// in a container). They live in a folder only the user can enter, "Pallesk/Terminal" in the cache folder;
// each removes its own file as soon as it starts and then replaces itself with the command.
namespace TerminalScript {

// The scripts' folder (not created).
[[nodiscard]] QString folderPath();
// The file name for a script: the name with every "/" as "-", a "-", eight random upper-case hexadecimal
// digits and ".command".
[[nodiscard]] QString fileName(const QString& name);
// The script's text: "#!/bin/sh", a line removing the script, the command and a final newline. The command
// must already be quoted word by word (shellCommandLine).
[[nodiscard]] QByteArray contents(const QString& command);

// Writes a script (mode 0700) into the folder, creating it (mode 0700) where it is missing, and answers its
// path. Blocking; throws FileSystemProviderError for the folder or the file.
QString write(const QString& name, const QString& command, const QString& folder = folderPath());
// Runs the command in the terminal application through a script: nothing is written unless the terminal
// can run scripts, and a script it could not be started with is removed again. Blocking; throws
// TerminalAppError or the file system's error.
void run(const TerminalApp& terminal, const QString& name, const QString& command,
         const QString& folder = folderPath());

} // namespace TerminalScript

} // namespace Pallesk
