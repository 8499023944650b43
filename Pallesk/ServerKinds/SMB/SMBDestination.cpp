/*
 * Converts an SMB server between typed text, stored JSON and a URL. parse() splits an address into
 * host, share and user, and url() puts them together again for providerID(). The host field may
 * carry a port, so both functions have to agree on its "host:port" form, with brackets around an
 * IPv6 address.
 */
#include "SMBDestination.h"

#include "TextTrimming.h"

namespace Pallesk {

namespace {

std::optional<QString> optionalString(const QJsonObject& object, const QString& key)
{
    const auto value = object.value(key);
    // An absent key and a value that is not a string both give none, while an empty string stays a
    // set value.
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

} // namespace

std::optional<SMBDestination> SMBDestination::parse(const QString& address,
                                                    const std::optional<QString>& share,
                                                    const std::optional<QString>& username)
{
    QString text = trimmingWhitespaces(address, TrimmedWhitespace::spacesAndTabs);
    if (!text.startsWith(QStringLiteral("smb://"), Qt::CaseInsensitive))
        text.prepend(QStringLiteral("smb://"));
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    // A port other than SMB's own stays with the host, as typed.
    QString host = url.host();
    if (url.port() >= 0)
        host = (host.contains(u':') ? u'[' + host + u']' : host) + u':' + QString::number(url.port());
    SMBDestination destination{host, share, username};
    if (!share) {
        // Takes the first non-empty part: "/Media/Films" gives "Media", and a path of slashes
        // alone leaves the share unset.
        for (const QString& component : url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts)) {
            destination.share = component;
            break;
        }
    }
    if (!username && !url.userName().isEmpty())
        destination.username = url.userName(QUrl::FullyDecoded);
    return destination;
}

QJsonObject SMBDestination::toJson() const
{
    QJsonObject object{{QStringLiteral("host"), host}};
    if (share)
        object.insert(QStringLiteral("share"), *share);
    if (username)
        object.insert(QStringLiteral("username"), *username);
    return object;
}

std::optional<SMBDestination> SMBDestination::fromJson(const QJsonObject& object)
{
    const auto host = object.value(QStringLiteral("host"));
    if (!host.isString())
        return std::nullopt;
    return SMBDestination{host.toString(), optionalString(object, QStringLiteral("share")),
                          optionalString(object, QStringLiteral("username"))};
}

std::optional<QUrl> SMBDestination::url() const
{
    QUrl url;
    url.setScheme(QStringLiteral("smb"));
    // setHost() takes no port, so "nas:4450" is first parsed as an address and split. A host that
    // does not parse as just host and port, such as a bare "fe80::1", goes to setHost() whole.
    const QUrl hostAndPort(QStringLiteral("smb://") + host, QUrl::StrictMode);
    if (hostAndPort.isValid() && !hostAndPort.host().isEmpty() && hostAndPort.path().isEmpty() &&
        hostAndPort.userInfo().isEmpty()) {
        url.setHost(hostAndPort.host());
        url.setPort(hostAndPort.port());
    } else {
        url.setHost(host);
    }
    // DecodedMode takes the text literally, so a percent sign in a user or share name is encoded
    // and not read as an escape.
    if (username)
        url.setUserName(*username, QUrl::DecodedMode);
    if (share)
        url.setPath(u'/' + *share, QUrl::DecodedMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QString SMBDestination::serverName() const
{
    return share ? *share + QStringLiteral(" on ") + host : host;
}

QString SMBDestination::providerID() const
{
    // User and share are part of the id, so two logins on one host have different ids.
    if (const auto address = url())
        return address->toString(QUrl::FullyEncoded);
    return QStringLiteral("smb://") + host;
}

} // namespace Pallesk
