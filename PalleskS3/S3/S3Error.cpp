/*
 * Builds the errors of the S3 code and turns them into text for the user. Each factory sets a kind
 * and just the fields that this kind needs; description and recoverySuggestion then switch on the
 * kind and read those fields back. A few fields serve several kinds, so a factory and the branches
 * for its kind have to be changed together. isRetryable and isRejectedKeyCode sort failures for
 * code that decides what to do next.
 */
#include "S3Error.h"

#include "PlatformWords.h"

namespace Pallesk {

namespace {

QString quoted(const QString& text)
{
    return u'“' + text + u'”';
}

// Shared by the two kinds in which the bucket list is missing or empty, where naming a bucket
// avoids the need for the list.
const QString bucketSuggestion =
    QStringLiteral("If the key may only use certain buckets, enter one in Bucket.");

} // namespace

S3Error S3Error::invalidCredentials(QString host, QString message)
{
    S3Error error(Kind::invalidCredentials);
    error.m_host = std::move(host);
    error.m_message = std::move(message);
    return error;
}

S3Error S3Error::bucketListUnanswered(QString host)
{
    S3Error error(Kind::bucketListUnanswered);
    error.m_host = std::move(host);
    return error;
}

// Whether a profile name is given changes both texts: without one the user is asked to enter a key
// and gets no further suggestion, with one the texts point to that profile and the credentials
// file.
S3Error S3Error::missingCredentials(std::optional<QString> profileName)
{
    S3Error error(Kind::missingCredentials);
    error.m_profileName = std::move(profileName);
    return error;
}

// The source is placed in the middle of a sentence, after "signs in by", so it should be a phrase
// that reads on from there.
S3Error S3Error::unsupportedCredentialSource(QString profileName, QString source)
{
    S3Error error(Kind::unsupportedCredentialSource);
    error.m_profileName = std::move(profileName);
    error.m_subject = std::move(source);
    return error;
}

// m_subject is the general slot for the thing an error is about: an endpoint here, and a role, a
// bucket name, a file name or a sign-in source for other kinds.
S3Error S3Error::invalidEndpoint(QString endpoint)
{
    S3Error error(Kind::invalidEndpoint);
    error.m_subject = std::move(endpoint);
    return error;
}

// Carries the whole settings and not only a text, so that recoverySuggestion can name the start
// URL.
S3Error S3Error::ssoSignInRequired(AWSSSOSettings settings)
{
    S3Error error(Kind::ssoSignInRequired);
    error.m_sso = std::move(settings);
    return error;
}

S3Error S3Error::ssoRequestFailed(QString message)
{
    S3Error error(Kind::ssoRequestFailed);
    error.m_message = std::move(message);
    return error;
}

S3Error S3Error::credentialProcessFailed(QString message)
{
    S3Error error(Kind::credentialProcessFailed);
    error.m_message = std::move(message);
    return error;
}

// The role and the reason are kept apart because the description quotes only the role.
S3Error S3Error::assumeRoleFailed(QString roleARN, QString message)
{
    S3Error error(Kind::assumeRoleFailed);
    error.m_subject = std::move(roleARN);
    error.m_message = std::move(message);
    return error;
}

S3Error S3Error::bucketNameTaken(QString name)
{
    S3Error error(Kind::bucketNameTaken);
    error.m_subject = std::move(name);
    return error;
}

// Both the code and the message may be missing, as when an answer has no readable error body; the
// status is what remains to show.
S3Error S3Error::requestFailed(int statusCode, std::optional<QString> code, std::optional<QString> message)
{
    S3Error error(Kind::requestFailed);
    error.m_statusCode = statusCode;
    error.m_code = std::move(code);
    error.m_message = std::move(message);
    return error;
}

// For an error that arrives in the body of an answer with a success status, as S3 can do for
// copies. The kind stays requestFailed, so the texts are the same, and the flag makes isRetryable
// go by the code instead of the status.
S3Error S3Error::requestFailedInsideSuccess(int statusCode, std::optional<QString> code,
                                            std::optional<QString> message)
{
    S3Error error = requestFailed(statusCode, std::move(code), std::move(message));
    error.m_insideSuccess = true;
    return error;
}

S3Error S3Error::linkNeedsAFile(QString name)
{
    S3Error error(Kind::linkNeedsAFile);
    error.m_subject = std::move(name);
    return error;
}

// The text is shown in quotes as the service's name; createUploadPage passes the provider's
// display name, not a host address.
S3Error S3Error::uploadRequestsUnsupported(QString host)
{
    S3Error error(Kind::uploadRequestsUnsupported);
    error.m_host = std::move(host);
    return error;
}

S3Error S3Error::noBucketsVisible()
{
    return S3Error(Kind::noBucketsVisible);
}

S3Error S3Error::uploadRequestNeedsAFolder()
{
    return S3Error(Kind::uploadRequestNeedsAFolder);
}

QString S3Error::description() const
{
    // Kinds whose sentence ends in the message read this copy, so a missing message leaves the
    // sentence without its ending instead of reading an empty optional.
    const QString message = m_message.value_or(QString());
    switch (m_kind) {
    case Kind::invalidCredentials:
        return quoted(m_host) + QStringLiteral(" rejected the access key: ") + message;
    case Kind::bucketListUnanswered:
        return quoted(m_host) + QStringLiteral(" didn’t answer the request for the list of buckets.");
    case Kind::missingCredentials:
        if (!m_profileName)
            return QStringLiteral("Enter an access key ID and secret access key.");
        return QStringLiteral("The AWS profile ") + quoted(*m_profileName) +
               QStringLiteral(" has no access key.");
    case Kind::unsupportedCredentialSource:
        return QStringLiteral("The AWS profile ") + quoted(m_profileName.value_or(QString())) +
               QStringLiteral(" signs in by ") + m_subject +
               QStringLiteral(", which Pallesk doesn’t support yet.");
    case Kind::invalidEndpoint:
        return quoted(m_subject) + QStringLiteral(" isn’t a valid endpoint URL.");
    case Kind::ssoSignInRequired:
        return QStringLiteral("Sign in to AWS to use this profile.");
    case Kind::ssoRequestFailed:
        return QStringLiteral("AWS sign-in failed: ") + message;
    case Kind::credentialProcessFailed:
        return QStringLiteral("The profile’s credential process failed: ") + message;
    case Kind::assumeRoleFailed:
        return QStringLiteral("Couldn’t assume the role ") + quoted(m_subject) + QStringLiteral(": ") +
               message;
    case Kind::bucketNameTaken:
        return QStringLiteral("The bucket name ") + quoted(m_subject) + QStringLiteral(" is already taken.");
    case Kind::requestFailed: {
        // Takes the service's message first, then its code, then a fixed sentence: a 503 with the
        // code SlowDown and no message reads "SlowDown (HTTP 503)".
        const QString first = m_message ? *m_message
                              : m_code  ? *m_code
                                        : QStringLiteral("The request failed.");
        return first + QStringLiteral(" (HTTP ") + QString::number(m_statusCode) + u')';
    }
    case Kind::linkNeedsAFile:
        return quoted(m_subject) +
               QStringLiteral(" is a folder or bucket, and download links are only for files.");
    case Kind::uploadRequestsUnsupported:
        return quoted(m_host) +
               QStringLiteral(" doesn’t take uploads from web pages, so it can’t request files.");
    case Kind::noBucketsVisible:
        return QStringLiteral("This access key doesn’t show any buckets.");
    case Kind::uploadRequestNeedsAFolder:
        return QStringLiteral("Files can only be requested into a folder inside a bucket.");
    }
    // The switch has no default, so the compiler can warn about a new kind without a text; this
    // line satisfies the return type.
    return {};
}

bool S3Error::isRetryable() const
{
    // The status of such an answer says success and can't tell whether to try again, so the two
    // codes for passing trouble on the server decide. A missing code equals neither and isn't
    // retried.
    if (isInsideSuccess())
        return m_code == u"InternalError" || m_code == u"SlowDown";
    // Other statuses, 4xx among them, would meet the same answer again, and kinds other than
    // requestFailed don't come from a passing server failure.
    return m_kind == Kind::requestFailed &&
           (m_statusCode == 500 || m_statusCode == 502 || m_statusCode == 503 || m_statusCode == 504);
}

std::optional<QString> S3Error::recoverySuggestion() const
{
    switch (m_kind) {
    case Kind::invalidCredentials:
        return QStringLiteral(
            "Check the key in ~/.aws/credentials or the one you entered. Keys for R2, B2, Wasabi "
            "or other S3-compatible services also need that service’s endpoint.");
    case Kind::bucketListUnanswered:
    case Kind::noBucketsVisible:
        return bucketSuggestion;
    case Kind::missingCredentials:
        // The description already asks for the key to be entered, so there is nothing to add.
        if (!m_profileName)
            return std::nullopt;
        return QStringLiteral(
            "Add aws_access_key_id and aws_secret_access_key for it to ~/.aws/credentials.");
    case Kind::unsupportedCredentialSource:
        return QStringLiteral("Use a profile without MFA, or enter a key directly.");
    case Kind::ssoSignInRequired:
        // The settings are optional in the class, so their presence is checked before the start
        // URL is read.
        return QStringLiteral("The profile signs in through IAM Identity Center at ") +
               (m_sso ? m_sso->startURL : QString()) + QStringLiteral(", and there’s no current sign-in.");
    case Kind::credentialProcessFailed:
        return QStringLiteral("Check that the profile’s credential_process command works in ") +
               PlatformWords::terminal() + u'.';
    case Kind::bucketNameTaken:
        return QStringLiteral(
            "Bucket names are shared by everyone using S3. Try one with your company or project "
            "name in it.");
    // The remaining kinds have no advice beyond their description. A new kind also ends up here
    // without a compiler warning, so a suggestion for it has to be added by hand.
    default:
        return std::nullopt;
    }
}

// Lists the codes that speak against the key, its signature or its session token. AccessDenied is
// not among them, since there the key was recognised and only lacks a permission. The comparison
// is exact, including upper and lower case.
bool S3Error::isRejectedKeyCode(const QString& code)
{
    static const QSet<QString> codes{QStringLiteral("InvalidAccessKeyId"),
                                     QStringLiteral("SignatureDoesNotMatch"), QStringLiteral("InvalidToken"),
                                     QStringLiteral("ExpiredToken"), QStringLiteral("TokenRefreshRequired")};
    return codes.contains(code);
}

bool operator==(const S3Error& a, const S3Error& b)
{
    return a.m_kind == b.m_kind && a.m_host == b.m_host && a.m_subject == b.m_subject &&
           a.m_message == b.m_message && a.m_profileName == b.m_profileName && a.m_code == b.m_code &&
           a.m_sso == b.m_sso && a.m_statusCode == b.m_statusCode;
}

} // namespace Pallesk
