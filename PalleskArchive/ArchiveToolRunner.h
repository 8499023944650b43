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
// the tool's last telling error line, or the failure reason; standard output that goes to no file is read
// after the error output for it (zip says there what failed). A tool that cannot start, or a standard-output
// file that cannot be opened, gives ProcessLaunchError. The tool reads nothing: its standard input is
// /dev/null and it leads a session of its own without a terminal, so a question it asks (bsdtar's
// "Enter passphrase:") gets an empty answer at once and nobody waits for it.
namespace ArchiveToolRunner {

using Tick = std::function<void(qint64 pid, const QString& errorOutput)>;
// Called about every 5 ms while the tool runs; whatever it throws ends the tool (SIGKILL) and the run.
using Watch = std::function<void()>;
// Rewrites a failure's telling line, whole, before its names are bounded (a path the user never saw).
using Reword = std::function<QString(const QString& line)>;

// The longest run of characters without a blank (a name or a path) that a message keeps whole.
inline constexpr qsizetype longestName = 100;
// The longest message taken from a tool's output, in characters (what an alert shows whole).
inline constexpr qsizetype longestMessage = 600;

// The signal that asks a running bsdtar for a progress line ("In: N bytes…"); Linux has no SIGINFO.
[[nodiscard]] int progressSignal();

void run(const QString& executable, const QStringList& arguments, const QString& workingDirectory,
         const QString& standardOutputPath, const QString& failureReason, const Tick& tick = {},
         const Watch& watch = {}, const Reword& reword = {});

// The message of failed error output: the last line left once blank lines, progress lines ("In: ",
// "Current: "), the closing "Error exit delayed" summaries and warnings that fail nothing ("Removing
// leading '/' from member names") are dropped, without the tool's own prefix, bsdtar's passphrase prompts
// and libarchive's stray ": Unknown error -1", reworded when a rewording is given, with its names bounded.
// A line that says the disk is full (reportsFullDisk) is the message whatever follows it: the later lines
// only say that a write failed ("zip I/O error: No space left on device", then "zip error: Output file
// write failure (write error on zip file)").
[[nodiscard]] std::optional<QString> toolFailureMessage(const QString& errorOutput,
                                                        const Reword& reword = {});

// Whether a tool's text says that its disk is full: the system's words for ENOSPC, "No space left on
// device" (or their translation in this process's language), which the tools add to the line of a failed
// write.
[[nodiscard]] bool reportsFullDisk(const QString& text);

// The text with its names bounded, its words kept: every run of more than longestName characters without a
// blank (a member's name, a path) is cut in its middle ("start…end"). A text still longer than
// longestMessage (long names with blanks in them) loses its middle too, so that what failed, at its start,
// and the reason, at its end, both stay.
[[nodiscard]] QString withNamesBounded(const QString& text);

} // namespace ArchiveToolRunner

} // namespace Pallesk
