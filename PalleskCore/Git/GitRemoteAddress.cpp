#include "GitRemoteAddress.h"

#include "Defaults.h"

#include <QRegularExpression>

namespace Pallesk {

namespace {

QString trimmedSlashes(QString path)
{
    qsizetype start = 0;
    qsizetype end = path.size();
    while (start < end && path.at(start) == QLatin1Char('/'))
        ++start;
    while (end > start && path.at(end - 1) == QLatin1Char('/'))
        --end;
    return path.mid(start, end - start);
}

struct HostAndPath {
    QString host;
    QString path;
};

std::optional<HostAndPath> splitHostAndPath(const QString& text)
{
    if (text.contains(QLatin1String("://"))) {
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0)
            return std::nullopt;
        const QString host = url.host(QUrl::FullyDecoded);
        if (host.isEmpty())
            return std::nullopt;
        return HostAndPath{host, url.path(QUrl::FullyDecoded)};
    }
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    const QString beforeColon = text.left(colon);
    if (beforeColon.contains(QLatin1Char('/')))
        return std::nullopt; // a local path
    const QStringList parts = beforeColon.split(QLatin1Char('@'), Qt::SkipEmptyParts);
    return HostAndPath{parts.isEmpty() ? beforeColon : parts.last(), text.mid(colon + 1)};
}

QHash<QString, QString> builtInKnownHosts()
{
    return {{QStringLiteral("github.com"), QStringLiteral("GitHub")},
            {QStringLiteral("gitlab.com"), QStringLiteral("GitLab")},
            {QStringLiteral("bitbucket.org"), QStringLiteral("Bitbucket")},
            {QStringLiteral("codeberg.org"), QStringLiteral("Codeberg")}};
}

} // namespace

std::optional<GitRemoteAddress> GitRemoteAddress::parse(const QString& address)
{
    const auto split = splitHostAndPath(address.trimmed());
    if (!split)
        return std::nullopt;
    QString path = trimmedSlashes(split->path);
    if (path.endsWith(QLatin1String(".git")))
        path.chop(4);
    if (split->host.isEmpty() || path.isEmpty())
        return std::nullopt;
    return GitRemoteAddress{split->host.toLower(), path};
}

QString GitRemoteAddress::displayPath() const
{
    return host + QLatin1Char('/') + path;
}

std::optional<QString> GitRemoteAddress::hostDisplayName() const
{
    const auto found = knownHosts().constFind(host);
    if (found == knownHosts().constEnd())
        return std::nullopt;
    return *found;
}

std::optional<QUrl> GitRemoteAddress::webURL() const
{
    if (!hostDisplayName())
        return std::nullopt;
    const QUrl url(QStringLiteral("https://") + host + QLatin1Char('/') + path, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QHash<QString, QString> GitRemoteAddress::knownHostsFrom(const std::optional<QJsonObject>& setting)
{
    QHash<QString, QString> hosts;
    if (setting) {
        for (auto it = setting->constBegin(); it != setting->constEnd(); ++it) {
            const QString name = it.value().toString();
            if (!it.key().isEmpty() && !name.isEmpty())
                hosts.insert(it.key().toLower(), name);
        }
    }
    return hosts.isEmpty() ? builtInKnownHosts() : hosts;
}

const QHash<QString, QString>& GitRemoteAddress::knownHosts()
{
    static const QHash<QString, QString> hosts =
        knownHostsFrom(Defaults::standard().dictionary(knownHostsKey));
    return hosts;
}

QString GitRemoteAddress::withoutUserInfo(const QString& text)
{
    // A scheme, "://", then a user part up to the last "@" before the host's end.
    static const QRegularExpression userInfo(QStringLiteral(R"(([A-Za-z][A-Za-z0-9+.\-]*://)[^/\s@'"]*@)"));
    QString result = text;
    result.replace(userInfo, QStringLiteral("\\1"));
    return result;
}

} // namespace Pallesk
