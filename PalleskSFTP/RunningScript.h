#pragma once

#include "ShellScriptResult.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace Pallesk {

// One ssh child that runs a script fed on its standard input. The input stays open after the script, so
// the remote shell sees its end only when the run ends or stop() closes it; a script watches it to stop
// itself. Output and error output are read together, and the input is written by a thread of its own, so
// a script that prints a lot before reading on, or a full pipe, never stalls the run or stop().
class RunningScript {
public:
    RunningScript(QString executable, QStringList arguments,
                  std::optional<QHash<QString, QString>> environment);
    ~RunningScript();
    RunningScript(const RunningScript&) = delete;
    RunningScript& operator=(const RunningScript&) = delete;

    // Launches, sends the input and answers when the child has exited. Throws CancellationError when stopped
    // before the launch, or the launch error.
    ShellScriptResult run(const QByteArray& input);
    // Closes the input at once and terminates the child after delaySeconds if it still runs; prevents a
    // launch that has not happened yet. Any thread, any time, more than once.
    void stop(int delaySeconds);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace Pallesk
