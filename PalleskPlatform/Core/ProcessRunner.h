#pragma once

#include "Error.h"

#include <QByteArray>
#include <QList>
#include <QMap>

#include <chrono>
#include <functional>
#include <optional>

namespace Pallesk {

// Runs a short-lived child program to its end and hands back what it printed. The child starts from a byte
// argument vector (no shell unless the caller runs one), with standard input on /dev/null, a fresh signal
// mask and default dispositions, no inherited descriptors beyond 0 to 2, and a process group (or a session)
// of its own.
// Standard output and standard error are drained together, so a child writing much to either never stalls.
// Blocking: never call it on the main thread.
namespace ProcessRunner {

struct Options {
    // The child's whole environment; absent: the program's own.
    std::optional<QMap<QByteArray, QByteArray>> environment;
    // The folder the child starts in; empty: the program's own.
    QByteArray workingDirectory;
    // Past this time (counted on the boot clock) the child's process group is killed and the result says so.
    std::optional<std::chrono::milliseconds> timeLimit;
    // Each stream keeps at most this many bytes; the rest is read and dropped (the result says so).
    qsizetype maximumOutputSize = 16 * 1024 * 1024;
    // A file that receives standard output instead of the result: created, or emptied when it exists, before
    // the child starts (ProcessLaunchError naming the file when it cannot be opened).
    QByteArray standardOutputPath;
    // Called on the running thread every tickInterval while the child runs (never after it ended), with its
    // process identifier and all its error output so far.
    std::function<void(qint64 pid, const QByteArray& errorOutput)> tick;
    std::chrono::milliseconds tickInterval{500};
    // On cancellation the child's group first gets SIGTERM and this long to end before SIGKILL; absent:
    // SIGKILL at once.
    std::optional<std::chrono::milliseconds> terminationGrace;
    // The child leads a new session (setsid) instead of only a process group: it has no controlling
    // terminal, so nothing it starts (ssh asking for a password) can wait on the program's terminal.
    bool newSession = false;
};

struct Result {
    // The exit code, or the number of the signal that ended the child.
    int exitStatus = 0;
    bool endedBySignal = false;
    // The time limit ran out and the child was killed.
    bool timedOut = false;
    QByteArray output;
    QByteArray errorOutput;
    bool outputTruncated = false;
    bool errorOutputTruncated = false;

    [[nodiscard]] bool succeeded() const { return !endedBySignal && exitStatus == 0; }
    // The two streams as text, invalid UTF-8 replaced.
    [[nodiscard]] QString outputText() const { return QString::fromUtf8(output); }
    [[nodiscard]] QString errorOutputText() const { return QString::fromUtf8(errorOutput); }
};

// Starts executable (a path; no search of PATH) with arguments (argv[1] on) and waits for its end. Throws
// ProcessLaunchError when it can't be started; when the current job is cancelled the child's process group is
// killed, reaped, and CancellationError is thrown. Every child is reaped before this returns or throws.
[[nodiscard]] Result run(const QByteArray& executable, const QList<QByteArray>& arguments,
                         const Options& options = {});

// The program's own environment, to change and hand to a child.
[[nodiscard]] QMap<QByteArray, QByteArray> currentEnvironment();

// Writing to a pipe whose reader has gone must fail with EPIPE, not end the program: SIGPIPE is ignored for
// the whole process, once. run() does this itself; code that writes to children's pipes calls it first.
void ignoreBrokenPipeSignal();

} // namespace ProcessRunner

// A child program could not be started.
class ProcessLaunchError final : public Error {
public:
    ProcessLaunchError(QByteArray executable, int errorNumber);

    [[nodiscard]] QString description() const override;
    [[nodiscard]] std::optional<QString> recoverySuggestion() const override;
    [[nodiscard]] const QByteArray& executable() const { return m_executable; }
    [[nodiscard]] int errorNumber() const { return m_errorNumber; }

private:
    QByteArray m_executable;
    int m_errorNumber;
};

} // namespace Pallesk
