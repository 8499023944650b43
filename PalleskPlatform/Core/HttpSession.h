#pragma once

#include "HttpResponse.h"
#include "HttpTransfer.h"

#include <memory>

namespace Pallesk {

// The program's HTTP client over libcurl: S3, the AWS security-token and sign-in services, WebDAV and the
// like each make a session and send their requests through it. A session shares connections (and, when
// asked, cookies, kept in memory only) between its requests; it may be used from many threads at once.
// Requests block: never send them on the main thread.
//
// Every request: http and https only, redirections only followed when the request asks, a connect time-out
// and an idle time-out but no total deadline, paths sent as they are, the system's certificate authorities
// (with the extra one of the "HTTPTrustedCertificate" setting), nothing ever logged.
//
// Two settings serve tests and are no part of this interface: "HTTPTrustedCertificate", the path of a PEM
// file of one more certificate authority to trust, and "HTTPAddressOverrides", a dictionary from an origin
// ("https://host" or "https://host:port") to the origin its requests go to instead ("http://127.0.0.1:8080");
// such a request keeps the Host header of its own address.
class HttpSession {
public:
    struct Options {
        bool keepsCookies = false;
        std::chrono::seconds connectTimeout{30};
        QByteArray userAgent = "Pallesk";
    };

    static inline const QString trustedCertificateKey = QStringLiteral("HTTPTrustedCertificate");
    static inline const QString addressOverridesKey = QStringLiteral("HTTPAddressOverrides");

    HttpSession();
    explicit HttpSession(Options options);
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    // Sends the request and reads the whole answer, which may hold at most maximumBodySize bytes
    // (HttpError::Kind::answerTooLarge beyond). Not for pushed bodies.
    [[nodiscard]] HttpResponse send(const HttpRequest& request, qint64 maximumBodySize = 64 * 1024 * 1024);

    // Starts the request; nothing moves until the transfer is driven (head(), next(), write()).
    [[nodiscard]] std::unique_ptr<HttpTransfer> start(const HttpRequest& request);

private:
    struct Shared;
    Options m_options;
    std::shared_ptr<Shared> m_shared;
};

} // namespace Pallesk
