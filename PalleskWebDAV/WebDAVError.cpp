/*
 * Builds the connection-level WebDAV errors and the texts that describe them. An error is a kind
 * with at most one payload, either an address or host or else a status code; the constructor is
 * private, so callers go through the factory functions, which pair each kind with its payload. The
 * two text methods choose by kind alone, and httpReasonPhrase supplies the words for a status
 * code.
 */
#include "WebDAVError.h"

#include <QHash>

namespace Pallesk {

// The part a kind doesn't use is left neutral, an empty subject or status code 0, because
// operator== compares all three members: two locked errors must come out equal.
WebDAVError::WebDAVError(Kind kind, QString subject, int statusCode)
    : m_kind(kind), m_subject(std::move(subject)), m_statusCode(statusCode)
{}

WebDAVError WebDAVError::invalidAddress(const QString& address)
{
    return {Kind::invalidAddress, address, 0};
}
WebDAVError WebDAVError::authenticationFailed(const QString& host)
{
    return {Kind::authenticationFailed, host, 0};
}
WebDAVError WebDAVError::notWebDAV(const QString& host)
{
    return {Kind::notWebDAV, host, 0};
}
WebDAVError WebDAVError::requestFailed(int statusCode)
{
    return {Kind::requestFailed, {}, statusCode};
}
WebDAVError WebDAVError::insufficientStorage()
{
    return {Kind::insufficientStorage, {}, 0};
}
WebDAVError WebDAVError::locked()
{
    return {Kind::locked, {}, 0};
}
WebDAVError WebDAVError::uploadIncomplete()
{
    return {Kind::uploadIncomplete, {}, 0};
}

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a kind is added. The empty string after it is reached only by a value outside the enumeration.
QString WebDAVError::description() const
{
    switch (m_kind) {
    case Kind::invalidAddress:
        return QStringLiteral("“%1” isn’t a server address Pallesk can connect to.").arg(m_subject);
    case Kind::authenticationFailed:
        return QStringLiteral("“%1” didn’t accept the user name and password.").arg(m_subject);
    case Kind::notWebDAV:
        return QStringLiteral("“%1” didn’t answer as a WebDAV server.").arg(m_subject);
    // The first arg fills %1 with the number, the second %2 with its phrase: 500 gives "(500
    // Internal Server Error)", and a code the table lacks, such as 418, gives "(418 Unknown
    // Status)". A success code can stand here too: the file reader reports a 206 with the wrong
    // range this way, which reads "(206 Partial Content)".
    case Kind::requestFailed:
        return QStringLiteral("The server answered with an error (%1 %2).")
            .arg(m_statusCode)
            .arg(httpReasonPhrase(m_statusCode));
    case Kind::insufficientStorage:
        return QStringLiteral("The server is out of space.");
    case Kind::locked:
        return QStringLiteral(
            "The item is locked on the server, probably because another app is editing it.");
    case Kind::uploadIncomplete:
        return QStringLiteral("The server stopped receiving the file before it was complete.");
    }
    return {};
}

// Only the kinds that another address or login may cure have a suggestion. A new kind falls into
// the default and has none until it gets a case here, and no compiler warning tells of it.
std::optional<QString> WebDAVError::recoverySuggestion() const
{
    switch (m_kind) {
    case Kind::invalidAddress:
        return QStringLiteral(
            "Enter an address such as cloud.example.com/remote.php/dav/files/alex or an https:// "
            "address.");
    case Kind::authenticationFailed:
        return QStringLiteral(
            "Check them, and if the server uses two-factor authentication, use an app password.");
    case Kind::notWebDAV:
        return QStringLiteral("Check the address. Nextcloud and ownCloud use one ending in "
                              "/remote.php/dav/files/your-user-name.");
    default:
        return std::nullopt;
    }
}

QString httpReasonPhrase(int statusCode)
{
    // Built once, at the first call, and only read afterwards. C++ makes other threads wait while
    // one initializes a local static, so concurrent first calls need no lock.
    static const QHash<int, QString> phrases{
        {100, QStringLiteral("Continue")},
        {101, QStringLiteral("Switching Protocols")},
        {102, QStringLiteral("Processing")},
        {200, QStringLiteral("OK")},
        {201, QStringLiteral("Created")},
        {202, QStringLiteral("Accepted")},
        {203, QStringLiteral("Non-Authoritative Information")},
        {204, QStringLiteral("No Content")},
        {205, QStringLiteral("Reset Content")},
        {206, QStringLiteral("Partial Content")},
        {207, QStringLiteral("Multi-Status")},
        {208, QStringLiteral("Already Reported")},
        {300, QStringLiteral("Multiple Choices")},
        {301, QStringLiteral("Moved Permanently")},
        {302, QStringLiteral("Found")},
        {303, QStringLiteral("See Other")},
        {304, QStringLiteral("Not Modified")},
        {305, QStringLiteral("Use Proxy")},
        {307, QStringLiteral("Temporary Redirect")},
        {308, QStringLiteral("Permanent Redirect")},
        {400, QStringLiteral("Bad Request")},
        {401, QStringLiteral("Unauthorized")},
        {402, QStringLiteral("Payment Required")},
        {403, QStringLiteral("Forbidden")},
        {404, QStringLiteral("Not Found")},
        {405, QStringLiteral("Method Not Allowed")},
        {406, QStringLiteral("Not Acceptable")},
        {407, QStringLiteral("Proxy Authentication Required")},
        {408, QStringLiteral("Request Timeout")},
        {409, QStringLiteral("Conflict")},
        {410, QStringLiteral("Gone")},
        {411, QStringLiteral("Length Required")},
        {412, QStringLiteral("Precondition Failed")},
        {413, QStringLiteral("Content Too Large")},
        {414, QStringLiteral("URI Too Long")},
        {415, QStringLiteral("Unsupported Media Type")},
        {416, QStringLiteral("Range Not Satisfiable")},
        {417, QStringLiteral("Expectation Failed")},
        {421, QStringLiteral("Misdirected Request")},
        {422, QStringLiteral("Unprocessable Content")},
        {423, QStringLiteral("Locked")},
        {424, QStringLiteral("Failed Dependency")},
        {426, QStringLiteral("Upgrade Required")},
        {428, QStringLiteral("Precondition Required")},
        {429, QStringLiteral("Too Many Requests")},
        {431, QStringLiteral("Request Header Fields Too Large")},
        {451, QStringLiteral("Unavailable For Legal Reasons")},
        {500, QStringLiteral("Internal Server Error")},
        {501, QStringLiteral("Not Implemented")},
        {502, QStringLiteral("Bad Gateway")},
        {503, QStringLiteral("Service Unavailable")},
        {504, QStringLiteral("Gateway Timeout")},
        {505, QStringLiteral("HTTP Version Not Supported")},
        {507, QStringLiteral("Insufficient Storage")},
        {508, QStringLiteral("Loop Detected")},
        {511, QStringLiteral("Network Authentication Required")},
    };
    // value() returns the fallback without inserting it, so the shared table stays unchanged.
    return phrases.value(statusCode, QStringLiteral("Unknown Status"));
}

} // namespace Pallesk
