#include "PushStandIn.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QThread>

namespace Pallesk::Testing {

// The macro holds a string literal, which the compiler joins with the script's name into one path.
PushStandIn::PushStandIn()
    : server(TestServer::start(QStringLiteral(PALLESK_TRANSFER_TEST_SCRIPTS "/push-standin.sh")))
{}

QString PushStandIn::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(server->port());
}

PushEndpoints PushStandIn::endpoints() const
{
    PushEndpoints endpoints;
    endpoints.pushoverMessagesURL = QUrl(url(QStringLiteral("/pushover")));
    endpoints.vozzMessagesURL = QUrl(url(QStringLiteral("/vozz")));
    endpoints.ntfyPublicServer = url(QStringLiteral("/ntfy"));
    // Bare host names, without scheme or port: a webhook's own address supplies those.
    endpoints.slackHost = QStringLiteral("slack.localhost");
    endpoints.discordDomain = QStringLiteral("discord.localhost");
    endpoints.discordLegacyDomain = QStringLiteral("discordapp.localhost");
    return endpoints;
}

void PushStandIn::writeSettings(Defaults& defaults) const
{
    const auto e = endpoints();
    defaults.setString(PushEndpoints::pushoverKey, e.pushoverMessagesURL.toString());
    defaults.setString(PushEndpoints::vozzKey, e.vozzMessagesURL.toString());
    defaults.setString(PushEndpoints::ntfyKey, e.ntfyPublicServer);
    defaults.setString(PushEndpoints::slackHostKey, e.slackHost);
    defaults.setString(PushEndpoints::discordDomainKey, e.discordDomain);
    defaults.setString(PushEndpoints::discordLegacyDomainKey, e.discordLegacyDomain);
}

void PushStandIn::answer(const QString& path, int status, const QByteArray& body, const QJsonObject& headers)
{
    // A later answer for the same path replaces the earlier one. The others stay, because the file
    // is rewritten from the whole of m_answers each time.
    m_answers.insert(path, QJsonObject{{QStringLiteral("status"), status},
                                       {QStringLiteral("body"), QString::fromUtf8(body)},
                                       {QStringLiteral("headers"), headers}});
    QFile file(server->filePath(QStringLiteral("answers.json")));
    // The file is flushed and closed when it goes out of scope, so the new answer is on disk once
    // this method returns.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(m_answers).toJson());
}

QList<QJsonObject> PushStandIn::requests() const
{
    QList<QJsonObject> requests;
    QFile file(server->filePath(QStringLiteral("requests.jsonl")));
    // No file to open means no requests, not an error.
    if (!file.open(QIODevice::ReadOnly))
        return requests;
    // One JSON object to a line. The newline after the last one leaves an empty piece, which is
    // skipped so it doesn't count as a request.
    for (const auto& line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            requests.append(QJsonDocument::fromJson(line).object());
    }
    return requests;
}

bool PushStandIn::waitForRequests(qsizetype count, int timeoutMilliseconds) const
{
    QDeadlineTimer deadline(timeoutMilliseconds);
    // Reads the file again on each round, and before looking at the deadline, so requests already
    // there are enough even with a timeout of 0.
    while (requests().size() < count) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

} // namespace Pallesk::Testing
