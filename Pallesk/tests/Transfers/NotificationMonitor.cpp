/*
 * Turns the text log of dbus-monitor back into notification calls and asks dunstctl what the
 * daemon shows or remembers. Nothing is cached: each query reads the log from its start or runs a
 * new process, so waiting means parsing again until enough whole calls are there.
 */
#include "NotificationMonitor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

namespace Pallesk::Testing {

namespace NotificationMonitor {

namespace {

QStringList logLines()
{
    QFile file(qEnvironmentVariable("PALLESK_NOTIFY_LOG"));
    // A log that can't be opened counts as empty, so a waiting caller polls on until its deadline.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

// The text of a string argument that starts on line index (after `string "`), which may span lines.
QString stringArgument(const QStringList& lines, qsizetype& index, qsizetype start)
{
    QString text = lines[index].mid(start);
    // A text printed as "a on one line and b" on the next becomes a, newline, b. Moving index
    // along keeps the caller's loop from reading those lines again. If the log ends first, the
    // call has no last argument yet and notifyCalls() drops it.
    while (!text.endsWith(QLatin1Char('"')) && index + 1 < lines.size())
        text += QLatin1Char('\n') + lines[++index];
    text.chop(1);
    return text;
}

QByteArray run(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("dunstctl"), arguments);
    // Without output after these 10 seconds, dunstCount() gives 0 and dunstHistory() an empty
    // array.
    process.waitForFinished(10000);
    return process.readAllStandardOutput();
}

} // namespace

QList<NotifyCall> notifyCalls()
{
    static const QRegularExpression member(QStringLiteral("^method call .* member=(\\w+)"));
    const auto lines = logLines();
    QList<NotifyCall> calls;
    bool inNotify = false;
    QStringList strings;
    QString lastKey;
    qsizetype complete = 0;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QString& line = lines[index];
        if (const auto match = member.match(line); match.hasMatch()) {
            // A call to another member ends the recording, so its arguments can't land in the
            // Notify call before it.
            inNotify = match.captured(1) == QStringLiteral("Notify");
            if (inNotify) {
                calls.append(NotifyCall{});
                strings.clear();
            }
            continue;
        }
        if (!inNotify || !line.startsWith(QStringLiteral("   ")))
            continue;
        const QString trimmed = line.trimmed();
        auto& call = calls.last();
        if (trimmed.startsWith(QStringLiteral("string \""))) {
            const auto offset = line.indexOf(QLatin1Char('"')) + 1;
            const QString text = stringArgument(lines, index, offset);
            strings.append(text);
            // Strings are told apart by position: first, third and fourth have their own fields.
            // The rest overwrite lastKey, so when a variant line comes, lastKey holds the string
            // just before it, which is the hint's key.
            if (strings.size() == 1)
                call.appName = text;
            else if (strings.size() == 3)
                call.title = text;
            else if (strings.size() == 4)
                call.body = text;
            else
                lastKey = text;
        } else if (trimmed.startsWith(QStringLiteral("uint32 ")) && strings.size() == 1) {
            call.replacesId = trimmed.mid(7).toUInt();
        } else if (trimmed.startsWith(QStringLiteral("variant"))) {
            // A hint's value stands on the variant's own line, so an int32 hint isn't taken for
            // the call's last argument below.
            call.hints.insert(lastKey, trimmed.mid(7).trimmed());
        } else if (trimmed.startsWith(QStringLiteral("int32 "))) {
            complete = calls.size(); // the last argument: the call is recorded whole
        }
    }
    // The log may be read while a call is still being written. With two whole calls and a third
    // begun, complete is 2 and the third is cut off.
    calls.resize(complete);
    return calls;
}

QStringList calledMembers()
{
    static const QRegularExpression member(QStringLiteral("^method call .* member=(\\w+)"));
    QStringList members;
    for (const auto& line : logLines()) {
        if (const auto match = member.match(line); match.hasMatch())
            members.append(match.captured(1));
    }
    return members;
}

bool waitForNotifyCalls(qsizetype count, int timeoutMilliseconds)
{
    QDeadlineTimer deadline(timeoutMilliseconds);
    // The count is checked before the deadline, so calls already recorded give true even with a
    // timeout of 0.
    while (notifyCalls().size() < count) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

int dunstCount(const QString& which)
{
    return run({QStringLiteral("count"), which}).trimmed().toInt();
}

QJsonArray dunstHistory()
{
    const auto document = QJsonDocument::fromJson(run({QStringLiteral("history")}));
    return document.object().value(QStringLiteral("data")).toArray().first().toArray();
}

} // namespace NotificationMonitor

} // namespace Pallesk::Testing
