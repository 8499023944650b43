#pragma once

#include "ProcessRunner.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk {

// The short-lived children of ssh's side of things (ssh -G, ssh-keyscan, the first-contact probe), run to
// their end through ProcessRunner with a time limit, so a child that never ends cannot hold a scan forever.
namespace SSHCommand {

// Runs the program; throws only the launch error (and CancellationError).
[[nodiscard]] ProcessRunner::Result
run(const QString& executable, const QStringList& arguments,
    const std::optional<QHash<QString, QString>>& environment = std::nullopt);
// The program's standard output; a non-zero exit is SFTPConnectionError::connectionFailed for the last
// argument, with the trimmed error output as its reason.
[[nodiscard]] QString output(const QString& executable, const QStringList& arguments);

} // namespace SSHCommand

} // namespace Pallesk
