/*
 * Turns the text typed as a server address into a normalized URL plus a user name, and derives
 * from that pair the JSON record, the labels and the keys a saved server goes by. Typed text
 * enters through parse, which settles the scheme before QUrl reads it; a saved record enters
 * through fromJson, which takes the address as it stands. The keychain account and the provider ID
 * hold the exact address text, so a change to how parse normalizes would give the same typed
 * server other keys.
 */
#include "WebDAVDestination.h"

#include "TextTrimming.h"

#include <QHashFunctions>
#include <QUrl>

namespace Pallesk {

namespace {

QString withDefaultScheme(const QString& text)
{
    const QString lower = text.toLower();
    struct Prefix {
        QLatin1StringView typed;
        QLatin1StringView scheme;
    };
    static constexpr Prefix prefixes[] = {{QLatin1StringView("webdavs://"), QLatin1StringView("https://")},
                                          {QLatin1StringView("davs://"), QLatin1StringView("https://")},
                                          {QLatin1StringView("webdav://"), QLatin1StringView("http://")},
                                          {QLatin1StringView("dav://"), QLatin1StringView("http://")}};
    for (const auto& prefix : prefixes) {
        if (lower.startsWith(prefix.typed))
            return prefix.scheme + text.mid(prefix.typed.size());
    }
    if (text.contains(QLatin1StringView("://")))
        return text;
    return QStringLiteral("https://") + text;
}

} // namespace

std::optional<WebDAVDestination> WebDAVDestination::parse(const QString& text,
                                                          const std::optional<QString>& username)
{
    QUrl url(withDefaultScheme(trimmingWhitespaces(text, TrimmedWhitespace::spacesAndTabs)),
             QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString writtenUser = url.userName(QUrl::FullyDecoded);
    // The user name must be read before this call, which clears it together with any password.
    url.setUserInfo(QString());
    url.setQuery(QString());
    url.setFragment(QString());
    // The path is put back in its encoded form, so an escape in it stays one: "/a%2Fb" becomes
    // "/a%2Fb/".
    if (!url.path(QUrl::FullyDecoded).endsWith(QLatin1Char('/')))
        url.setPath(url.path(QUrl::FullyEncoded) + QLatin1Char('/'), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    WebDAVDestination destination;
    destination.address = url.toString(QUrl::FullyEncoded);
    if (username)
        destination.username = *username;
    else if (!writtenUser.isEmpty())
        destination.username = writtenUser;
    return destination;
}

std::optional<WebDAVDestination> WebDAVDestination::fromJson(const QJsonObject& object)
{
    const auto address = object.value(QLatin1StringView("address"));
    if (!address.isString())
        return std::nullopt;
    WebDAVDestination destination{address.toString(), std::nullopt};
    if (const auto user = object.value(QLatin1StringView("username")); user.isString())
        destination.username = user.toString();
    return destination;
}

QJsonObject WebDAVDestination::toJson() const
{
    QJsonObject object{{QStringLiteral("address"), address}};
    if (username)
        object.insert(QStringLiteral("username"), *username);
    return object;
}

QString WebDAVDestination::host() const
{
    const QUrl url(address, QUrl::StrictMode);
    const QString host = url.isValid() ? url.host(QUrl::FullyEncoded) : QString();
    return host.isEmpty() ? address : host;
}

QString WebDAVDestination::displayName() const
{
    return username ? *username + QLatin1Char('@') + host() : host();
}

QString WebDAVDestination::keychainAccount() const
{
    return username.value_or(QString()) + QLatin1Char('@') + address;
}

QString WebDAVDestination::providerID() const
{
    return QStringLiteral("webdav:") + keychainAccount();
}

size_t qHash(const WebDAVDestination& destination, size_t seed) noexcept
{
    // Whether there is a user is hashed on its own, so that no user and an empty user name, which
    // compare unequal, also hash apart.
    seed = qHashMulti(seed, destination.address, destination.username.has_value());
    return destination.username ? qHash(*destination.username, seed) : seed;
}

} // namespace Pallesk
