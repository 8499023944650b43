/*
 * Signs in to AWS single sign-on with the OAuth device flow. start registers a client, asks for a
 * device code and returns an object holding the code, the page to open and the deadline.
 * waitForApproval then polls with that same registration and device code until the user approves,
 * and saves the token through the token store. The service's refusals leave both steps as
 * S3Error::ssoRequestFailed.
 */
#include "AWSSSOSignIn.h"

#include "S3Dates.h"
#include "S3Error.h"

#include <QJsonArray>
#include <QTimeZone>

#include <algorithm>

namespace Pallesk {

namespace {

// Used both to register the client and to ask for the token; the two have to name the same grant.
const QString deviceCodeGrant = QStringLiteral("urn:ietf:params:oauth:grant-type:device_code");

const AWSSSOTokenStore::AnswerShape registrationShape{
    {QStringLiteral("clientId"), QJsonValue::String},
    {QStringLiteral("clientSecret"), QJsonValue::String},
    {QStringLiteral("clientSecretExpiresAt"), QJsonValue::Double}};
// The optional members, verificationUriComplete and interval, aren't listed here; start reads them
// itself and has a fallback for each.
const AWSSSOTokenStore::AnswerShape deviceAuthorizationShape{
    {QStringLiteral("deviceCode"), QJsonValue::String},
    {QStringLiteral("userCode"), QJsonValue::String},
    {QStringLiteral("verificationUri"), QJsonValue::String},
    {QStringLiteral("expiresIn"), QJsonValue::Double}};

// An OIDC refusal while starting becomes ssoRequestFailed with the service's text.
template <class Request> QJsonObject starting(Request request)
{
    // Only AWSSSOOIDCError is translated. Other exceptions pass through unchanged.
    try {
        return request();
    } catch (const AWSSSOOIDCError& error) {
        throw S3Error::ssoRequestFailed(error.message());
    }
}

} // namespace

AWSSSOSignIn::AWSSSOSignIn(AWSSSOSettings settings, AWSSSOTokenStore tokenStore)
    : m_settings(std::move(settings)), m_tokenStore(std::move(tokenStore))
{}

AWSSSOSignIn AWSSSOSignIn::start(const AWSSSOSettings& settings, const AWSSSOTokenStore& tokenStore)
{
    AWSSSOSignIn signIn(settings, tokenStore);
    QJsonObject registrationBody{{QStringLiteral("clientName"), QStringLiteral("Pallesk")},
                                 {QStringLiteral("clientType"), QStringLiteral("public")}};
    // Only settings with a session name ask for scopes and the refresh grant. Without one, the
    // registration carries just the client's name and type.
    if (settings.sessionName) {
        registrationBody.insert(QStringLiteral("scopes"),
                                QJsonArray::fromStringList(settings.registrationScopes));
        registrationBody.insert(QStringLiteral("grantTypes"),
                                QJsonArray{deviceCodeGrant, QStringLiteral("refresh_token")});
    }
    const QJsonObject registration = starting([&] {
        return tokenStore.oidcRequest(QStringLiteral("client/register"), registrationBody, settings.region,
                                      registrationShape);
    });
    signIn.m_registration = {registration.value(QStringLiteral("clientId")).toString(),
                             registration.value(QStringLiteral("clientSecret")).toString(),
                             registration.value(QStringLiteral("clientSecretExpiresAt")).toInteger()};

    const QJsonObject authorization = starting([&] {
        return tokenStore.oidcRequest(QStringLiteral("device_authorization"),
                                      {{QStringLiteral("clientId"), signIn.m_registration.clientId},
                                       {QStringLiteral("clientSecret"), signIn.m_registration.clientSecret},
                                       {QStringLiteral("startUrl"), settings.startURL}},
                                      settings.region, deviceAuthorizationShape);
    });
    // The complete address is preferred when the service sends one, as it already carries the user
    // code; otherwise the user has to type the code on the plain page.
    const QJsonValue complete = authorization.value(QStringLiteral("verificationUriComplete"));
    const QString page = complete.isString()
                             ? complete.toString()
                             : authorization.value(QStringLiteral("verificationUri")).toString();
    // Only a web page over https is handed to the browser.
    const QUrl url(page, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty())
        throw S3Error::ssoRequestFailed(QStringLiteral("AWS sent a sign-in page Pallesk couldn’t open."));

    signIn.m_userCode = authorization.value(QStringLiteral("userCode")).toString();
    signIn.m_deviceCode = authorization.value(QStringLiteral("deviceCode")).toString();
    signIn.m_verificationURL = url;
    const QJsonValue interval = authorization.value(QStringLiteral("interval"));
    // A missing interval means 5 seconds, the default of the device flow standard. An interval of
    // 0 is raised to 1, so the polling loop can't spin without a pause.
    signIn.m_pollingInterval = interval.isDouble() ? std::max(1, interval.toInt()) : 5;
    const qint64 expiresIn = authorization.value(QStringLiteral("expiresIn")).toInteger();
    const auto& clock = tokenStore.clock();
    // The lifetime is counted from the arrival of the answer and kept in two forms, a calendar
    // date and a clock instant. The polling loop tests the instant.
    signIn.m_expiresAt = clock->currentDate().addSecs(expiresIn);
    signIn.m_expiresAtInstant = clock->now() + std::chrono::seconds(expiresIn);
    return signIn;
}

// Blocks the calling thread until the token is saved or an error is thrown. The object itself
// doesn't change; only the local interval grows.
void AWSSSOSignIn::waitForApproval() const
{
    const auto& clock = m_tokenStore.clock();
    int interval = m_pollingInterval;
    while (true) {
        if (clock->now() >= m_expiresAtInstant)
            throw S3Error::ssoRequestFailed(
                QStringLiteral("The sign-in code expired before it was approved."));
        // Sleeps before the first request too, because the user needs time to approve and the
        // service expects the interval to be kept.
        clock->sleepFor(std::chrono::seconds(interval));
        QJsonObject answer;
        try {
            answer = m_tokenStore.oidcRequest(QStringLiteral("token"),
                                              {{QStringLiteral("clientId"), m_registration.clientId},
                                               {QStringLiteral("clientSecret"), m_registration.clientSecret},
                                               {QStringLiteral("grantType"), deviceCodeGrant},
                                               {QStringLiteral("deviceCode"), m_deviceCode}},
                                              m_settings.region, AWSSSOTokenStore::tokenResponse);
        } catch (const AWSSSOOIDCError& error) {
            const QString code = error.code().value_or(QString());
            if (code == u"authorization_pending")
                continue;
            // The longer interval stays for all later rounds: from 5 seconds, two such answers
            // lead to 10 and then 15. Like a pending answer, this goes back to the deadline check.
            if (code == u"slow_down") {
                interval += 5;
                continue;
            }
            if (code == u"access_denied")
                throw S3Error::ssoRequestFailed(QStringLiteral("The sign-in was denied in the browser."));
            // Also covers a refusal without a code, which was turned into an empty text above and
            // matches none of the cases.
            throw S3Error::ssoRequestFailed(error.message());
        }
        // Read after the answer has arrived, because expiresIn is relative to it: 3600 gives an
        // expiry one hour from now.
        const QDateTime now = clock->currentDate();
        AWSSSOCachedToken token;
        token.startUrl = m_settings.startURL;
        token.region = m_settings.region;
        token.accessToken = answer.value(QStringLiteral("accessToken")).toString();
        token.expiresAt =
            internetDateTime(now.addSecs(answer.value(QStringLiteral("expiresIn")).toInteger()));
        // The refresh token is optional in the answer; without one the member stays absent and the
        // cached file leaves it out.
        if (const QJsonValue refresh = answer.value(QStringLiteral("refreshToken")); refresh.isString())
            token.refreshToken = refresh.toString();
        // The registration is saved with the token because a refresh token can only be used by the
        // client it was issued to.
        token.clientId = m_registration.clientId;
        token.clientSecret = m_registration.clientSecret;
        token.registrationExpiresAt = internetDateTime(
            QDateTime::fromSecsSinceEpoch(m_registration.clientSecretExpiresAt, QTimeZone::utc()));
        m_tokenStore.save(token, m_settings);
        return;
    }
}

} // namespace Pallesk
