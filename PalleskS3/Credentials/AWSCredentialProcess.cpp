/*
 * Runs a credential command through the shell and reads the keys it prints. runShellCommand()
 * gives back the exit status and both outputs, and credentialsFromOutput() judges them, so the
 * reading can be used on results from another runner. A time-out is reported by the first step, a
 * failing exit or unreadable output by the second.
 */
#include "AWSCredentialProcess.h"

#include "ProcessRunner.h"
#include "S3Dates.h"
#include "S3Error.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Pallesk::AWSCredentialProcess {

namespace {

// The sentence quotes nothing from the output, which may hold a secret key.
S3Error formatError()
{
    return S3Error::credentialProcessFailed(
        QStringLiteral("It didn’t print keys in the format the AWS CLI expects."));
}

// Strips spaces, tabs and line ends from both ends: " denied\r\n" gives start 1 and end 7, hence
// "denied". Text that is all blank comes back empty, which makes the caller fall back to the exit
// status.
QString trimmedErrorOutput(const QByteArray& standardError)
{
    QString text = QString::fromUtf8(standardError);
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// A missing or null value is simply absent, while a value of another type clears readable. The
// flag is never set back to true, so several calls can share it and the caller checks it once at
// the end.
std::optional<QString> optionalText(const QJsonObject& object, const QString& key, bool& readable)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        readable = false;
    return value.toString();
}

} // namespace

CommandResult runShellCommand(const QString& commandLine, std::chrono::milliseconds limit)
{
    ProcessRunner::Options options;
    auto environment = ProcessRunner::currentEnvironment();
    const QByteArray path = environment.value("PATH", "/usr/bin:/bin:/usr/sbin:/sbin");
    // The extra folders go last, so a program already found through the existing PATH keeps
    // precedence over one of the same name there.
    environment.insert("PATH", path + ":/opt/homebrew/bin:/usr/local/bin");
    options.environment = environment;
    options.timeLimit = limit;
    const ProcessRunner::Result result = ProcessRunner::run("/bin/sh", {"-c", commandLine.toUtf8()}, options);
    if (result.timedOut) {
        // The cast drops fractions, so a limit of 1500 ms is reported as "1 second."
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
        throw S3Error::credentialProcessFailed(
            QStringLiteral("It didn’t finish within ") + QString::number(seconds) +
            (seconds == 1 ? QStringLiteral(" second.") : QStringLiteral(" seconds.")));
    }
    // A command ended by a signal reports it the way the shell does, as 128 plus the signal's number.
    return {result.endedBySignal ? 128 + result.exitStatus : result.exitStatus, result.output,
            result.errorOutput};
}

AWSCredentials credentialsFromOutput(int exitStatus, const QByteArray& standardOutput,
                                     const QByteArray& standardError)
{
    // A failing exit wins over the output, even when valid keys were printed. A command killed by
    // signal 9 arrives here as 137.
    if (exitStatus != 0) {
        QString message = trimmedErrorOutput(standardError);
        if (message.isEmpty())
            message = QStringLiteral("It exited with status ") + QString::number(exitStatus) + u'.';
        throw S3Error::credentialProcessFailed(message);
    }
    const QJsonDocument document = QJsonDocument::fromJson(standardOutput);
    // Text that isn't JSON gives a null document, so this one test turns away both broken JSON and
    // a top-level array.
    if (!document.isObject())
        throw formatError();
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QStringLiteral("Version"));
    const QJsonValue id = object.value(QStringLiteral("AccessKeyId"));
    const QJsonValue secret = object.value(QStringLiteral("SecretAccessKey"));
    // Version must be the JSON number 1; the text "1" is refused. A missing entry is undefined and
    // fails its type check as well.
    if (!version.isDouble() || version.toDouble() != 1.0 || !id.isString() || !secret.isString())
        throw formatError();
    bool readable = true;
    AWSCredentials keys{id.toString(), secret.toString(),
                        optionalText(object, QStringLiteral("SessionToken"), readable), std::nullopt};
    if (const auto expiration = optionalText(object, QStringLiteral("Expiration"), readable)) {
        // An expiry we cannot read must not become keys that never expire.
        keys.expiresAt = parseInternetDateTime(*expiration);
        readable = readable && keys.expiresAt.has_value();
    }
    if (!readable)
        throw formatError();
    return keys;
}

} // namespace Pallesk::AWSCredentialProcess
