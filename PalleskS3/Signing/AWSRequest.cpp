/*
 * Compares header names without regard to letter case, as HTTP does, while storing each name as
 * the caller wrote it.
 */
#include "AWSRequest.h"

namespace Pallesk {

void AWSRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    const QByteArray lower = name.toLower();
    headers.removeIf([&](const auto& field) { return field.first.toLower() == lower; });
    headers.append({name, value});
}

std::optional<QByteArray> AWSRequest::header(const QByteArray& name) const
{
    const QByteArray lower = name.toLower();
    // Searches from the back, so the last of several fields with the same name wins.
    for (auto it = headers.crbegin(); it != headers.crend(); ++it) {
        if (it->first.toLower() == lower)
            return it->second;
    }
    return std::nullopt;
}

} // namespace Pallesk
