/*
 * Starts a scripted HTTPS server for a test and exchanges files with it: answers.json tells it
 * what to reply, and requests.jsonl is read back for what it received. The constructor also points
 * the standard defaults at the server and its certificate. Answers gather in one map that is
 * written out again after a change, while the request log is read afresh on each call.
 */
#include "ServiceStandIn.h"

#include "Defaults.h"
#include "HttpSession.h"
#include "ServiceApiClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QThread>

namespace Pallesk::Testing {

ServiceStandIn::ServiceStandIn()
    : server(TestServer::start(QStringLiteral(PALLESK_SETTINGS_TEST_SCRIPTS "/service-standin.sh")))
{
    // The server is already running here, as the initializer list started it; the file path and
    // the port both come from it.
    Defaults::standard().setString(HttpSession::trustedCertificateKey,
                                   server->filePath(QStringLiteral("tls/ca.pem")));
    Defaults::standard().setString(ServiceApiClient::baseURLKey, baseURL());
}

QString ServiceStandIn::baseURL() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(server->port());
}

void ServiceStandIn::answer(const QString& path, int status, const QByteArray& body,
                            const QString& contentType)
{
    // A later call for the same path replaces the earlier entry. The body travels as UTF-8 text
    // inside JSON, so it can't carry arbitrary bytes.
    m_answers.insert(path, QJsonObject{{QStringLiteral("status"), status},
                                       {QStringLiteral("body"), QString::fromUtf8(body)},
                                       {QStringLiteral("contentType"), contentType}});
    writeAnswers();
}

void ServiceStandIn::staySilent(const QString& path)
{
    m_answers.insert(path, QJsonObject{{QStringLiteral("silent"), true}});
    writeAnswers();
}

void ServiceStandIn::writeAnswers()
{
    // Truncating matters when the new map is shorter: leftover text would make the JSON invalid.
    QFile file(server->filePath(QStringLiteral("answers.json")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(m_answers).toJson());
}

QList<QJsonObject> ServiceStandIn::requests() const
{
    QList<QJsonObject> requests;
    QFile file(server->filePath(QStringLiteral("requests.jsonl")));
    // Without a log file the result is simply an empty list, not an error.
    if (!file.open(QIODevice::ReadOnly))
        return requests;
    for (const auto& line : file.readAll().split('\n')) {
        // A log that ends in a newline splits into one last empty piece, which is no request.
        if (!line.isEmpty())
            requests.append(QJsonDocument::fromJson(line).object());
    }
    return requests;
}

QList<QJsonObject> ServiceStandIn::bodies() const
{
    // The body is a string inside the logged record, so it is parsed a second time. One that isn't
    // a JSON object becomes an empty object, which keeps the positions in step with requests().
    QList<QJsonObject> bodies;
    for (const auto& request : requests())
        bodies.append(
            QJsonDocument::fromJson(request.value(QStringLiteral("body")).toString().toUtf8()).object());
    return bodies;
}

bool ServiceStandIn::waitForRequests(qsizetype count, int timeoutMilliseconds) const
{
    // The count is looked at before the deadline, so even a timeout of 0 checks once. More
    // requests than asked for also count as success.
    QDeadlineTimer deadline(timeoutMilliseconds);
    while (requests().size() < count) {
        if (deadline.hasExpired())
            return false;
        // Keeps this thread's events moving, so work that depends on them can go on during the
        // wait.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

} // namespace Pallesk::Testing
