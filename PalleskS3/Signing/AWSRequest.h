#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <optional>
#include <utility>

namespace Pallesk {

// The parts of an HTTP request that signing reads and writes: method, address and header fields. The address
// holds the path in its percent-encoded form; header names keep the case they were set with.
struct AWSRequest {
    QByteArray method;
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;

    // Sets a header field, replacing every earlier field of that name in any letter case.
    void setHeader(const QByteArray& name, const QByteArray& value);
    [[nodiscard]] std::optional<QByteArray> header(const QByteArray& name) const;
};

} // namespace Pallesk
