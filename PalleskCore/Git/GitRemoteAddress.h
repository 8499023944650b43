#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace Pallesk {

// A remote's address reduced to a host and a repository path, from a URL ("https://host/owner/repo.git",
// "ssh://user@host:22/owner/repo.git") or ssh's short form ("user@host:owner/repo.git"). Users, passwords and
// ports are dropped; local paths and file URLs give none.
class GitRemoteAddress {
public:
    // The settings key of the known code-hosting sites: an object from a lower-case web host name to its
    // display name. Absent or unusable: GitHub, GitLab, Bitbucket and Codeberg at their public hosts.
    static inline const QString knownHostsKey = QStringLiteral("GitKnownHosts");

    // Lower case, never empty.
    QString host;
    // Without leading or trailing "/" and without a final ".git"; never empty.
    QString path;

    [[nodiscard]] static std::optional<GitRemoteAddress> parse(const QString& address);

    // "host/path".
    [[nodiscard]] QString displayPath() const;
    // The display name of a known code-hosting site; none for any other host.
    [[nodiscard]] std::optional<QString> hostDisplayName() const;
    // "https://host/path" for a known host; none for any other.
    [[nodiscard]] std::optional<QUrl> webURL() const;

    // The table of known hosts, read from the settings once, on first use.
    [[nodiscard]] static const QHash<QString, QString>& knownHosts();
    // The table a settings value gives (the built-in one when it is absent or holds no usable entry).
    [[nodiscard]] static QHash<QString, QString> knownHostsFrom(const std::optional<QJsonObject>& setting);

    // The text with the user part of every URL in it removed ("https://user:token@host/x" reads
    // "https://host/x"), for texts that are shown or logged: a remote's address or git's messages about it.
    [[nodiscard]] static QString withoutUserInfo(const QString& text);

    friend bool operator==(const GitRemoteAddress&, const GitRemoteAddress&) = default;
};

} // namespace Pallesk
