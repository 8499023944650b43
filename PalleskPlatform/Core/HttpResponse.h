#pragma once

#include "HttpRequest.h"

namespace Pallesk {

// The status and headers of an answer. Header names are lower-cased; their order is the server's.
struct HttpResponseHead {
    int statusCode = 0;
    QList<HttpHeader> headers;
    // The address the request was sent to (after redirections the request followed).
    QUrl url;

    // The first header of that name (any letter case), or none.
    [[nodiscard]] std::optional<QByteArray> header(QByteArrayView name) const
    {
        const auto lower = name.toByteArray().toLower();
        for (const auto& header : headers) {
            if (header.name == lower)
                return header.value;
        }
        return std::nullopt;
    }
};

// An answer with its whole body.
struct HttpResponse : HttpResponseHead {
    QByteArray body;
};

} // namespace Pallesk
