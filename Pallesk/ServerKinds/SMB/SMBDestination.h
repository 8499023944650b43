#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace Pallesk {

// A saved SMB server: the host as typed, the shared folder and the user to log in as. The password is
// never the program's: the desktop's mount service asks for it and keeps it.
struct SMBDestination {
    QString host;
    std::optional<QString> share;
    std::optional<QString> username;

    // The key saved servers of this kind are stored under.
    static inline const QString kindKey = QStringLiteral("smb");

    // Typed text made into a destination: blanks and tabs trimmed, "smb://" put in front unless it is
    // there (any case); none without a host. A given share or user name (even an empty one) wins over the
    // address's first path component or user; a password in the address is ignored.
    [[nodiscard]] static std::optional<SMBDestination> parse(const QString& address,
                                                             const std::optional<QString>& share,
                                                             const std::optional<QString>& username);

    // {"host", "share", "username"}, the optional keys only when set; none without a host string.
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static std::optional<SMBDestination> fromJson(const QJsonObject& object);

    // smb://user@host/share (user and path percent-encoded); none when no valid URL results.
    [[nodiscard]] std::optional<QUrl> url() const;
    // "share on host", or the host alone.
    [[nodiscard]] QString serverName() const;
    // The url's text, or "smb://" and the host when there is none.
    [[nodiscard]] QString providerID() const;

    friend bool operator==(const SMBDestination&, const SMBDestination&) = default;
};

} // namespace Pallesk
