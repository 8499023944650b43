// Matching typed server addresses to saved servers, and the folder such an address names.
#include "ProviderPath.h"
#include "SavedServerKinds.h"
#include "SavedServerStore.h"

namespace Pallesk {

const QSet<QString>& SavedServerStore::serverURLSchemes()
{
    static const QSet<QString> schemes = [] {
        QSet<QString> all;
        for (const auto& kind : SavedServerKinds::all()) {
            for (const auto& scheme : kind->urlSchemes())
                all.insert(scheme);
        }
        return all;
    }();
    return schemes;
}

std::optional<int> SavedServerStore::matchScore(const ServerDestination& destination, const QUrl& url)
{
    if (url.scheme().isEmpty() || url.host(QUrl::FullyDecoded).isEmpty())
        return std::nullopt;
    const auto kind = SavedServerKinds::find(destination.kind());
    return kind ? kind->matchScore(destination, url) : std::nullopt;
}

std::optional<std::pair<SavedServer, int>> SavedServerStore::bestMatch(const QUrl& url) const
{
    std::optional<std::pair<SavedServer, int>> best;
    for (const auto& server : m_servers) {
        const auto score = matchScore(server.destination, url);
        if (score && (!best || *score > best->second))
            best = std::pair(server, *score);
    }
    return best;
}

QString SavedServerStore::providerPath(const QUrl& url, const QString& homePath)
{
    const QString path = url.path(QUrl::FullyDecoded);
    if (url.scheme().compare(QStringLiteral("s3"), Qt::CaseInsensitive) == 0)
        return ProviderPath::normalize(u'/' + url.host(QUrl::FullyDecoded) + path);
    if (path.isEmpty() || path == u"/" || path == u"/~")
        return ProviderPath::normalize(homePath);
    if (path.startsWith(QStringLiteral("/~/"))) {
        QString home = homePath;
        while (home.endsWith(u'/'))
            home.chop(1);
        QString rest = path.mid(3);
        while (rest.startsWith(u'/'))
            rest.remove(0, 1);
        return ProviderPath::normalize(home + u'/' + rest);
    }
    return ProviderPath::normalize(path);
}

} // namespace Pallesk
