#pragma once

#include "FTPDestination.h"
#include "S3Destination.h"
#include "SMBDestination.h"
#include "SSHDestination.h"
#include "ServerModules.h"
#include "WebDAVDestination.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <variant>

namespace Pallesk {

// Where a saved server is and how to reach it: one kind of server with that kind's settings. The
// alternatives are in the order of ServerKind.
struct ServerDestination {
    using Payload =
        std::variant<SSHDestination, S3Destination, SMBDestination, WebDAVDestination, FTPDestination>;

    Payload payload;

    ServerDestination() = default;
    template <class T> ServerDestination(T destination) : payload(std::move(destination)) {}

    [[nodiscard]] ServerKind kind() const { return static_cast<ServerKind>(payload.index()); }
    // The settings of kind T, or null.
    template <class T> [[nodiscard]] const T* as() const { return std::get_if<T>(&payload); }

    // {"<kind key>": payload}.
    [[nodiscard]] QJsonObject toJson() const;
    // The kind is the first of "ftp", "webdav", "smb", "s3", "sftp" present with a non-null value, and its
    // payload must be readable; an object without any of them is read as a bare SSH destination (the older
    // form). None when the payload cannot be read.
    [[nodiscard]] static std::optional<ServerDestination> fromJson(const QJsonObject& object);

    // The address shown for a server without a name.
    [[nodiscard]] QString displayName() const;
    // The id of the provider connected to this destination.
    [[nodiscard]] QString providerID() const;

    // The stored name of a kind: "sftp", "s3", "smb", "webdav", "ftp".
    [[nodiscard]] static QString kindKey(ServerKind kind);

    // Same kind and every field equal (texts exactly, absent only equal to absent).
    friend bool operator==(const ServerDestination&, const ServerDestination&) = default;
};

} // namespace Pallesk
