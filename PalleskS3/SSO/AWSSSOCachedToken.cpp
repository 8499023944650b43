/*
 * Converts a cached sign-in token between JSON and a struct of texts. Reading is all or nothing:
 * one bad listed member refuses the whole token. Members not listed here are ignored when reading,
 * so reading a file and writing it back drops them.
 */
#include "AWSSSOCachedToken.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Pallesk {

namespace {

struct Member {
    const char* name;
    bool required;
};

} // namespace

std::optional<AWSSSOCachedToken> AWSSSOCachedToken::fromJson(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // Shared by all the calls to text below. It only ever goes from true to false, so one check
    // after the last member is enough.
    bool readable = true;
    const auto text = [&](const char* name, bool required) -> std::optional<QString> {
        const QJsonValue value = object.value(QLatin1String(name));
        // Absent and null differ: a missing region is accepted, but a region of null is a value
        // that isn't a text and refuses the token.
        if (value.isUndefined()) {
            readable = readable && !required;
            return std::nullopt;
        }
        if (!value.isString()) {
            readable = false;
            return std::nullopt;
        }
        return value.toString();
    };
    AWSSSOCachedToken token;
    token.startUrl = text("startUrl", false);
    token.region = text("region", false);
    // The empty fallback only fills the field until the check below, which refuses a token that
    // lacks this member.
    token.accessToken = text("accessToken", true).value_or(QString());
    token.expiresAt = text("expiresAt", true).value_or(QString());
    token.refreshToken = text("refreshToken", false);
    token.clientId = text("clientId", false);
    token.clientSecret = text("clientSecret", false);
    token.registrationExpiresAt = text("registrationExpiresAt", false);
    if (!readable)
        return std::nullopt;
    return token;
}

QByteArray AWSSSOCachedToken::toJson() const
{
    // QJsonObject keeps its members sorted by name.
    QJsonObject object{{QStringLiteral("accessToken"), accessToken},
                       {QStringLiteral("expiresAt"), expiresAt}};
    // Absent values get no member at all, since fromJson would refuse a null.
    const auto add = [&](const char* name, const std::optional<QString>& value) {
        if (value)
            object.insert(QLatin1String(name), *value);
    };
    add("startUrl", startUrl);
    add("region", region);
    add("refreshToken", refreshToken);
    add("clientId", clientId);
    add("clientSecret", clientSecret);
    add("registrationExpiresAt", registrationExpiresAt);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace Pallesk
