/*
 * Finds a running engine by pinging candidate sockets in order, then sends requests through the
 * transport that answered. The path of a request, apart from the ping's, starts with the version
 * prefix settled at that ping, and the answer's status is checked before its body is used.
 * Inspections and the disk listing pass through get() into the record decoders, while prune and
 * remove send their own requests so that they can pass a different silence limit or error.
 * Transport errors go through to the caller except in locate, which moves on to the next socket.
 */
#include "DockerEngine.h"

#include "DockerError.h"
#include "UnixSocketTransport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

#include <limits>

namespace Pallesk {

DockerEngine::DockerEngine(DockerTransportPtr transport, QString apiVersion)
    : m_transport(std::move(transport)), m_apiVersion(std::move(apiVersion))
{}

QStringList DockerEngine::candidateSockets(const QString& homeFolder, const QString& runtimeFolder)
{
    QStringList candidates{QDir(homeFolder).filePath(QStringLiteral(".docker/desktop/docker.sock"))};
    // An unset variable arrives here as an empty text. Joined as it is, it would give a relative
    // "docker.sock", looked up in the working directory, so the candidate is left out and three
    // remain.
    if (!runtimeFolder.isEmpty())
        candidates.append(QDir(runtimeFolder).filePath(QStringLiteral("docker.sock")));
    candidates.append(QDir(homeFolder).filePath(QStringLiteral(".colima/default/docker.sock")));
    candidates.append(QStringLiteral("/var/run/docker.sock"));
    return candidates;
}

std::optional<DockerEngine> DockerEngine::locate(const QStringList& candidates)
{
    for (const auto& path : candidates) {
        if (!QFileInfo::exists(path))
            continue;
        // A socket file can outlive its engine, so existence alone proves nothing. A refused
        // connection (an Error) and a ping outside 2xx (no engine) both lead to the next
        // candidate.
        try {
            if (auto engine = connect(std::make_shared<UnixSocketTransport>(path)))
                return engine;
        } catch (const Error&) {
            // An engine that is not running or not answering: the next candidate.
        }
    }
    return std::nullopt;
}

std::optional<DockerEngine> DockerEngine::locate()
{
    return locate(candidateSockets(QDir::homePath(), qEnvironmentVariable("XDG_RUNTIME_DIR")));
}

std::optional<DockerEngine> DockerEngine::connect(DockerTransportPtr transport)
{
    // The ping goes out without apiPrefix(), since the version to put there is known only from its
    // answer.
    const auto answer = transport->send(QStringLiteral("GET"), QStringLiteral("/_ping"));
    if (!isSuccess(answer.statusCode))
        return std::nullopt;
    return DockerEngine(std::move(transport),
                        agreedVersion(answer.headers.value(QStringLiteral("api-version"))));
}

QString DockerEngine::agreedVersion(const QString& engineVersion)
{
    static const QRegularExpression shape(QStringLiteral("^(\\d{1,4})\\.(\\d{1,4})$"));
    const auto match = shape.match(engineVersion.trimmed());
    if (!match.hasMatch())
        return QString::fromLatin1(newestAPIVersion);
    // Compared as numbers, major first: 1.9 is lower than 1.44, though as text it would sort
    // higher. Four digits at most keep toInt within range. The pair below repeats
    // newestAPIVersion, so the two must change together.
    const std::pair engine{match.captured(1).toInt(), match.captured(2).toInt()};
    if (engine >= std::pair{1, 44})
        return QString::fromLatin1(newestAPIVersion);
    return QStringLiteral("%1.%2").arg(engine.first).arg(engine.second);
}

std::optional<QString> DockerEngine::hostURL() const
{
    const auto* unix = dynamic_cast<const UnixSocketTransport*>(m_transport.get());
    return unix ? std::optional(QStringLiteral("unix://") + unix->socketPath()) : std::nullopt;
}

bool DockerEngine::ping() const
{
    // False means an answer outside 2xx; an engine that can't be reached throws from the transport
    // instead.
    return isSuccess(m_transport->send(QStringLiteral("GET"), QStringLiteral("/_ping")).statusCode);
}

QByteArray DockerEngine::get(const QString& path) const
{
    const auto answer = m_transport->send(QStringLiteral("GET"), apiPrefix() + path);
    if (!isSuccess(answer.statusCode))
        throw DockerError::requestFailed(errorMessage(answer.statusCode, answer.body));
    return answer.body;
}

DockerSystemUsage DockerEngine::systemUsage(const std::optional<QString>& type) const
{
    return DockerSystemUsage::decode(
        get(QStringLiteral("/system/df") + (type ? QStringLiteral("?type=") + *type : QString())));
}

DockerContainerDetails DockerEngine::containerDetails(const QString& id) const
{
    return DockerContainerDetails::decode(
        get(QStringLiteral("/containers/") + escapedPathComponent(id) + QStringLiteral("/json")));
}

DockerImageDetails DockerEngine::imageDetails(const QString& id) const
{
    return DockerImageDetails::decode(
        get(QStringLiteral("/images/") + escapedPathComponent(id) + QStringLiteral("/json")));
}

QByteArray DockerEngine::containerLogs(const QString& id, const QString& query) const
{
    return get(QStringLiteral("/containers/") + escapedPathComponent(id) + QStringLiteral("/logs?") + query);
}

qint64 DockerEngine::prune(const QString& path) const
{
    const auto answer = m_transport->send(QStringLiteral("POST"), apiPrefix() + path, dockerWorkSilence);
    if (!isSuccess(answer.statusCode))
        throw DockerError::requestFailed(errorMessage(answer.statusCode, answer.body));
    // A body that isn't a JSON object gives an empty object here, so the prune still counts as
    // done and reports 0 bytes.
    const auto document = QJsonDocument::fromJson(answer.body);
    const auto reclaimed = document.object().value(QStringLiteral("SpaceReclaimed"));
    if (!reclaimed.isDouble())
        return 0;
    // A count beyond the 64-bit range is held at its limit; converting it as it is would be undefined.
    constexpr double limit = 9223372036854775807.0;
    const double value = reclaimed.toDouble();
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value <= -limit)
        return std::numeric_limits<qint64>::min();
    // toInteger keeps whole numbers exact even above 2^53, where a double has gaps. The default
    // serves fractions: 1.5 gives 1.
    return reclaimed.toInteger(qint64(value));
}

void DockerEngine::remove(const QString& path, const QString& name) const
{
    const auto answer = m_transport->send(QStringLiteral("DELETE"), apiPrefix() + path, dockerWorkSilence);
    if (!isSuccess(answer.statusCode))
        throw DockerError::removalFailed(name, errorMessage(answer.statusCode, answer.body));
}

QString DockerEngine::filtersQuery(const QMap<QString, QStringList>& filters)
{
    QJsonObject object;
    for (auto it = filters.constBegin(); it != filters.constEnd(); ++it)
        object.insert(it.key(), QJsonArray::fromStringList(it.value()));
    const QString json = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    QString escaped;
    // Letters, digits and marks of any script stay as they are; the JSON punctuation is encoded.
    // {"label":["a=b"]} becomes filters=%7B%22label%22%3A%5B%22a%3Db%22%5D%7D.
    for (const QChar c : json) {
        if (c.isLetterOrNumber() || c.isMark())
            escaped += c;
        else
            escaped += QString::fromLatin1(QUrl::toPercentEncoding(QString(c)));
    }
    return QStringLiteral("filters=") + escaped;
}

QString DockerEngine::errorMessage(int statusCode, const QByteArray& body)
{
    const auto document = QJsonDocument::fromJson(body);
    const auto message = document.object().value(QStringLiteral("message"));
    // An error body may be plain text or empty; then the status alone makes the message.
    if (document.isObject() && message.isString())
        return message.toString();
    return QStringLiteral("Docker answered with status %1.").arg(statusCode);
}

QString DockerEngine::escapedPathComponent(const QString& identifier)
{
    // A "%" is encoded too, so an identifier must come in unescaped. "sha256:ab/c" gives
    // "sha256:ab%2Fc".
    return QString::fromLatin1(QUrl::toPercentEncoding(identifier, "!$&'()*+,=:@"));
}

} // namespace Pallesk
