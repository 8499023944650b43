/*
 * Turns role settings into a signed STS request, and STS's XML answer into temporary keys. Nothing
 * is sent here: the caller posts the body returned by request() and hands the status and answer to
 * credentialsFromAnswer(). The signature covers a hash of the body, so the body must go out byte
 * for byte as it was signed. Failures raised here carry the role's ARN.
 */
#include "AWSAssumeRole.h"

#include "AWSSigner.h"
#include "S3Dates.h"
#include "S3Error.h"
#include "S3XMLElement.h"
#include "SignatureHashes.h"

namespace Pallesk::AWSAssumeRole {

QByteArray formBody(const AWSRoleSettings& settings)
{
    QList<std::pair<QString, QString>> fields{
        {QStringLiteral("Action"), QStringLiteral("AssumeRole")},
        {QStringLiteral("Version"), QStringLiteral("2011-06-15")},
        {QStringLiteral("RoleArn"), settings.roleARN},
        {QStringLiteral("RoleSessionName"), settings.sessionName},
    };
    // An unset option leaves its field out altogether, whereas one set to an empty text would be
    // sent as "ExternalId=".
    if (settings.externalID)
        fields.append({QStringLiteral("ExternalId"), *settings.externalID});
    if (settings.durationInSeconds)
        fields.append({QStringLiteral("DurationSeconds"), QString::number(*settings.durationInSeconds)});
    QStringList pairs;
    // Name and value are encoded before they are joined, so a value such as "a&b=c" becomes
    // "a%26b%3Dc" and can't be taken for a second field.
    for (const auto& [name, value] : fields)
        pairs.append(AWSSigner::percentEncoded(name) + u'=' + AWSSigner::percentEncoded(value));
    return pairs.join(u'&').toUtf8();
}

SignedRequest request(const AWSRoleSettings& settings, const AWSCredentials& baseKeys,
                      const AWSServiceEndpoints& endpoints, const QDateTime& date)
{
    const auto url = endpoints.url(QStringLiteral("sts."), settings.region, QStringLiteral("/"));
    if (!url) {
        throw S3Error::assumeRoleFailed(settings.roleARN, QStringLiteral("The region “") + settings.region +
                                                              QStringLiteral("” isn’t valid."));
    }
    SignedRequest signedRequest;
    // The body has to be complete before sign() is called below, because its SHA-256 is one of the
    // inputs.
    signedRequest.body = formBody(settings);
    signedRequest.request.method = "POST";
    signedRequest.request.url = *url;
    signedRequest.request.setHeader("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
    AWSSigner(baseKeys, settings.region, QStringLiteral("sts"))
        .sign(signedRequest.request, sha256Hex(signedRequest.body), date);
    return signedRequest;
}

AWSCredentials credentialsFromAnswer(const QString& roleARN, int status, const QByteArray& body)
{
    // Builds the error without throwing it, so the throw stays visible at each place that gives
    // up.
    const auto fail = [&](const QString& message) { return S3Error::assumeRoleFailed(roleARN, message); };
    const QString statusMessage = QStringLiteral("STS answered with HTTP ") + QString::number(status) + u'.';
    // Without a readable XML root only the status is left to report, so 502 gives "STS answered
    // with HTTP 502."
    const auto root = S3XMLElement::parse(body);
    if (!root)
        throw fail(statusMessage);
    const bool success = status >= 200 && status <= 299;
    const auto credentials = [&]() -> std::optional<S3XMLElement> {
        if (const auto result = root->child(QStringLiteral("AssumeRoleResult")))
            return result->child(QStringLiteral("Credentials"));
        return std::nullopt;
    }();
    // Both conditions are needed. A 2xx answer without a Credentials element goes on to the error
    // search below and ends with the status sentence if that finds nothing.
    if (success && credentials) {
        const auto id = credentials->child(QStringLiteral("AccessKeyId"));
        const auto secret = credentials->child(QStringLiteral("SecretAccessKey"));
        // The session token is required like the other two, because AWS refuses temporary keys
        // sent without it.
        const auto token = credentials->child(QStringLiteral("SessionToken"));
        if (!id || !secret || !token)
            throw fail(QStringLiteral("STS sent keys Pallesk couldn’t read."));
        AWSCredentials keys{id->text, secret->text, token->text, std::nullopt};
        if (const auto expiration = credentials->child(QStringLiteral("Expiration")))
            keys.expiresAt = parseISO8601Date(expiration->text);
        return keys;
    }
    // STS puts its own explanation in Error/Message under the root. It is preferred to the bare
    // status because it says why the role was refused.
    if (const auto error = root->child(QStringLiteral("Error"))) {
        if (const auto message = error->child(QStringLiteral("Message")))
            throw fail(message->text);
    }
    throw fail(statusMessage);
}

} // namespace Pallesk::AWSAssumeRole
