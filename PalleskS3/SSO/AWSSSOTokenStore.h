#pragma once

#include "AWSCredentials.h"
#include "AWSSSOTokenCache.h"
#include "AWSServiceEndpoints.h"
#include "Error.h"
#include "HttpSession.h"
#include "MonotonicClock.h"

#include <QJsonObject>

namespace Pallesk {

// An error answer of the sign-on service's OIDC endpoints: its "error" code (such as "authorization_pending")
// and the text shown to the user.
class AWSSSOOIDCError final : public Error {
public:
    AWSSSOOIDCError(std::optional<QString> code, QString message)
        : m_code(std::move(code)), m_message(std::move(message))
    {}

    [[nodiscard]] const std::optional<QString>& code() const { return m_code; }
    [[nodiscard]] const QString& message() const { return m_message; }
    [[nodiscard]] QString description() const override { return m_message; }

private:
    std::optional<QString> m_code;
    QString m_message;
};

// Single sign-on access tokens and the role keys fetched with them: reads the cache, refreshes a token that
// is about to expire, and asks the portal for the profile's role keys. Keeps nothing in memory; the cache
// file is the state. Dates come from the clock's wall-clock side.
class AWSSSOTokenStore {
public:
    AWSSSOTokenStore(AWSSSOTokenCache cache, std::shared_ptr<HttpSession> session,
                     AWSServiceEndpoints endpoints = AWSServiceEndpoints::standard(),
                     std::shared_ptr<MonotonicClock> clock = MonotonicClock::system());

    [[nodiscard]] const AWSSSOTokenCache& cache() const { return m_cache; }
    [[nodiscard]] const std::shared_ptr<MonotonicClock>& clock() const { return m_clock; }

    // The portal's role keys; S3Error ssoSignInRequired without a usable token or when the portal refuses it,
    // ssoRequestFailed for other refusals, transport errors unchanged.
    [[nodiscard]] AWSCredentials roleCredentials(const AWSSSOSettings& settings) const;
    // A token with more than 60 seconds left, refreshed when needed; ssoSignInRequired otherwise.
    [[nodiscard]] QString accessToken(const AWSSSOSettings& settings) const;
    // The token refreshed with its refresh token and saved.
    AWSSSOCachedToken refresh(const AWSSSOCachedToken& token, const AWSSSOSettings& settings) const;
    void save(const AWSSSOCachedToken& token, const AWSSSOSettings& settings) const
    {
        m_cache.save(token, settings);
    }

    // The members an answer must hold, with their JSON types.
    using AnswerShape = QList<std::pair<QString, QJsonValue::Type>>;
    static const AnswerShape tokenResponse;

    // A JSON POST to "oidc.<region>.<domain>/<path>": the answer's object when it has the shape, or
    // AWSSSOOIDCError, ssoRequestFailed (a region that gives no address), transport errors.
    [[nodiscard]] QJsonObject oidcRequest(const QString& path, const QJsonObject& body, const QString& region,
                                          const AnswerShape& shape) const;

private:
    AWSSSOTokenCache m_cache;
    std::shared_ptr<HttpSession> m_session;
    AWSServiceEndpoints m_endpoints;
    std::shared_ptr<MonotonicClock> m_clock;
};

// The error text of a portal or OIDC answer: "error_description", else "message", when a text.
[[nodiscard]] std::optional<QString> ssoErrorText(const QByteArray& body);
// A cache date ("…Z", or "…UTC" as some writers put it).
[[nodiscard]] std::optional<QDateTime> parseSSOCacheDate(const QString& text);

} // namespace Pallesk
