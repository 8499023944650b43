#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace Pallesk {

// How a connection to an FTP server is secured.
enum class FTPSecurity { explicitTLS, implicitTLS, none };

namespace FTPSecurityText {
// "explicitTLS", "implicitTLS", "none": the stored form.
[[nodiscard]] QString rawValue(FTPSecurity security);
[[nodiscard]] std::optional<FTPSecurity> fromRawValue(const QString& text);
// 990 for implicit TLS, 21 otherwise.
[[nodiscard]] int defaultPort(FTPSecurity security);
} // namespace FTPSecurityText

// A saved FTP server: where and how to connect, and the server key the user chose to trust.
struct FTPDestination {
    QString host;
    std::optional<int> port;
    std::optional<QString> username;
    FTPSecurity security = FTPSecurity::explicitTLS;
    // Base64 of the SHA-256 of the trusted server's SubjectPublicKeyInfo.
    std::optional<QString> trustedPublicKeySHA256;

    // The key saved servers of this kind are stored under.
    static inline const QString kindKey = QStringLiteral("ftp");
    // The keyring service under which FTP passwords are kept, one item per keychainAccount().
    static inline const QString keyringService = QStringLiteral("com.wexfold.Pallesk.ftp");

    // Reads a typed address ("ftpes://", "ftps://", "ftp://" or none) into a destination; absent when no host
    // can be read. A user name in the address counts only when none is given.
    [[nodiscard]] static std::optional<FTPDestination>
    parse(const QString& address, const std::optional<QString>& username, FTPSecurity defaultSecurity);

    // "ftpes", "ftps" or "ftp".
    [[nodiscard]] QString scheme() const;
    [[nodiscard]] int effectivePort() const;
    // The host ("[...]" around one with ":") and the port when it is not the default.
    [[nodiscard]] QString hostAndPort() const;
    [[nodiscard]] QString displayName() const;
    // "user@host:port", the account under which the password is kept.
    [[nodiscard]] QString keychainAccount() const;
    // "ftp:" + the keychain account.
    [[nodiscard]] QString providerID() const;

    // The stored form inside a saved server; fromJson answers absent for a missing host or unknown security.
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static std::optional<FTPDestination> fromJson(const QJsonObject& object);

    friend bool operator==(const FTPDestination&, const FTPDestination&) = default;
};

size_t qHash(const FTPDestination& destination, size_t seed = 0) noexcept;

} // namespace Pallesk
