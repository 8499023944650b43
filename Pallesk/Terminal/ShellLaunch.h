#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace Pallesk {

// How the terminal's shell is started: which program, with which arguments and environment.
namespace ShellLaunch {

// The shell to run, given the shell field of the user's password-database entry (absent without an entry)
// and a test of whether a file is an executable program: that shell when it is one, otherwise /bin/bash,
// otherwise /bin/sh.
[[nodiscard]] QString chooseShell(const std::optional<QString>& accountShell,
                                  const std::function<bool(const QString&)>& isExecutable);

// The login shell of the real user (getpwuid), checked and with the fallbacks above.
[[nodiscard]] QString loginShell();

// Whether path names a regular file that this process may execute.
[[nodiscard]] bool isExecutableFile(const QString& path);

// The shell's arguments: a login shell.
[[nodiscard]] QStringList shellArguments();

// The shell's environment, one NAME=value per variable: the inherited variables (NAME=value each) with TERM,
// COLORTERM and TERM_PROGRAM set for this terminal, and LANG kept or set to a UTF-8 locale.
[[nodiscard]] QStringList makeShellEnvironment(const QStringList& inherited);
// The same from this process's own environment, read losslessly.
[[nodiscard]] QStringList makeShellEnvironment();

} // namespace ShellLaunch

} // namespace Pallesk
