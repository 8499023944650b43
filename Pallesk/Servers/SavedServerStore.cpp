#include "SavedServerStore.h"

#include "ProviderPath.h"

#include <QCoreApplication>

namespace Pallesk {

SavedServerStore& SavedServerStore::shared()
{
    static SavedServerStore* store = new SavedServerStore(QCoreApplication::instance());
    return *store;
}

std::optional<SavedServer> SavedServerStore::server(const QUuid& id) const
{
    for (const auto& server : m_servers) {
        if (server.id == id)
            return server;
    }
    return std::nullopt;
}

std::optional<SavedServer> SavedServerStore::serverForProviderID(const QString& providerID) const
{
    for (const auto& server : m_servers) {
        if (server.providerID == providerID)
            return server;
    }
    return std::nullopt;
}

std::optional<std::pair<SavedServer, int>> SavedServerStore::bestMatch(const QUrl&) const
{
    // Scoring compares the URL's host, user and port with SFTP and FTP destinations, which arrive with
    // server connections; no saved server carries one yet.
    return std::nullopt;
}

QString SavedServerStore::providerPath(const QUrl& url, const QString& homePath)
{
    const QString path = url.path(QUrl::FullyDecoded);
    if (url.scheme().compare(QStringLiteral("s3"), Qt::CaseInsensitive) == 0)
        return ProviderPath::normalize(u'/' + url.host(QUrl::FullyDecoded) + path);
    if (path.isEmpty() || path == u"/")
        return ProviderPath::normalize(homePath);
    for (const QString& prefix : {QStringLiteral("/~"), QStringLiteral("~")}) {
        if (path.startsWith(prefix))
            return ProviderPath::normalize(homePath + path.mid(prefix.size()));
    }
    return ProviderPath::normalize(path);
}

} // namespace Pallesk
