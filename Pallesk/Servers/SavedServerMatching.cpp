// Matching typed server addresses to saved servers, and the folder such an address names.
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
    const QString scheme = url.scheme().toLower();
    for (const auto& kind : SavedServerKinds::all()) {
        if (kind->urlSchemes().contains(scheme))
            return kind->providerPath(url, homePath);
    }
    return SavedServerKind::pathInHome(url, homePath);
}

} // namespace Pallesk
