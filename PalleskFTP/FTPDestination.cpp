/*
 * Turns a typed server address or a stored JSON object into an FTPDestination, and derives from it
 * the texts used for display, for stored passwords and for identity. parse and fromJson both
 * answer absent rather than a half-filled destination. The port stays empty unless one was given;
 * effectivePort fills in the default for the security mode, and keychainAccount and through it
 * providerID build on that result.
 */
#include "FTPDestination.h"

#include "TextTrimming.h"

#include <QHash>
#include <QUrl>

namespace Pallesk {

// These texts are written by toJson and read back by fromJson, so changing one makes destinations
// stored with it unreadable.
QString FTPSecurityText::rawValue(FTPSecurity security)
{
    switch (security) {
    case FTPSecurity::explicitTLS:
        return QStringLiteral("explicitTLS");
    case FTPSecurity::implicitTLS:
        return QStringLiteral("implicitTLS");
    case FTPSecurity::none:
        return QStringLiteral("none");
    }
    return {};
}

std::optional<FTPSecurity> FTPSecurityText::fromRawValue(const QString& text)
{
    // Comparing against rawValue keeps the two directions in step. The match is exact and
    // case-sensitive, and a new mode must be added to this list to be readable.
    for (const auto security : {FTPSecurity::explicitTLS, FTPSecurity::implicitTLS, FTPSecurity::none}) {
        if (rawValue(security) == text)
            return security;
    }
    return std::nullopt;
}

int FTPSecurityText::defaultPort(FTPSecurity security)
{
    return security == FTPSecurity::implicitTLS ? 990 : 21;
}

namespace {} // namespace

std::optional<FTPDestination> FTPDestination::parse(const QString& address,
                                                    const std::optional<QString>& username,
                                                    FTPSecurity defaultSecurity)
{
    const auto trimmed = trimmingWhitespaces(address, TrimmedWhitespace::spacesAndTabs);
    const auto lowered = trimmed.toLower();
    std::optional<FTPSecurity> implied;
    QString rest = trimmed;
    struct Prefix {
        const char* text;
        std::optional<FTPSecurity> security;
    };
    for (const Prefix& prefix :
         {Prefix{"ftpes://", FTPSecurity::explicitTLS}, Prefix{"ftps://", FTPSecurity::implicitTLS},
          Prefix{"ftp://", std::nullopt}}) {
        const auto text = QLatin1String(prefix.text);
        if (lowered.startsWith(text)) {
            implied = prefix.security;
            rest = trimmed.mid(text.size());
            break;
        }
    }
    const QUrl url(QStringLiteral("ftp://") + rest, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    FTPDestination destination;
    destination.host = url.host();
    // QUrl answers -1 when the address names no port, which leaves the optional empty.
    if (url.port() >= 0)
        destination.port = url.port();
    if (username)
        destination.username = username;
    else if (!url.userName().isEmpty())
        destination.username = url.userName();
    destination.security = implied.value_or(defaultSecurity);
    return destination;
}

QString FTPDestination::scheme() const
{
    switch (security) {
    case FTPSecurity::explicitTLS:
        return QStringLiteral("ftpes");
    case FTPSecurity::implicitTLS:
        return QStringLiteral("ftps");
    case FTPSecurity::none:
        return QStringLiteral("ftp");
    }
    return {};
}

int FTPDestination::effectivePort() const
{
    return port.value_or(FTPSecurityText::defaultPort(security));
}

QString FTPDestination::hostAndPort() const
{
    // The brackets keep the colons of an IPv6 host apart from the port: "::1" with port 2121
    // becomes "[::1]:2121".
    QString text = host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host;
    // The default depends on the mode, so 990 is left out for implicit TLS but shown for explicit
    // TLS.
    if (port && *port != FTPSecurityText::defaultPort(security))
        text += QStringLiteral(":%1").arg(*port);
    return text;
}

QString FTPDestination::displayName() const
{
    return username ? *username + QLatin1Char('@') + hostAndPort() : hostAndPort();
}

QString FTPDestination::keychainAccount() const
{
    // The port is always written out, so an empty port and an explicit 21 give the same account
    // under explicit TLS, although operator== tells the two destinations apart. A different format
    // would no longer find passwords kept under the old one.
    return username.value_or(QString()) + QLatin1Char('@') + host +
           QStringLiteral(":%1").arg(effectivePort());
}

QString FTPDestination::providerID() const
{
    return QStringLiteral("ftp:") + keychainAccount();
}

QJsonObject FTPDestination::toJson() const
{
    QJsonObject object{{QStringLiteral("host"), host},
                       {QStringLiteral("security"), FTPSecurityText::rawValue(security)}};
    // Absent values are left out rather than written as null, and fromJson reads a missing key
    // back as absent.
    if (port)
        object.insert(QStringLiteral("port"), *port);
    if (username)
        object.insert(QStringLiteral("username"), *username);
    if (trustedPublicKeySHA256)
        object.insert(QStringLiteral("trustedPublicKeySHA256"), *trustedPublicKeySHA256);
    return object;
}

std::optional<FTPDestination> FTPDestination::fromJson(const QJsonObject& object)
{
    const auto host = object.value(QStringLiteral("host"));
    const auto security = FTPSecurityText::fromRawValue(object.value(QStringLiteral("security")).toString());
    // Host and security are required. The other values are optional, and one of the wrong type is
    // treated as absent instead of failing the whole read.
    if (!host.isString() || !security)
        return std::nullopt;
    FTPDestination destination;
    destination.host = host.toString();
    destination.security = *security;
    if (const auto port = object.value(QStringLiteral("port")); port.isDouble())
        destination.port = port.toInt();
    if (const auto user = object.value(QStringLiteral("username")); user.isString())
        destination.username = user.toString();
    if (const auto key = object.value(QStringLiteral("trustedPublicKeySHA256")); key.isString())
        destination.trustedPublicKeySHA256 = key.toString();
    return destination;
}

size_t qHash(const FTPDestination& destination, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, destination.host);
    // Hashing has_value as well separates an absent port from port 0 and an absent name from an
    // empty one, as operator== does. All fields compared there go in here, and equal destinations
    // get equal hashes.
    seed = combine(seed, destination.port.has_value());
    seed = combine(seed, destination.port.value_or(0));
    seed = combine(seed, destination.username.has_value());
    seed = combine(seed, destination.username.value_or(QString()));
    seed = combine(seed, FTPSecurityText::rawValue(destination.security));
    seed = combine(seed, destination.trustedPublicKeySHA256.has_value());
    return combine(seed, destination.trustedPublicKeySHA256.value_or(QString()));
}

} // namespace Pallesk
