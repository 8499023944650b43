#include "ServerDestination.h"

namespace Pallesk {

namespace {

template <class T> std::optional<ServerDestination> wrapped(std::optional<T> payload)
{
    if (!payload)
        return std::nullopt;
    return ServerDestination(std::move(*payload));
}

std::optional<ServerDestination> payloadOfKind(ServerKind kind, const QJsonObject& object)
{
    switch (kind) {
    case ServerKind::sftp:
        return wrapped(SSHDestination::fromJson(object));
    case ServerKind::s3:
        return ServerDestination(S3Destination::fromJson(object));
    case ServerKind::smb:
        return wrapped(SMBDestination::fromJson(object));
    case ServerKind::webdav:
        return wrapped(WebDAVDestination::fromJson(object));
    case ServerKind::ftp:
        return wrapped(FTPDestination::fromJson(object));
    }
    return std::nullopt;
}

} // namespace

QString ServerDestination::kindKey(ServerKind kind)
{
    switch (kind) {
    case ServerKind::sftp:
        return QStringLiteral("sftp");
    case ServerKind::s3:
        return QStringLiteral("s3");
    case ServerKind::smb:
        return QStringLiteral("smb");
    case ServerKind::webdav:
        return QStringLiteral("webdav");
    case ServerKind::ftp:
        return QStringLiteral("ftp");
    }
    return {};
}

QJsonObject ServerDestination::toJson() const
{
    const QJsonObject inner =
        std::visit([](const auto& destination) { return destination.toJson(); }, payload);
    return QJsonObject{{kindKey(kind()), inner}};
}

std::optional<ServerDestination> ServerDestination::fromJson(const QJsonObject& object)
{
    for (const ServerKind kind :
         {ServerKind::ftp, ServerKind::webdav, ServerKind::smb, ServerKind::s3, ServerKind::sftp}) {
        const auto value = object.value(kindKey(kind));
        if (value.isUndefined() || value.isNull())
            continue;
        // The first kind present decides; a payload it cannot read never falls through to a later key.
        if (!value.isObject())
            return std::nullopt;
        return payloadOfKind(kind, value.toObject());
    }
    return wrapped(SSHDestination::fromJson(object));
}

QString ServerDestination::displayName() const
{
    return std::visit(
        [](const auto& destination) -> QString {
            using T = std::decay_t<decltype(destination)>;
            if constexpr (std::is_same_v<T, S3Destination>)
                return destination.title();
            else if constexpr (std::is_same_v<T, SMBDestination>)
                return destination.serverName();
            else
                return destination.displayName();
        },
        payload);
}

QString ServerDestination::providerID() const
{
    return std::visit([](const auto& destination) { return destination.providerID(); }, payload);
}

} // namespace Pallesk
