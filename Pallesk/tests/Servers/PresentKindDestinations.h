#pragma once

// Destinations of the kinds of saved server present in this build, for tests outside the kinds' own folders
// (Pallesk/tests/ServerKinds) whose case needs what SMB lacks: a connection of its own, a keyring item.
#include "SavedServerKind.h"
#include "SavedServerKinds.h"

#include <QJsonObject>

#include <functional>
#include <optional>

namespace Pallesk::Testing {

// A destination on host with the user "me", of the first kind of this build, in the order SFTP, WebDAV,
// FTP, that fits; none when no such kind is present.
inline std::optional<ServerDestination>
presentKindDestination(const QString& host,
                       const std::function<bool(const SavedServerKind&, const ServerDestination&)>& fits)
{
    const std::pair<QString, QJsonObject> payloads[]{
        {QStringLiteral("sftp"), {{"host", host}, {"username", "me"}}},
        {QStringLiteral("webdav"),
         {{"address", QStringLiteral("https://%1/files/").arg(host)}, {"username", "me"}}},
        {QStringLiteral("ftp"), {{"host", host}, {"username", "me"}, {"security", "none"}}},
    };
    for (const auto& [key, payload] : payloads) {
        const auto kind = SavedServerKinds::find(key);
        if (!kind)
            continue;
        const auto destination = kind->decode(payload);
        if (destination && fits(*kind, *destination))
            return destination;
    }
    return std::nullopt;
}

// A destination of a kind whose connections are kept and shared by the windows (a server provider, not a
// mounted share).
inline std::optional<ServerDestination> connectingDestination(const QString& host)
{
    return presentKindDestination(
        host, [](const SavedServerKind& kind, const ServerDestination&) { return kind.sharesConnections(); });
}

// A destination whose removal deletes keyring items (SavedServerKind::secretsToForget).
inline std::optional<ServerDestination> destinationWithKeyringItems(const QString& host)
{
    return presentKindDestination(host,
                                  [](const SavedServerKind& kind, const ServerDestination& destination) {
                                      return !kind.secretsToForget(destination, {}).isEmpty();
                                  });
}

} // namespace Pallesk::Testing
