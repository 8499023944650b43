/*
 * Turns a message about an ended job into an HTTP request for the chosen push service and sends
 * it. makeRequest checks the credentials and builds the address, JSON body and authorization; send
 * adds what the services share, starts the transfer and turns an unsuccessful status into a
 * PushError, worded by the server's reply where serverErrorMessage finds a text in it.
 * PushEndpoints supplies addresses and host names, with settings replacing the defaults. A send
 * without a session of its own uses the shared one from pushSession.
 */
#include "PushService.h"

#include "HttpSession.h"
#include "TextTrimming.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace Pallesk {

namespace {

constexpr qint64 maximumErrorBodySize = 64 * 1024;

bool isLoopbackHost(const QString& host)
{
    const QString lower = host.toLower();
    if (lower == QStringLiteral("localhost") || lower.endsWith(QStringLiteral(".localhost")))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The host exactly as the address writes it (QUrl would fold its letter case): between "://" and the path,
// without user information and port.
QString writtenHost(const QString& address)
{
    const auto start = address.indexOf(QStringLiteral("://"));
    if (start < 0)
        return {};
    QString authority = address.mid(start + 3);
    const auto end = authority.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
    if (end >= 0)
        authority.truncate(end);
    // User information goes before the port is cut, as it may hold a colon itself: "a:b@Host:8080"
    // becomes "Host:8080" and then "Host".
    if (const auto at = authority.lastIndexOf(QLatin1Char('@')); at >= 0)
        authority.remove(0, at + 1);
    // An IPv6 host has colons of its own, so it returns before the port cut and keeps its
    // brackets: "[::1]:80" gives "[::1]".
    if (authority.startsWith(QLatin1Char('[')))
        return authority.left(authority.indexOf(QLatin1Char(']')) + 1);
    if (const auto colon = authority.indexOf(QLatin1Char(':')); colon >= 0)
        authority.truncate(colon);
    return authority;
}

// A web address the user typed: trimmed, its scheme exactly "https" or "http" as written, with a host.
std::optional<QUrl> parseWebAddress(const QString& text)
{
    const QString trimmed = trimmingWhitespaces(text);
    if (!trimmed.startsWith(QStringLiteral("https://")) && !trimmed.startsWith(QStringLiteral("http://")))
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

void requireField(const QString& value, const QString& text)
{
    if (trimmingWhitespaces(value).isEmpty())
        throw PushError(text);
}

// An endpoint setting: used when it is https, or http to this computer's loopback; otherwise the default.
QUrl endpointSetting(const Defaults& defaults, const QString& key, const QUrl& fallback)
{
    const auto text = defaults.string(key);
    if (!text)
        return fallback;
    const auto url = parseWebAddress(*text);
    // parseWebAddress lets http through as well, so plain http needs the loopback test here.
    if (!url || (url->scheme() != QStringLiteral("https") && !isLoopbackHost(url->host())))
        return fallback;
    return *url;
}

QByteArray bearer(const QString& token)
{
    return "Bearer " + token.toUtf8();
}

QJsonObject webhookPayload(const QString& address, const NotificationMessage& message,
                           const PushEndpoints& endpoints)
{
    const QString host = writtenHost(trimmingWhitespaces(address));
    // endsWith is true for an empty suffix, so a domain set to empty text is ruled out first;
    // otherwise every host but Slack's would get the Discord body.
    const auto isInDomain = [&](const QString& domain) { return !domain.isEmpty() && host.endsWith(domain); };
    if (host == endpoints.slackHost)
        return {{QStringLiteral("text"),
                 QStringLiteral("*") + message.title + QStringLiteral("*\n") + message.message}};
    if (isInDomain(endpoints.discordDomain) || isInDomain(endpoints.discordLegacyDomain))
        return {{QStringLiteral("content"),
                 QStringLiteral("**") + message.title + QStringLiteral("**\n") + message.message}};
    // Any other receiver gets the parts as separate fields and also joined in "text".
    return {{QStringLiteral("title"), message.title},
            {QStringLiteral("message"), message.message},
            {QStringLiteral("text"), message.title + QLatin1Char('\n') + message.message},
            {QStringLiteral("failed"), message.failed}};
}

HttpRequest jsonPost(const QUrl& url, const QJsonObject& body)
{
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return request;
}

// The session is built on the first call and kept until the program ends, so later sends reuse it.
HttpSession& pushSession()
{
    static HttpSession session(HttpSession::Options{false, std::chrono::seconds(15), "Pallesk"});
    return session;
}

} // namespace

PushEndpoints PushEndpoints::fromSettings(const Defaults& defaults)
{
    PushEndpoints endpoints;
    endpoints.pushoverMessagesURL = endpointSetting(defaults, pushoverKey, endpoints.pushoverMessagesURL);
    endpoints.vozzMessagesURL = endpointSetting(defaults, vozzKey, endpoints.vozzMessagesURL);
    // This and the three host settings below are taken as plain text. The ntfy server is parsed
    // later in makeRequest, and the host names are only compared.
    endpoints.ntfyPublicServer = defaults.string(ntfyKey).value_or(endpoints.ntfyPublicServer);
    endpoints.slackHost = defaults.string(slackHostKey).value_or(endpoints.slackHost);
    endpoints.discordDomain = defaults.string(discordDomainKey).value_or(endpoints.discordDomain);
    endpoints.discordLegacyDomain =
        defaults.string(discordLegacyDomainKey).value_or(endpoints.discordLegacyDomain);
    return endpoints;
}

namespace PushServices {

// fromRawValue searches this list, so a service left out here could not be read back from its raw
// value.
QList<PushService> all()
{
    return {PushService::vozz, PushService::pushover, PushService::ntfy, PushService::webhook};
}

QString rawValue(PushService service)
{
    switch (service) {
    case PushService::vozz:
        return QStringLiteral("vozz");
    case PushService::pushover:
        return QStringLiteral("pushover");
    case PushService::ntfy:
        return QStringLiteral("ntfy");
    case PushService::webhook:
        return QStringLiteral("webhook");
    }
    return {};
}

std::optional<PushService> fromRawValue(const QString& value)
{
    for (const auto service : all()) {
        if (rawValue(service) == value)
            return service;
    }
    return std::nullopt;
}

QString title(PushService service)
{
    switch (service) {
    case PushService::vozz:
        return QStringLiteral("vozz");
    case PushService::pushover:
        return QStringLiteral("Pushover");
    case PushService::ntfy:
        return QStringLiteral("ntfy");
    case PushService::webhook:
        return QStringLiteral("Webhook");
    }
    return {};
}

// Throws PushError on a missing or unusable field, so a bad setup is reported before any transfer
// starts.
HttpRequest makeRequest(PushService service, const NotificationMessage& message,
                        const PushCredentials& credentials, const PushEndpoints& endpoints)
{
    switch (service) {
    case PushService::pushover: {
        requireField(credentials.token, QStringLiteral("Enter the API token of a Pushover application."));
        requireField(credentials.userKey, QStringLiteral("Enter your Pushover user key."));
        return jsonPost(endpoints.pushoverMessagesURL,
                        {{QStringLiteral("token"), credentials.token},
                         {QStringLiteral("user"), credentials.userKey},
                         {QStringLiteral("title"), message.title},
                         {QStringLiteral("message"), message.message},
                         {QStringLiteral("priority"), message.failed ? 1 : 0}});
    }
    case PushService::ntfy: {
        requireField(credentials.topic, QStringLiteral("Enter the ntfy topic."));
        // Only an entirely empty field means the public server; any other text has to parse as a
        // web address.
        const QString serverText =
            credentials.server.isEmpty() ? endpoints.ntfyPublicServer : credentials.server;
        const auto server = parseWebAddress(serverText);
        if (!server)
            throw PushError(QStringLiteral("The ntfy server should be a web address, such as ") +
                            endpoints.ntfyPublicServer + QStringLiteral("."));
        // An access token is a password: it never travels in the clear beyond this computer.
        if (!credentials.token.isEmpty() && server->scheme() != QStringLiteral("https") &&
            !isLoopbackHost(server->host()))
            throw PushError(QStringLiteral(
                "The ntfy server’s address must start with https:// to send an access token."));
        // The topic travels in the JSON body, so the request goes to the server address itself. On
        // ntfy's scale of 1 to 5 a failure is sent as 4 (high) and a success as 3 (the default);
        // the tags are names that ntfy shows as emoji.
        auto request = jsonPost(*server, {{QStringLiteral("topic"), credentials.topic},
                                          {QStringLiteral("title"), message.title},
                                          {QStringLiteral("message"), message.message},
                                          {QStringLiteral("priority"), message.failed ? 4 : 3},
                                          {QStringLiteral("tags"),
                                           QJsonArray{message.failed ? QStringLiteral("warning")
                                                                     : QStringLiteral("white_check_mark")}}});
        if (!credentials.token.isEmpty())
            request.headers.append(HttpHeader{"Authorization", bearer(credentials.token)});
        return request;
    }
    case PushService::webhook: {
        const auto address = parseWebAddress(credentials.webhookURL);
        if (!address)
            throw PushError(QStringLiteral("Enter the webhook’s address, starting with https://."));
        // The payload gets the typed text and not the parsed address, because its host is compared
        // in the letter case the user wrote.
        return jsonPost(*address, webhookPayload(credentials.webhookURL, message, endpoints));
    }
    case PushService::vozz: {
        requireField(credentials.token, QStringLiteral("Enter the app token from ") +
                                            QString::fromLatin1(vozzWebsiteHost) + QStringLiteral("."));
        // The token goes into the Authorization header below, not into the body as it does for
        // Pushover.
        auto request = jsonPost(endpoints.vozzMessagesURL,
                                {{QStringLiteral("title"), message.title},
                                 {QStringLiteral("message"), message.message},
                                 {QStringLiteral("priority"),
                                  message.failed ? QStringLiteral("high") : QStringLiteral("normal")}});
        request.headers.append(HttpHeader{"Authorization", bearer(credentials.token)});
        return request;
    }
    }
    // Each case above returns or throws, so only a value without a case gets here.
    throw PushError(QStringLiteral("Choose a push service."));
}

// Returning normally is the one sign of success. Nothing is caught here, so errors from
// makeRequest and from the session reach the caller as they are.
void send(PushService service, const NotificationMessage& message, const PushCredentials& credentials,
          const PushEndpoints& endpoints, HttpSession& session)
{
    auto request = makeRequest(service, message, credentials, endpoints);
    request.headers.append(HttpHeader{"Content-Type", "application/json"});
    request.idleTimeout = std::chrono::seconds(15);
    // A redirect is not followed, so the token and message are not sent on to another address. A
    // 302 falls outside 200 to 299 and ends as a PushError like any other refusal.
    request.followsRedirects = false;
    const auto transfer = session.start(request);
    const int status = transfer->head().statusCode;
    if (status >= 200 && status <= 299)
        return;
    QByteArray body;
    while (const auto piece = transfer->next()) {
        body += *piece;
        // A body over 65536 bytes is thrown away whole, since JSON cut short would not parse. The
        // empty body then yields no server text, and the error names the HTTP status instead. The
        // test follows the append, so the body can briefly pass the limit by part of a piece.
        if (body.size() > maximumErrorBodySize) {
            body.clear();
            break;
        }
    }
    if (auto text = serverErrorMessage(body))
        throw PushError(*text);
    throw PushError(QStringLiteral("The server answered with HTTP ") + QString::number(status) +
                    QStringLiteral("."));
}

void send(PushService service, const NotificationMessage& message, const PushCredentials& credentials,
          const PushEndpoints& endpoints)
{
    send(service, message, credentials, endpoints, pushSession());
}

std::optional<QString> serverErrorMessage(const QByteArray& body)
{
    const auto document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const auto object = document.object();
    // A filled "errors" array decides alone: its first entry is used if it is a string or an
    // object with a string "message", and otherwise there is no text, even if the outer object has
    // a "message". An empty array falls through to the keys below.
    if (const auto errors = object.value(QStringLiteral("errors"));
        errors.isArray() && !errors.toArray().isEmpty()) {
        const auto first = errors.toArray().first();
        if (first.isString())
            return first.toString();
        if (const auto text = first.toObject().value(QStringLiteral("message"));
            first.isObject() && text.isString())
            return text.toString();
        return std::nullopt;
    }
    // "error" wins over "message", but a value that is not a string is passed over: an "error" of
    // 5 beside a "message" of "busy" gives "busy".
    for (const auto* key : {"error", "message"}) {
        if (const auto value = object.value(QLatin1String(key)); value.isString())
            return value.toString();
    }
    return std::nullopt;
}

} // namespace PushServices

} // namespace Pallesk
