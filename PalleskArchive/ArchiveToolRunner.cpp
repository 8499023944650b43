#include "ArchiveToolRunner.h"

#include "ArchiveError.h"
#include "LocalPath.h"
#include "MonotonicClock.h"
#include "ProcessRunner.h"

#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace Pallesk::ArchiveToolRunner {

int progressSignal()
{
    return SIGUSR1;
}

namespace {

constexpr auto watchInterval = std::chrono::milliseconds(5);
constexpr auto tickInterval = std::chrono::milliseconds(500);

} // namespace

void run(const QString& executable, const QStringList& arguments, const QString& workingDirectory,
         const QString& standardOutputPath, const QString& failureReason, const Tick& tick,
         const Watch& watch, const Reword& reword)
{
    ProcessRunner::Options options;
    options.workingDirectory = LocalPath::toBytes(workingDirectory);
    options.standardOutputPath = LocalPath::toBytes(standardOutputPath);
    options.terminationGrace = std::chrono::seconds(5);
    // No controlling terminal: bsdtar asks for a missing passphrase on /dev/tty, which would wait for an
    // answer nobody gives when the program was started from a terminal.
    options.newSession = true;
    if (watch) {
        // The watch runs often; the tick keeps its half second.
        options.tickInterval = watchInterval;
        options.tick = [tick, watch, next = BootTimeClock::now() + tickInterval](
                           qint64 pid, const QByteArray& errorOutput) mutable {
            watch();
            if (tick && BootTimeClock::now() >= next) {
                next = BootTimeClock::now() + tickInterval;
                tick(pid, QString::fromUtf8(errorOutput));
            }
        };
    } else if (tick) {
        options.tickInterval = tickInterval;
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
    // Without a file for it, standard output is read after the error output: zip says there what failed.
    QString said = result.errorOutputText();
    if (standardOutputPath.isEmpty() && !result.output.isEmpty())
        said += u'\n' + result.outputText();
    throw ArchiveError::toolFailed(toolFailureMessage(said, reword).value_or(failureReason));
}

std::optional<QString> toolFailureMessage(const QString& errorOutput, const Reword& reword)
{
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|[\\n\\v\\f\\r\\x{85}\\x{2028}\\x{2029}]"));
    static const QStringList dropped{QStringLiteral("In: "), QStringLiteral("Current: "),
                                     QStringLiteral("tar: Error exit delayed"),
                                     QStringLiteral("bsdtar: Error exit delayed")};
    static const QStringList prefixes{
        QStringLiteral("tar: "),           QStringLiteral("bsdtar: "),    QStringLiteral("ditto: "),
        QStringLiteral("zip: "),           QStringLiteral("zip error: "), QStringLiteral("zip warning: "),
        QStringLiteral("zip I/O error: "), QStringLiteral("gunzip: "),    QStringLiteral("bunzip2: ")};
    // Warnings about work done as asked: bsdtar stores and extracts such members below the folder.
    static const QStringList warnings{QStringLiteral("Removing leading '/' from member names")};
    // bsdtar asks without a line break, so its prompts come before the line they led to.
    static const QString prompt = QStringLiteral("Enter passphrase:");
    static const QString strayErrno = QStringLiteral(": Unknown error -1");
    std::optional<QString> last;
    std::optional<QString> fullDisk;
    for (const auto& piece : errorOutput.split(breaks, Qt::SkipEmptyParts)) {
        QString line = piece;
        line.remove(prompt);
        line = line.trimmed();
        if (line.isEmpty() || std::any_of(dropped.cbegin(), dropped.cend(),
                                          [&](const QString& start) { return line.startsWith(start); }))
            continue;
        for (const auto& prefix : prefixes) {
            if (line.startsWith(prefix)) {
                line = line.mid(prefix.size());
                break;
            }
        }
        if (warnings.contains(line))
            continue;
        last = line;
        if (reportsFullDisk(line))
            fullDisk = line;
    }
    if (fullDisk)
        last = fullDisk;
    if (!last)
        return std::nullopt;
    if (last->endsWith(strayErrno))
        last->chop(strayErrno.size());
    return withNamesBounded(reword ? reword(*last) : *last);
}

bool reportsFullDisk(const QString& text)
{
    // The tools write the system's text in the language of the environment they inherit, ours.
    static const QString localized = [] {
        char buffer[256];
        return QString::fromLocal8Bit(::strerror_r(ENOSPC, buffer, sizeof buffer));
    }();
    return text.contains(QLatin1String("No space left on device")) ||
           (!localized.isEmpty() && text.contains(localized));
}

QString withNamesBounded(const QString& text)
{
    QString result;
    result.reserve(std::min(text.size(), longestMessage));
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !text.at(end).isSpace())
            ++end;
        result += shortenedInTheMiddle(text.mid(start, end - start), longestName);
        while (end < text.size() && text.at(end).isSpace())
            result += text.at(end++);
        start = end;
    }
    // Half of one less on each side: with the ellipsis, no more than longestMessage.
    return shortenedInTheMiddle(result, longestMessage - 1);
}

} // namespace Pallesk::ArchiveToolRunner
