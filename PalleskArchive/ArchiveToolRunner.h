#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace Pallesk {

// The one way the archive module runs a command-line tool (/usr/bin/bsdtar stands for tar: GNU tar has no
// passphrase or 7-Zip support). Arguments are passed as they are, no shell. A tick every half second, on the
// running thread and only while the tool runs, gets the tool's process identifier and all its error output so
// far. Cancelling the job sends SIGTERM, then SIGKILL after five seconds, and ends in CancellationError even
// when the tool then exits 0. A non-zero status (a signal included) fails with ArchiveError::toolFailed and
// the tool's last telling error line, or the failure reason. A tool that cannot start, or a standard-output
// file that cannot be opened, gives ProcessLaunchError.
namespace ArchiveToolRunner {

using Tick = std::function<void(qint64 pid, const QString& errorOutput)>;

// The signal that asks a running bsdtar for a progress line ("In: N bytes…"); Linux has no SIGINFO.
[[nodiscard]] int progressSignal();

void run(const QString& executable, const QStringList& arguments, const QString& workingDirectory,
         const QString& standardOutputPath, const QString& failureReason, const Tick& tick = {});

// The message of failed error output: the last line left once blank lines, progress lines ("In: ",
// "Current: ") and the closing "Error exit delayed" summaries are dropped, without the tool's own prefix.
[[nodiscard]] std::optional<QString> toolFailureMessage(const QString& errorOutput);

} // namespace ArchiveToolRunner

} // namespace Pallesk
