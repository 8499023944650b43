/*
 * Turns a cached sign-on token into temporary role keys. roleCredentials gets a token from
 * accessToken, which takes it from the cache file or sends it through refresh, and then passes it
 * to the portal in a header. refresh posts through oidcRequest, which checks the shape of the
 * answer before handing it over, and saves the new token before returning it. The two services
 * report errors in JSON bodies, which the helpers at the top search for a text to show.
 */
#include "AWSSSOTokenStore.h"

#include "AWSServiceRequest.h"
#include "S3Dates.h"
#include "S3Error.h"

#include <algorithm>

#include <QJsonDocument>
#include <QTimeZone>
#include <QUrlQuery>

namespace Pallesk {

namespace {

QString regionMessage(const QString& region)
{
    return QStringLiteral("The SSO region “") + region + QStringLiteral("” isn’t valid.");
}

// A missing member reads as an undefined value, so it gives none just like a number or null does.
// An empty string still counts as text.
std::optional<QString> textMember(const QJsonObject& object, const char* name)
{
    const QJsonValue value = object.value(QLatin1String(name));
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

} // namespace

// A body that isn't a JSON object gives none, and the callers then build their own message from
// the HTTP status.
std::optional<QString> ssoErrorText(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    if (auto text = textMember(document.object(), "error_description"))
        return text;
    return textMember(document.object(), "message");
}

std::optional<QDateTime> parseSSOCacheDate(const QString& text)
{
    QString normalised = text;
    // "2030-01-02T03:04:05UTC" loses its last three characters and becomes "2030-01-02T03:04:05Z",
    // a form the ISO 8601 parser can be given.
    if (normalised.endsWith(QStringLiteral("UTC")))
        normalised = normalised.chopped(3) + u'Z';
    return parseISO8601Date(normalised);
}

AWSSSOTokenStore::AWSSSOTokenStore(AWSSSOTokenCache cache, std::shared_ptr<HttpSession> session,
                                   AWSServiceEndpoints endpoints, std::shared_ptr<MonotonicClock> clock)
    : m_cache(std::move(cache)), m_session(std::move(session)), m_endpoints(std::move(endpoints)),
      m_clock(std::move(clock))
{}

// The members that refresh reads without testing them again. The refresh token isn't listed
// because an answer may come without one. JSON numbers have the type Double in Qt, whole ones too.
const AWSSSOTokenStore::AnswerShape AWSSSOTokenStore::tokenResponse{
    {QStringLiteral("accessToken"), QJsonValue::String}, {QStringLiteral("expiresIn"), QJsonValue::Double}};

QJsonObject AWSSSOTokenStore::oidcRequest(const QString& path, const QJsonObject& body, const QString& region,
                                          const AnswerShape& shape) const
{
    const auto url = m_endpoints.url(QStringLiteral("oidc."), region, u'/' + path);
    if (!url)
        throw S3Error::ssoRequestFailed(regionMessage(region));
    AWSRequest request;
    request.method = "POST";
    request.url = *url;
    request.setHeader("Content-Type", "application/json");
    const HttpResponse response =
        sendAWSServiceRequest(*m_session, request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    const QJsonDocument answer = QJsonDocument::fromJson(response.body);
    // A member that is absent has the type Undefined and so fails the comparison. Members beyond
    // the listed ones are ignored.
    const auto hasShape = [&] {
        return std::all_of(shape.begin(), shape.end(), [&](const auto& member) {
            return answer.object().value(member.first).type() == member.second;
        });
    };
    if (response.statusCode >= 200 && response.statusCode <= 299 && answer.isObject() && hasShape())
        return answer.object();
    // A 2xx answer of the wrong shape ends here as well, usually without a code and with a message
    // such as "AWS sign-in failed (HTTP 200)."
    std::optional<QString> code;
    if (answer.isObject())
        code = textMember(answer.object(), "error");
    throw AWSSSOOIDCError(code, ssoErrorText(response.body)
                                    .value_or(QStringLiteral("AWS sign-in failed (HTTP ") +
                                              QString::number(response.statusCode) + QStringLiteral(").")));
}

AWSSSOCachedToken AWSSSOTokenStore::refresh(const AWSSSOCachedToken& token,
                                            const AWSSSOSettings& settings) const
{
    // The refresh grant needs the client's registration as well as the refresh token, so a cached
    // token that lacks one of the four can only be replaced by a new sign-in.
    if (!token.refreshToken || !token.clientId || !token.clientSecret || !token.registrationExpiresAt)
        throw S3Error::ssoSignInRequired(settings);
    const auto registrationEnd = parseSSOCacheDate(*token.registrationExpiresAt);
    // The time is taken before the request, so the expiry worked out below errs on the early side
    // by the length of the call. With 12:00:00 here and an expiresIn of 3600, the token is saved
    // as expiring at 13:00:00.
    const QDateTime now = m_clock->currentDate();
    if (!registrationEnd || *registrationEnd <= now)
        throw S3Error::ssoSignInRequired(settings);

    const QJsonObject answer = oidcRequest(QStringLiteral("token"),
                                           {{QStringLiteral("clientId"), *token.clientId},
                                            {QStringLiteral("clientSecret"), *token.clientSecret},
                                            {QStringLiteral("grantType"), QStringLiteral("refresh_token")},
                                            {QStringLiteral("refreshToken"), *token.refreshToken}},
                                           settings.region, tokenResponse);
    // Starting from a copy keeps the client registration and the other members for the next
    // refresh. The old refresh token also stays unless the answer brings a new one.
    AWSSSOCachedToken refreshed = token;
    refreshed.accessToken = answer.value(QStringLiteral("accessToken")).toString();
    refreshed.expiresAt =
        internetDateTime(now.addSecs(answer.value(QStringLiteral("expiresIn")).toInteger()));
    if (const auto newRefreshToken = textMember(answer, "refreshToken"))
        refreshed.refreshToken = newRefreshToken;
    // Saved before it is returned, because a later call knows only what the cache file holds.
    save(refreshed, settings);
    return refreshed;
}

QString AWSSSOTokenStore::accessToken(const AWSSSOSettings& settings) const
{
    const auto token = m_cache.read(settings);
    if (!token)
        throw S3Error::ssoSignInRequired(settings);
    const auto expiresAt = parseSSOCacheDate(token->expiresAt);
    // The minute of margin keeps a token from running out on its way to the portal: 61 seconds
    // left returns it, exactly 60 refreshes it. An expiry that can't be parsed also leads to a
    // refresh.
    if (expiresAt && m_clock->currentDate().msecsTo(*expiresAt) > 60 * 1000)
        return token->accessToken;
    try {
        return refresh(*token, settings).accessToken;
    } catch (const CancellationError&) {
        // Cancelling must reach the caller as it is; in the general handler below it would turn
        // into a request to sign in again.
        throw;
    } catch (...) {
        throw S3Error::ssoSignInRequired(settings);
    }
}

AWSCredentials AWSSSOTokenStore::roleCredentials(const AWSSSOSettings& settings) const
{
    // This may refresh and rewrite the cache file, or throw before the portal is asked at all.
    const QString token = accessToken(settings);
    auto url = m_endpoints.url(QStringLiteral("portal.sso."), settings.region,
                               QStringLiteral("/federation/credentials"));
    if (!url)
        throw S3Error::ssoRequestFailed(regionMessage(settings.region));
    QUrlQuery query;
    query.setQueryItems({{QStringLiteral("role_name"), settings.roleName},
                         {QStringLiteral("account_id"), settings.accountID}});
    url->setQuery(query);
    AWSRequest request;
    request.method = "GET";
    request.url = *url;
    request.setHeader("x-amz-sso_bearer_token", token.toUtf8());
    const HttpResponse response = sendAWSServiceRequest(*m_session, request, {});
    // The portal can refuse a token that still looks valid by its cached date, for example after a
    // sign-out. Only a new sign-in helps then, so this case is kept apart from the other failures.
    if (response.statusCode == 401)
        throw S3Error::ssoSignInRequired(settings);

    if (response.statusCode >= 200 && response.statusCode <= 299) {
        const QJsonObject keys = QJsonDocument::fromJson(response.body)
                                     .object()
                                     .value(QStringLiteral("roleCredentials"))
                                     .toObject();
        const auto id = textMember(keys, "accessKeyId");
        const auto secret = textMember(keys, "secretAccessKey");
        const auto session = textMember(keys, "sessionToken");
        // The portal counts in milliseconds since 1970, whereas expiresIn above is in seconds:
        // 1700000000000 becomes 2023-11-14 22:13:20 UTC.
        const QJsonValue expiration = keys.value(QStringLiteral("expiration"));
        // Incomplete keys are never returned. If one of the four members is missing or has another
        // type, a 2xx answer falls through to the error below.
        if (id && secret && session && expiration.isDouble()) {
            return {*id, *secret, *session,
                    QDateTime::fromMSecsSinceEpoch(expiration.toInteger(), QTimeZone::utc())};
        }
    }
    throw S3Error::ssoRequestFailed(
        ssoErrorText(response.body)
            .value_or(QStringLiteral("The SSO portal didn’t give keys for role “") + settings.roleName +
                      QStringLiteral("” (HTTP ") + QString::number(response.statusCode) +
                      QStringLiteral(").")));
}

} // namespace Pallesk
