/*
 * Turns JSON objects into HTTP POSTs under one base address and maps every outcome of a send to
 * either the answer's bytes or a thrown ServiceApiError. sendFeedback only builds its object;
 * postJSON does the work: it asks hasService first, joins the address, sends through a session
 * shared by all clients, and sorts the answer. A 2xx status returns the body, a well-formed error
 * body becomes a rejection, and anything else is an unexpected response.
 */
#include "ServiceApiClient.h"

#include "AppSettings.h"
#include "HttpError.h"
#include "HttpSession.h"
#include "ServiceApiError.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>

namespace Pallesk {

namespace {

// Passed to each send as the limit, 1,048,576 bytes; postJSON reports a larger answer as an
// unexpected response with status 0.
constexpr qint64 maximumAnswerSize = 1024 * 1024;

HttpSession& session()
{
    // Built at the first request; initialization of a local static is thread-safe, so workers that
    // post at the same moment share this one session.
    static HttpSession shared(
        HttpSession::Options{false, std::chrono::seconds(20), "Pallesk/" + AppInfo::appVersion().toUtf8()});
    return shared;
}

bool isLoopback(const QString& host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The first error of the service's error answer; none when the body is no such answer or lists none.
std::optional<ServiceApiError> serviceError(const QByteArray& body)
{
    // A body that is not JSON, or whose top level is no object, ends as an empty object here, so
    // "errors" is undefined and the next check returns none.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue errors = document.object().value(QStringLiteral("errors"));
    if (!errors.isArray() || errors.toArray().isEmpty())
        return std::nullopt;
    const QJsonObject first = errors.toArray().first().toObject();
    const QJsonValue code = first.value(QStringLiteral("code"));
    const QJsonValue message = first.value(QStringLiteral("message"));
    const QJsonValue field = first.value(QStringLiteral("field"));
    // An absent or null field is fine, but one of another type discards the whole entry:
    // {"code":"x","message":"y","field":7} gives none, and the caller falls back to the bare
    // status.
    if (!code.isString() || !message.isString() ||
        !(field.isUndefined() || field.isNull() || field.isString()))
        return std::nullopt;
    return ServiceApiError::rejected(code.toString(), message.toString(),
                                     field.isString() ? std::optional(field.toString()) : std::nullopt);
}

} // namespace

QUrl ServiceApiClient::defaultBaseURL(const Defaults& defaults)
{
    // An override stored as empty text counts as unset.
    if (const auto override = defaults.string(baseURLKey); override && !override->isEmpty())
        return QUrl(*override);
    return QUrl(QString::fromUtf8(PALLESK_SERVICE_URL));
}

ServiceApiClient::ServiceApiClient(QUrl baseURL, std::chrono::seconds idleTimeout)
    : m_baseURL(std::move(baseURL)), m_idleTimeout(idleTimeout)
{}

bool ServiceApiClient::hasService() const
{
    if (!m_baseURL.isValid() || m_baseURL.host().isEmpty())
        return false;
    const QString scheme = m_baseURL.scheme().toLower();
    return scheme == QLatin1String("https") ||
           (scheme == QLatin1String("http") && isLoopback(m_baseURL.host()));
}

void ServiceApiClient::sendFeedback(FeedbackKind kind, const QString& message,
                                    const std::optional<QString>& email) const
{
    QJsonObject body{{QStringLiteral("kind"), FeedbackKinds::rawValue(kind)},
                     {QStringLiteral("message"), message},
                     {QStringLiteral("app_version"), AppInfo::appVersion()},
                     {QStringLiteral("os_version"), AppInfo::osVersion()}};
    // Without an address the key is left out rather than sent as null.
    if (email)
        body.insert(QStringLiteral("email"), *email);
    (void)postJSON(QStringLiteral("/v1/feedback"), body);
}

// path must begin with a slash, since it is appended to a base path that has lost its trailing
// ones.
QByteArray ServiceApiClient::postJSON(const QString& path, const QJsonObject& body) const
{
    if (!hasService())
        throw ServiceApiError::unreachable(QStringLiteral("No web service is set for this build."));
    QUrl url = m_baseURL;
    QString basePath = url.path();
    // Keeps the join to a single slash: a base path "/api/" becomes "/api" and gives
    // "/api/v1/feedback", and a base path "/" becomes empty and gives "/v1/feedback".
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    url.setPath(basePath + path);

    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = {{"Content-Type", "application/json"},
                       {"Accept", "application/json"},
                       {"User-Agent", "Pallesk/" + AppInfo::appVersion().toUtf8()}};
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    request.idleTimeout = m_idleTimeout;

    HttpResponse response;
    try {
        response = session().send(request, maximumAnswerSize);
    } catch (const HttpError& error) {
        // The service was reached here, so this must not be reported as unreachable like the other
        // transport errors.
        if (error.kind() == HttpError::Kind::answerTooLarge)
            throw ServiceApiError::unexpectedResponse(0);
        throw ServiceApiError::unreachable(error.description());
    }
    if (response.statusCode >= 200 && response.statusCode <= 299)
        return response.body;
    // Reached by every status outside 200 to 299, redirections included; the service's own error
    // wins over the bare status code.
    if (auto rejected = serviceError(response.body))
        throw *rejected;
    throw ServiceApiError::unexpectedResponse(response.statusCode);
}

} // namespace Pallesk
