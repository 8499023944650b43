#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace Pallesk {

struct HttpHeader {
    QByteArray name;
    QByteArray value;

    friend bool operator==(const HttpHeader&, const HttpHeader&) = default;
};

// A request body read by pulling, on the thread that drives the request.
class HttpBodySource {
public:
    virtual ~HttpBodySource() = default;
    // Fills at most maximum bytes and answers how many; 0 at the end. Throws to fail the request.
    virtual qint64 read(char* buffer, qint64 maximum) = 0;
    // Starts again from the first byte, for a request that must be sent once more (an authentication
    // exchange); false when the source can't.
    virtual bool rewind() { return false; }
};

// User name and password, offered once per request to a Basic, Digest or NTLM challenge.
struct HttpCredential {
    QString user;
    QString password;
};

struct HttpRequest {
    QByteArray method = "GET";
    // An http or https address; its path is sent as it is (".", ".." and "//" kept).
    QUrl url;
    // Set in this order; a header of the same name as one libcurl would send replaces it.
    QList<HttpHeader> headers;

    // The body, by one of three means (none of them: no body):
    // held whole,
    std::optional<QByteArray> body;
    // pulled from a source while the request is sent,
    std::shared_ptr<HttpBodySource> bodySource;
    // or pushed with HttpTransfer::write() and finishBody().
    bool pushesBody = false;
    // The size of a streamed body when known (sent as Content-Length; otherwise chunked).
    std::optional<qint64> bodySize;

    std::optional<HttpCredential> credential;
    // Redirections are answers like any other unless the request asks to follow them (http and https only).
    bool followsRedirects = false;
    // The request fails with HttpError::Kind::timedOut after this long without a byte moving. There is no
    // deadline for the whole request: long transfers run as long as they move.
    std::chrono::seconds idleTimeout{60};
};

} // namespace Pallesk
