#pragma once

#include "HttpRequest.h"
#include "HttpResponse.h"
#include "HttpSession.h"
#include "HttpTransfer.h"

#include <QString>
#include <QUrl>

#include <exception>
#include <memory>
#include <optional>

namespace Pallesk {

// The connection behind one WebDAV server: its base address, the login, and one HTTP session (connections
// and cookies kept in memory for the life of the connection) that the provider, its readers and its writers
// share. Immutable after construction and used from many threads at once; requests block.
//
// Logins: with presetsBasic (the server's first answer asked for Basic) every request carries the Basic
// header from its first byte; otherwise the credential answers one Basic, Digest or NTLM challenge per
// request, and a refused login is the answer (401). Redirections are never followed: the 3xx is the answer.
class WebDAVClient {
public:
    // Every request fails with HttpError::Kind::timedOut after this long without a byte moving either way.
    static constexpr std::chrono::seconds defaultIdleTimeout{60};

    WebDAVClient(QUrl baseUrl, const std::optional<QString>& user, const std::optional<QString>& password,
                 bool presetsBasic, std::chrono::seconds idleTimeout = defaultIdleTimeout);

    // Asks the server, without credentials, whether it wants Basic logins. Throws HttpError when it can't
    // be reached.
    [[nodiscard]] static bool probe(const QUrl& url);
    // The probe's verdict from its answer: a 401 whose challenge offers Basic.
    [[nodiscard]] static bool probeVerdict(int statusCode, const std::optional<QByteArray>& challenge);
    [[nodiscard]] static QString basicAuthorization(const QString& user, const QString& password);

    [[nodiscard]] const QUrl& baseUrl() const { return m_baseUrl; }
    // The base address's path, decoded, ending in "/".
    [[nodiscard]] const QString& basePath() const { return m_basePath; }
    // The base address's host as written, or "" without one: the text of authenticationFailed.
    [[nodiscard]] QString host() const;
    [[nodiscard]] bool presetsAuthorization() const { return m_authorization.has_value(); }

    // The address of a provider path: each component percent-encoded but for A-Z a-z 0-9 - . _ ~, a
    // trailing "/" for a folder (never after the base itself).
    [[nodiscard]] QUrl url(const QString& path, bool isFolder) const;
    // The provider path an href of a multistatus names, or none when it names another host, lies outside
    // the base or a component decodes to a name no folder can hold ("", ".", "..", or one holding "/" or
    // NUL). The href is a URL reference resolved against the address the request went to (RFC 3986), the
    // base when none is given: a full URL and an absolute path stand as they are, "file.txt", "./x" and
    // "../" are read from the requested folder. Dot segments are resolved first, so "/base/a/../" is the
    // base itself. Only the host is compared: servers behind a proxy that ends TLS write http:// hrefs for
    // an https address.
    [[nodiscard]] std::optional<QString> providerPath(const QString& href,
                                                      const std::optional<QUrl>& requestUrl = {}) const;
    // The path of an href of folder's listing (a request for its folder-form address) that names an item
    // directly inside it; none for the folder itself, its parent, anything deeper or outside it (a row of a
    // listing must be the item it shows, and a listing that named the folder or its parent as a child would
    // make every walk of it endless).
    [[nodiscard]] std::optional<QString> childPath(const QString& href, const QString& folder) const;
    // The same for a listing's rows: the folder normalized and its folder-form address made once.
    [[nodiscard]] std::optional<QString> childPath(const QString& href, const QString& normalizedFolder,
                                                   const QUrl& folderUrl) const;

    // A request with the connection's login; headers are set after the Authorization header.
    [[nodiscard]] HttpRequest makeRequest(const QByteArray& method, const QUrl& url,
                                          const QList<HttpHeader>& headers = {}) const;
    // Sends a request whose answer counts by its status only. The body is read and dropped, up to 1 MiB so
    // that the connection can serve again; a longer one ends the connection. No body is ever held.
    [[nodiscard]] int statusOf(const HttpRequest& request);
    [[nodiscard]] std::unique_ptr<HttpTransfer> start(const HttpRequest& request);

    // The error a status stands for about a path (null for 2xx): 401 authenticationFailed, 403
    // permissionDenied, 404 and 409 notFound, 423 locked, 507 insufficientStorage, anything else
    // requestFailed.
    [[nodiscard]] static std::exception_ptr errorForStatus(int statusCode, const QString& path,
                                                           const QString& host);
    // Throws errorForStatus with this connection's host.
    void throwForStatus(int statusCode, const QString& path) const;

private:
    QUrl m_baseUrl;
    QString m_basePath;
    QStringList m_baseSegments; // decoded, without the trailing empty one
    std::optional<HttpCredential> m_credential;
    std::optional<QByteArray> m_authorization;
    std::chrono::seconds m_idleTimeout;
    std::unique_ptr<HttpSession> m_session;
};

using WebDAVClientPtr = std::shared_ptr<WebDAVClient>;

} // namespace Pallesk
