#pragma once

#include "Error.h"
#include "ServerDestination.h"
#include "ServerIcon.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace Pallesk {

// The user's record of one server: which kind it is and how to reach it, what to call it, its icon, its
// speed limits and where its files are published on the web. A value; the store keeps the list.
struct SavedServer {
    QUuid id;
    QString name;
    ServerDestination destination;
    // The symbol and colour the user chose; without one the server shows its kind's badge.
    std::optional<ServerIcon> icon;
    // Bytes per second; absent: no limit.
    std::optional<qint64> downloadLimitInBytesPerSecond;
    std::optional<qint64> uploadLimitInBytesPerSecond;
    // How many files a transfer moves to or from the server at once; absent: the default (four).
    std::optional<int> simultaneousTransfers;
    // http or https, normalised (no trailing "/").
    std::optional<QString> webAddress;
    // The server folder webAddress shows; absent means "/".
    std::optional<QString> webFolderPath;

    // A typed web address that cannot be used.
    class InvalidWebAddress final : public Error {
    public:
        [[nodiscard]] QString description() const override;
    };

    // The name, or the destination's address when the name is empty.
    [[nodiscard]] QString displayName() const;
    // The id that a provider connected for this server carries.
    [[nodiscard]] QString providerID() const;
    // simultaneousTransfers, or the default, between 1 and AdjustableStreams::maximumStreams.
    [[nodiscard]] int effectiveSimultaneousTransfers() const;

    // The stored object; optional members only when set.
    [[nodiscard]] QJsonObject toJson() const;
    // None when "id", "name" or "destination" is missing or mistyped, when an optional member is present
    // (not null) with the wrong type, or when the destination cannot be read.
    [[nodiscard]] static std::optional<SavedServer> fromJson(const QJsonObject& object);

    // Typed text as a web address: trimmed, "https://" put in front when it has no "://", every trailing
    // "/" removed; none for an empty entry. Throws InvalidWebAddress unless it is http or https with a host.
    [[nodiscard]] static std::optional<QString> normalizedWebAddress(const QString& text);
    // The item's path inside the published folder ("" for the folder itself), or none outside it. For S3
    // the bucket is left out and the web folder plays no part.
    [[nodiscard]] std::optional<QString> webRelativePath(const QString& providerPath) const;
    // The public address of a server item, or none.
    [[nodiscard]] std::optional<QUrl> webURL(const QString& providerPath) const;

    friend bool operator==(const SavedServer&, const SavedServer&) = default;
};

// The text without every trailing repetition of suffix (which is never empty).
[[nodiscard]] QString trimmingTrailing(const QString& text, const QString& suffix);

} // namespace Pallesk
