/*
 * Turns Qt strings into the byte strings ProcessRunner takes, runs the program under a 60-second
 * limit, and either returns the raw result through run() or, through output(), its text or an
 * exception.
 */
#include "SSHCommand.h"

#include "LocalPath.h"
#include "SFTPConnectionError.h"

namespace Pallesk::SSHCommand {

namespace {

// Longer than any of the children's own time-outs (ConnectTimeout=15, ssh-keyscan -T 10).
constexpr std::chrono::seconds timeLimit{60};

} // namespace

ProcessRunner::Result run(const QString& executable, const QStringList& arguments,
                          const std::optional<QHash<QString, QString>>& environment)
{
    ProcessRunner::Options options;
    options.timeLimit = timeLimit;
    // Left unset when absent, so ProcessRunner can tell no environment given from an empty one.
    if (environment) {
        QMap<QByteArray, QByteArray> variables;
        for (auto it = environment->cbegin(); it != environment->cend(); ++it)
            variables.insert(LocalPath::toBytes(it.key()), LocalPath::toBytes(it.value()));
        options.environment = std::move(variables);
    }
    QList<QByteArray> words;
    for (const auto& argument : arguments)
        words.append(LocalPath::toBytes(argument));
    return ProcessRunner::run(LocalPath::toBytes(executable), words, options);
}

QString output(const QString& executable, const QStringList& arguments)
{
    const auto result = run(executable, arguments);
    if (!result.succeeded()) {
        // last() must not be called on an empty list, hence the check. For the ssh -G call in
        // SSHConfig the last argument is the host, so the error names it.
        throw SFTPConnectionError::connectionFailed(arguments.isEmpty() ? QString() : arguments.last(),
                                                    result.errorOutputText().trimmed());
    }
    return result.outputText();
}

} // namespace Pallesk::SSHCommand
