#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>

#include <optional>

namespace Pallesk {

// The raw answer to one S3 request: the address it was sent to, the status, the headers under lower-case
// names and the whole body.
struct S3Response {
    QUrl url;
    int statusCode = 0;
    QHash<QString, QString> headers;
    QByteArray body;

    [[nodiscard]] std::optional<QString> header(const QString& name) const
    {
        const auto found = headers.constFind(name.toLower());
        if (found == headers.constEnd())
            return std::nullopt;
        return *found;
    }
};

} // namespace Pallesk
