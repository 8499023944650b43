#pragma once

#include "DockerEngineRecords.h"
#include "DockerTransport.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk {

// The client of the Docker Engine API over one transport: discovery, the ping, the disk-usage listing, the
// inspections, removals and prunes. Requests go to the API version both sides speak: the lower of what the
// engine's ping names ("Api-Version") and 1.44, so an older engine gets its own version instead of refusing.
// A plain value: copies share the transport, which keeps no connection. Blocking; any thread but the main.
class DockerEngine {
public:
    static constexpr const char* newestAPIVersion = "1.44";

    explicit DockerEngine(DockerTransportPtr transport,
                          QString apiVersion = QString::fromLatin1(newestAPIVersion));

    // The candidate sockets of a home folder, in the order they are tried: Docker Desktop for Linux, a
    // rootless engine of the session, Colima, the system's engine.
    [[nodiscard]] static QStringList candidateSockets(const QString& homeFolder,
                                                      const QString& runtimeFolder);
    // The first candidate that exists and answers the ping with 2xx, its API version taken from the ping;
    // none when no candidate does. Probes one after another.
    [[nodiscard]] static std::optional<DockerEngine> locate(const QStringList& candidates);
    // The candidates of the current user.
    [[nodiscard]] static std::optional<DockerEngine> locate();
    // An engine on the transport when its ping answers 2xx, else none; transport errors pass.
    [[nodiscard]] static std::optional<DockerEngine> connect(DockerTransportPtr transport);

    [[nodiscard]] const DockerTransportPtr& transport() const { return m_transport; }
    // "/v" and the API version.
    [[nodiscard]] QString apiPrefix() const { return QStringLiteral("/v") + m_apiVersion; }
    [[nodiscard]] const QString& apiVersion() const { return m_apiVersion; }
    // "unix://" and the socket path for a Unix socket transport.
    [[nodiscard]] std::optional<QString> hostURL() const;

    [[nodiscard]] bool ping() const;
    [[nodiscard]] DockerSystemUsage systemUsage(const std::optional<QString>& type = std::nullopt) const;
    [[nodiscard]] DockerContainerDetails containerDetails(const QString& id) const;
    [[nodiscard]] DockerImageDetails imageDetails(const QString& id) const;
    // The body of a GET under the prefix; requestFailed unless 2xx.
    [[nodiscard]] QByteArray get(const QString& path) const;
    // The raw body of a container's logs request ("/containers/ID/logs?" and the query); requestFailed unless
    // 2xx.
    [[nodiscard]] QByteArray containerLogs(const QString& id, const QString& query) const;
    // POST under the prefix; the reclaimed bytes of the answer, 0 when it names none.
    qint64 prune(const QString& path) const;
    // DELETE under the prefix; removalFailed with the name unless 2xx.
    void remove(const QString& path, const QString& name) const;

    [[nodiscard]] static QString filtersQuery(const QMap<QString, QStringList>& filters);
    [[nodiscard]] static QString errorMessage(int statusCode, const QByteArray& body);
    // Percent-encodes all but letters, digits and - . _ ~ ! $ & ' ( ) * + , = : @, so that a "/" stays inside
    // one path segment.
    [[nodiscard]] static QString escapedPathComponent(const QString& identifier);
    // The lower of the two versions ("1.41" against "1.44"); the newest when the engine names none readable.
    [[nodiscard]] static QString agreedVersion(const QString& engineVersion);

    [[nodiscard]] static bool isSuccess(int statusCode) { return statusCode >= 200 && statusCode <= 299; }

private:
    DockerTransportPtr m_transport;
    QString m_apiVersion;
};

} // namespace Pallesk
