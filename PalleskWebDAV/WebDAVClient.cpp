/*
 * Translates between provider paths and WebDAV addresses and sends requests through one HTTP
 * session that keeps cookies. Outgoing paths are encoded and appended to the base address;
 * addresses in a server's answer go the other way and are dropped when they lie outside the base.
 * Requests built by makeRequest carry the login chosen in the constructor, either as a ready
 * header or as a credential for the session. Callers then either take the bare status or read the
 * transfer themselves, and can turn a status into a typed error.
 */
#include "WebDAVClient.h"

#include "FileNaming.h"
#include "FileSystemProviderError.h"
#include "HttpError.h"
#include "ProviderPath.h"
#include "WebDAVError.h"

namespace Pallesk {

namespace {

HttpSession::Options sessionOptions()
{
    HttpSession::Options options;
    options.keepsCookies = true;
    return options;
}

// The path is split before it is decoded, so an encoded slash stays inside its name: "/a%2Fb"
// gives an empty segment and "a/b", not three segments.
QStringList decodedSegments(const QString& encodedPath)
{
    QStringList segments = encodedPath.split(QLatin1Char('/'));
    for (auto& segment : segments)
        segment = QUrl::fromPercentEncoding(segment.toUtf8());
    return segments;
}

} // namespace

WebDAVClient::WebDAVClient(QUrl baseUrl, const std::optional<QString>& user,
                           const std::optional<QString>& password, bool presetsBasic,
                           std::chrono::seconds idleTimeout)
    : m_baseUrl(std::move(baseUrl)), m_idleTimeout(idleTimeout),
      m_session(std::make_unique<HttpSession>(sessionOptions()))
{
    m_basePath = m_baseUrl.path(QUrl::FullyDecoded);
    if (!m_basePath.endsWith(QLatin1Char('/')))
        m_basePath += QLatin1Char('/');
    m_baseSegments = decodedSegments(m_baseUrl.path(QUrl::FullyEncoded));
    // A trailing slash leaves an empty last segment, which would spoil the prefix comparison in
    // providerPath. "/dav/" becomes an empty segment and "dav", while the root keeps its single
    // empty segment.
    if (m_baseSegments.size() > 1 && m_baseSegments.last().isEmpty())
        m_baseSegments.removeLast();
    // At most one of the two is set. The header goes out with the first request already, whereas
    // the credential is left to the session. Without a user both stay empty, and a missing
    // password counts as an empty one.
    if (user) {
        const QString secret = password.value_or(QString());
        if (presetsBasic)
            m_authorization = basicAuthorization(*user, secret).toLatin1();
        else
            m_credential = HttpCredential{*user, secret};
    }
}

// True only for a 401 whose challenge mentions Basic in any letter case; a 401 without a challenge
// gives false.
bool WebDAVClient::probeVerdict(int statusCode, const std::optional<QByteArray>& challenge)
{
    return statusCode == 401 && challenge && challenge->toLower().contains("basic");
}

// Uses a session of its own and sends no login, so the server's answer shows which schemes it asks
// for. Depth 0 limits the query to the address itself.
bool WebDAVClient::probe(const QUrl& url)
{
    HttpSession session;
    HttpRequest request;
    request.method = "PROPFIND";
    request.url = url;
    request.headers = {{"Depth", "0"}};
    request.idleTimeout = defaultIdleTimeout;
    auto transfer = session.start(request);
    const auto& head = transfer->head();
    // Several challenges are joined, as one header would hold them.
    std::optional<QByteArray> challenge;
    for (const auto& header : head.headers) {
        // The comparison is exact, so it relies on header names arriving in lower case.
        if (header.name == "www-authenticate")
            challenge = challenge ? *challenge + ", " + header.value : header.value;
    }
    return probeVerdict(head.statusCode, challenge);
}

QString WebDAVClient::basicAuthorization(const QString& user, const QString& password)
{
    return QStringLiteral("Basic ") +
           QString::fromLatin1((user + QLatin1Char(':') + password).toUtf8().toBase64());
}

QString WebDAVClient::host() const
{
    return m_baseUrl.host(QUrl::FullyEncoded);
}

// Names are encoded one by one, so characters such as "?" or "#" in a name can't end the path.
// With a base path of "/dav/", the folder "/a b" becomes "/dav/a%20b/". The text is appended to
// the base address as it stands, which therefore has to end in a slash.
QUrl WebDAVClient::url(const QString& path, bool isFolder) const
{
    static const QByteArray unreserved = "-._~";
    QStringList pieces;
    for (const auto& piece : ProviderPath::normalize(path).split(QLatin1Char('/'), Qt::SkipEmptyParts))
        pieces.append(QString::fromLatin1(piece.toUtf8().toPercentEncoding(unreserved)));
    QString text = pieces.join(QLatin1Char('/'));
    // The root has no pieces and gets no slash, as that would double the one at the end of the
    // base.
    if (isFolder && !pieces.isEmpty())
        text += QLatin1Char('/');
    const QUrl result(m_baseUrl.toString(QUrl::FullyEncoded) + text, QUrl::StrictMode);
    return result.isValid() ? result : m_baseUrl;
}

// Gives the path below the base, or nothing if the address belongs elsewhere. With the base
// "/dav/", the href "/dav/a%20b/" loses its empty last segment and its "dav" and comes back as "/a
// b". A relative href is resolved against the request's address, or against the base if none is
// given.
std::optional<QString> WebDAVClient::providerPath(const QString& href,
                                                  const std::optional<QUrl>& requestUrl) const
{
    QUrl reference(href, QUrl::StrictMode);
    // Some servers send names unescaped. An href that isn't valid is encoded as a whole, percent
    // signs included, so "100% b" becomes "100%25%20b" and decodes to the same name again.
    if (!reference.isValid())
        reference =
            QUrl(QString::fromLatin1(QUrl::toPercentEncoding(href, "/:@!$&'()*+,;=-._~")), QUrl::StrictMode);
    if (!reference.isValid())
        return std::nullopt;
    const QUrl resolved = requestUrl.value_or(m_baseUrl).resolved(reference);
    // An item of another host is not one of this server's, whatever its path.
    if (resolved.host(QUrl::FullyDecoded).compare(m_baseUrl.host(QUrl::FullyDecoded), Qt::CaseInsensitive) !=
        0)
        return std::nullopt;
    QStringList segments = decodedSegments(resolved.path(QUrl::FullyEncoded));
    if (segments.size() > 1 && segments.last().isEmpty())
        segments.removeLast();
    const QStringList& base = m_baseSegments;
    // Whole decoded segments are compared, not text: "/davx/a" doesn't pass for something below
    // "/dav", and different escaping of the same name makes no difference.
    if (segments.size() < base.size() || segments.mid(0, base.size()) != base)
        return std::nullopt;
    const QStringList names = segments.mid(base.size());
    for (const auto& name : names) {
        // The check runs on decoded names, because an escape can hide characters that a name must
        // not contain. One unusable name rejects the whole address.
        if (!FileNaming::isUsableListedName(name))
            return std::nullopt;
    }
    return ProviderPath::normalize(QLatin1Char('/') + names.join(QLatin1Char('/')));
}

HttpRequest WebDAVClient::makeRequest(const QByteArray& method, const QUrl& url,
                                      const QList<HttpHeader>& headers) const
{
    HttpRequest request;
    request.method = method;
    request.url = url;
    request.idleTimeout = m_idleTimeout;
    request.credential = m_credential;
    if (m_authorization)
        request.headers.append({"Authorization", *m_authorization});
    request.headers.append(headers);
    return request;
}

int WebDAVClient::statusOf(const HttpRequest& request)
{
    // Limits how much of an unwanted body is read. The count is checked before each piece, so the
    // total can exceed it by part of one piece.
    constexpr qint64 drainedBytes = 1024 * 1024;
    // Starting the request and reading its head stay outside the try block, so errors there reach
    // the caller; only those from the body are ignored.
    auto transfer = m_session->start(request);
    const int status = transfer->head().statusCode;
    try {
        qint64 read = 0;
        while (read < drainedBytes) {
            const auto piece = transfer->next();
            if (!piece)
                break;
            read += piece->size();
        }
    } catch (const HttpError&) {
        // The answer is the status; a body cut short changes nothing.
    }
    return status;
}

// Normalises the folder and builds its address on each call. A caller with many entries of one
// folder can do both once and use the other overload.
std::optional<QString> WebDAVClient::childPath(const QString& href, const QString& folder) const
{
    return childPath(href, ProviderPath::normalize(folder), url(folder, true));
}

// Keeps direct children only. For "/docs", the entry "/docs/a" passes, while "/docs/a/b" and the
// folder's own entry, which servers include in a listing, have another parent and are dropped.
std::optional<QString> WebDAVClient::childPath(const QString& href, const QString& normalizedFolder,
                                               const QUrl& folderUrl) const
{
    auto path = providerPath(href, folderUrl);
    if (!path || ProviderPath::parent(*path) != normalizedFolder)
        return std::nullopt;
    return path;
}

std::unique_ptr<HttpTransfer> WebDAVClient::start(const HttpRequest& request)
{
    return m_session->start(request);
}

// Returns a null pointer for any 2xx status. Everything without a case of its own, redirects
// included, becomes a general failure that carries the number.
std::exception_ptr WebDAVClient::errorForStatus(int statusCode, const QString& path, const QString& host)
{
    if (statusCode >= 200 && statusCode <= 299)
        return nullptr;
    switch (statusCode) {
    case 401:
        return std::make_exception_ptr(WebDAVError::authenticationFailed(host));
    case 403:
        return std::make_exception_ptr(FileSystemProviderError::permissionDenied(path));
    case 404:
    // WebDAV servers answer 409 when the parent folder of the target doesn't exist, so it is
    // reported like 404.
    case 409:
        return std::make_exception_ptr(FileSystemProviderError::notFound(path));
    case 423:
        return std::make_exception_ptr(WebDAVError::locked());
    case 507:
        return std::make_exception_ptr(WebDAVError::insufficientStorage());
    default:
        return std::make_exception_ptr(WebDAVError::requestFailed(statusCode));
    }
}

void WebDAVClient::throwForStatus(int statusCode, const QString& path) const
{
    if (const auto error = errorForStatus(statusCode, path, host()))
        std::rethrow_exception(error);
}

} // namespace Pallesk
