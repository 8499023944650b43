// Matching typed server addresses to saved servers, and the folder such an address names.
#include "ProviderPath.h"
#include "SavedServerStore.h"

namespace Pallesk {

namespace {

// The user rule of SFTP and FTP: 0 when either side has no user, 1 when both agree exactly.
std::optional<int> userScore(const std::optional<QString>& savedUser, const QUrl& url)
{
    const QString urlUser = url.userName(QUrl::FullyDecoded);
    if (urlUser.isEmpty() || !savedUser)
        return 0;
    return *savedUser == urlUser ? std::optional<int>(1) : std::nullopt;
}

bool portFits(const QUrl& url, int expected)
{
    return url.port() < 0 || url.port() == expected;
}

} // namespace

const QSet<QString>& SavedServerStore::serverURLSchemes()
{
    static const QSet<QString> schemes{QStringLiteral("sftp"), QStringLiteral("ssh"),   QStringLiteral("ftp"),
                                       QStringLiteral("ftps"), QStringLiteral("ftpes"), QStringLiteral("s3")};
    return schemes;
}

std::optional<int> SavedServerStore::matchScore(const ServerDestination& destination, const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    const QString host = url.host(QUrl::FullyDecoded).toLower();
    if (scheme.isEmpty() || host.isEmpty())
        return std::nullopt;
    if (const auto* ssh = destination.as<SSHDestination>()) {
        if ((scheme != u"sftp" && scheme != u"ssh") || ssh->host.toLower() != host ||
            !portFits(url, ssh->port.value_or(22)))
            return std::nullopt;
        return userScore(ssh->username, url);
    }
    if (const auto* ftp = destination.as<FTPDestination>()) {
        if ((scheme != u"ftp" && scheme != u"ftps" && scheme != u"ftpes") || ftp->host.toLower() != host ||
            !portFits(url, ftp->effectivePort()))
            return std::nullopt;
        return userScore(ftp->username, url);
    }
    if (const auto* s3 = destination.as<S3Destination>()) {
        if (scheme != u"s3")
            return std::nullopt;
        if (!s3->bucket)
            return 0;
        return s3->bucket->toLower() == host ? std::optional<int>(1) : std::nullopt;
    }
    return std::nullopt;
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
