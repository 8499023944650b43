#include "ArchiveToolRunner.h"

#include "ArchiveError.h"
#include "LocalPath.h"
#include "ProcessRunner.h"

#include <QRegularExpression>

#include <csignal>

namespace Pallesk::ArchiveToolRunner {

int progressSignal()
{
    return SIGUSR1;
}

void run(const QString& executable, const QStringList& arguments, const QString& workingDirectory,
         const QString& standardOutputPath, const QString& failureReason, const Tick& tick)
{
    ProcessRunner::Options options;
    options.workingDirectory = LocalPath::toBytes(workingDirectory);
    options.standardOutputPath = LocalPath::toBytes(standardOutputPath);
    options.terminationGrace = std::chrono::seconds(5);
    // No controlling terminal: bsdtar asks for a missing passphrase on /dev/tty, which would wait for an
    // answer nobody gives when the program was started from a terminal.
    options.newSession = true;
    if (tick) {
        options.tick = [tick](qint64 pid, const QByteArray& errorOutput) {
            tick(pid, QString::fromUtf8(errorOutput));
        };
    }
    QList<QByteArray> argv;
    for (const auto& argument : arguments)
        argv.append(LocalPath::toBytes(argument));
    const auto result = ProcessRunner::run(LocalPath::toBytes(executable), argv, options);
    if (result.succeeded())
        return;
    throw ArchiveError::toolFailed(toolFailureMessage(result.errorOutputText()).value_or(failureReason));
}

std::optional<QString> toolFailureMessage(const QString& errorOutput)
{
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|[\\n\\v\\f\\r\\x{85}\\x{2028}\\x{2029}]"));
    static const QStringList dropped{QStringLiteral("In: "), QStringLiteral("Current: "),
                                     QStringLiteral("tar: Error exit delayed"),
                                     QStringLiteral("bsdtar: Error exit delayed")};
    static const QStringList prefixes{QStringLiteral("tar: "),    QStringLiteral("bsdtar: "),
                                      QStringLiteral("ditto: "),  QStringLiteral("zip: "),
                                      QStringLiteral("gunzip: "), QStringLiteral("bunzip2: ")};
    std::optional<QString> last;
    for (const auto& piece : errorOutput.split(breaks, Qt::SkipEmptyParts)) {
        const QString line = piece.trimmed();
        if (line.isEmpty() || std::any_of(dropped.cbegin(), dropped.cend(),
                                          [&](const QString& start) { return line.startsWith(start); }))
            continue;
        last = line;
    }
    if (!last)
        return std::nullopt;
    for (const auto& prefix : prefixes) {
        if (last->startsWith(prefix))
            return last->mid(prefix.size());
    }
    return last;
}

} // namespace Pallesk::ArchiveToolRunner
