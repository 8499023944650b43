#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace Pallesk {

// The saved form of a WebDAV server: its normalized address (scheme, host, a path ending in "/", no user,
// password, query or fragment) and the user to log in as. The password is never part of it.
struct WebDAVDestination {
    QString address;
    std::optional<QString> username;

    // The key saved servers of this kind are stored under.
    static inline const QString kindKey = QStringLiteral("webdav");
    // The keyring service under which WebDAV passwords are kept, one item per keychainAccount().
    static inline const QString keyringService = QStringLiteral("com.wexfold.Pallesk.webdav");

    // A typed address made into a destination: "dav://" and "webdav://" become http, "davs://" and
    // "webdavs://" https, no scheme means https; none for text without a host. A given user name wins over
    // one written into the address; a password written there is dropped.
    [[nodiscard]] static std::optional<WebDAVDestination> parse(const QString& text,
                                                                const std::optional<QString>& username);
    // The stored record ({"address", "username"}); none without an address string.
    [[nodiscard]] static std::optional<WebDAVDestination> fromJson(const QJsonObject& object);
    [[nodiscard]] QJsonObject toJson() const;

    // The address's host as written, or the whole address when it has none.
    [[nodiscard]] QString host() const;
    // "user@host", or the host alone.
    [[nodiscard]] QString displayName() const;
    // "user@address" ("@address" without a user).
    [[nodiscard]] QString keychainAccount() const;
    // "webdav:" followed by the keychain account: the id of the provider connected from it.
    [[nodiscard]] QString providerID() const;

    friend bool operator==(const WebDAVDestination&, const WebDAVDestination&) = default;
};

size_t qHash(const WebDAVDestination& destination, size_t seed = 0) noexcept;

} // namespace Pallesk
