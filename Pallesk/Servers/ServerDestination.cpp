#include "ServerDestination.h"

#include "SavedServerKinds.h"

#include <algorithm>

namespace Pallesk {

QJsonObject ServerDestination::toJson() const
{
    if (!m_payload)
        return {};
    return QJsonObject{{m_payload->kind(), m_payload->toJson()}};
}

std::optional<ServerDestination> ServerDestination::fromJson(const QJsonObject& object)
{
    // Read in the reverse of the kinds' order: "ftp", "webdav", "smb", "s3", "sftp".
    auto kinds = SavedServerKinds::all();
    std::reverse(kinds.begin(), kinds.end());
    for (const auto& kind : kinds) {
        const auto value = object.value(kind->key());
        if (value.isUndefined() || value.isNull())
            continue;
        // The first kind present decides; a payload it cannot read never falls through to a later key.
        if (!value.isObject())
            return std::nullopt;
        return kind->decode(value.toObject());
    }
    for (const auto& kind : kinds) {
        if (kind->readsBareForm())
            return kind->decode(object);
    }
    return std::nullopt;
}

} // namespace Pallesk
