#pragma once

#include "Error.h"
#include "UniqueFd.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

#include <sys/types.h>

namespace Pallesk {

// A long-lived ssh child with pipes on its standard input, output and error, for the SFTP connection and
// remote scripts (short-lived children that only print go through ProcessRunner). SIGPIPE is ignored
// process-wide before the first start, so writing to a child that has gone fails instead of ending the
// program. The child is always reaped: by wait(), or by the destructor, which terminates it first.
class SSHChildProcess {
public:
    // Starts the executable; arguments and environment values go out as bytes in LocalPath's lossless form.
    // Without an environment the child inherits this process's. Throws ProcessLaunchError.
    [[nodiscard]] static std::unique_ptr<SSHChildProcess>
    start(const QString& executable, const QStringList& arguments,
          const std::optional<QHash<QString, QString>>& environment);
    ~SSHChildProcess();
    SSHChildProcess(const SSHChildProcess&) = delete;
    SSHChildProcess& operator=(const SSHChildProcess&) = delete;

    [[nodiscard]] int inputFd() const { return m_input.get(); }
    [[nodiscard]] int outputFd() const { return m_output.get(); }
    [[nodiscard]] int errorFd() const { return m_error.get(); }
    // Closes the write end of the child's standard input (once).
    void closeInput();
    // Sends SIGTERM (or the given signal) while the child has not been reaped.
    void terminate(int signal = 15);
    // Blocks until the child has exited; its exit status, or 128 + the signal that ended it.
    int wait();
    [[nodiscard]] pid_t pid() const { return m_pid; }

private:
    SSHChildProcess() = default;

    pid_t m_pid = -1;
    UniqueFd m_input;
    UniqueFd m_output;
    UniqueFd m_error;
    std::mutex m_mutex;
    bool m_reaped = false;
    bool m_inputClosed = false;
    int m_status = 0;
};

// Appends bytes to a buffer that keeps only its last limit bytes (the tail of ssh's error output is what
// tells why it stopped).
void appendBounded(QByteArray& buffer, const char* bytes, qsizetype count, qsizetype limit);

} // namespace Pallesk
