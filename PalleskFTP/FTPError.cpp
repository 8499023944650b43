/*
 * Builds the FTP errors and words them for the user. The named factories fill just the fields
 * their kind needs, and description, recoverySuggestion and details later choose their text by
 * that kind. The subject is the address or host put in quotes, the reason is text handed in by the
 * caller, and the path names the item being worked on. A new kind therefore needs a factory that
 * sets whatever its texts read.
 */
#include "FTPError.h"

#include "PlatformWords.h"
#include "ProviderPath.h"
#include "TransferHiddenName.h"

namespace Pallesk {

namespace {

// The name of the item at path as the user knows it: a hidden temporary's name is the name it stands for.
QString shownName(const QString& path)
{
    return TransferHiddenName::shownName(ProviderPath::lastComponent(path));
}

} // namespace

FTPError::FTPError(Kind kind, QString subject, QString reason)
    : m_kind(kind), m_subject(std::move(subject)), m_reason(std::move(reason))
{}

FTPError FTPError::invalidAddress(const QString& address)
{
    return FTPError(Kind::invalidAddress, address);
}

FTPError FTPError::authenticationFailed(const QString& host)
{
    return FTPError(Kind::authenticationFailed, host);
}

FTPError FTPError::tlsUnavailable(const QString& host)
{
    return FTPError(Kind::tlsUnavailable, host);
}

FTPError FTPError::untrustedCertificate(const FTPCertificate& certificate, bool hasChanged)
{
    // The subject is taken from the certificate, so the host in the message and the one in
    // certificate() agree.
    FTPError error(Kind::untrustedCertificate, certificate.host);
    error.m_certificate = certificate;
    // This flag selects both the wording and the advice: a changed certificate gets a warning, a
    // merely untrusted one gets no suggestion.
    error.m_hasChanged = hasChanged;
    return error;
}

FTPError FTPError::certificateUnreadable(const QString& host)
{
    return FTPError(Kind::certificateUnreadable, host);
}

FTPError FTPError::connectionFailed(const QString& host, const QString& reason)
{
    return FTPError(Kind::connectionFailed, host, reason);
}

FTPError FTPError::serverRefused(const QString& reason)
{
    // The subject stays empty because the sentence for this kind names no host.
    return FTPError(Kind::serverRefused, {}, reason);
}

FTPError FTPError::insufficientStorage()
{
    return FTPError(Kind::insufficientStorage);
}

FTPError FTPError::connectionLost(const QString& host, const QString& path)
{
    FTPError error(Kind::connectionLost, host);
    // The full path is stored as given; the hidden temporary's name is translated only when
    // description builds its text, so path() still returns the real one.
    error.m_path = path;
    return error;
}

FTPError FTPError::timedOut(const QString& host, const QString& path)
{
    FTPError error(Kind::timedOut, host);
    error.m_path = path;
    return error;
}

FTPError FTPError::serverFailed(const QString& host, const QString& reply)
{
    // The reply is stored as the reason, but description leaves it out for this kind and details
    // shows it instead.
    return FTPError(Kind::serverFailed, host, reply);
}

QString FTPError::description() const
{
    // Built before the switch for all kinds, though serverRefused and insufficientStorage, which
    // have no subject, don't use it.
    const auto quoted = QStringLiteral("“") + m_subject + QStringLiteral("”");
    // There is no default case, so a compiler that checks enum switches can point out a kind
    // without a sentence. The return after the switch covers values outside the enum.
    switch (m_kind) {
    case Kind::invalidAddress:
        return quoted + QStringLiteral(" isn’t a server address Pallesk can connect to.");
    case Kind::authenticationFailed:
        return quoted + QStringLiteral(" didn’t accept the user name and password.");
    case Kind::tlsUnavailable:
        return quoted + QStringLiteral(" doesn’t offer an encrypted connection.");
    case Kind::untrustedCertificate:
        if (m_hasChanged)
            return QStringLiteral("The certificate of ") + quoted +
                   QStringLiteral(" has changed since you trusted it.");
        return QStringLiteral("The certificate of ") + quoted + QStringLiteral(" isn’t trusted ") +
               PlatformWords::byThisComputer() + QStringLiteral(".");
    case Kind::certificateUnreadable:
        return QStringLiteral("The certificate of ") + quoted +
               QStringLiteral(" isn’t trusted, and Pallesk couldn’t read it.");
    case Kind::connectionFailed:
        // The reason follows a full stop, so it should be a sentence of its own, such as "The host
        // was not found."
        return QStringLiteral("Pallesk couldn’t connect to ") + quoted + QStringLiteral(". ") + m_reason;
    case Kind::serverRefused:
        // Here the reason continues after a colon, so the server's text can stand as it is.
        return QStringLiteral("The server refused: ") + m_reason;
    case Kind::insufficientStorage:
        return QStringLiteral("The server is out of space.");
    case Kind::connectionLost:
        return QStringLiteral("The connection to ") + quoted +
               QStringLiteral(" was lost while working on “") + shownName(m_path) + QStringLiteral("”.");
    case Kind::timedOut:
        return quoted + QStringLiteral(" stopped answering while working on “") + shownName(m_path) +
               QStringLiteral("”.");
    case Kind::serverFailed:
        return quoted + QStringLiteral(" ran into a problem of its own and ended the session.");
    }
    return {};
}

std::optional<QString> FTPError::recoverySuggestion() const
{
    switch (m_kind) {
    case Kind::invalidAddress:
        return QStringLiteral("Enter an address such as ftp.example.com or ftp.example.com:2121.");
    case Kind::tlsUnavailable:
        return QStringLiteral(
            "If you’re sure the server only speaks plain FTP, choose “None” under Encryption. "
            "The password and files then travel unencrypted.");
    case Kind::untrustedCertificate:
        if (m_hasChanged)
            return QStringLiteral(
                "Someone may be pretending to be the server. Only trust the new certificate "
                "if you know why it changed.");
        // Absent means there is no advice to show; the description has to stand on its own.
        return std::nullopt;
    case Kind::connectionLost:
        return QStringLiteral("Check the network connection and that the server is running, then try again.");
    case Kind::timedOut:
        return QStringLiteral("The server or the network may be busy. Try again later.");
    case Kind::serverFailed:
        return QStringLiteral(
            "Try again later. If it keeps happening, the server’s administrator can look into it.");
    // Kinds without advice end here, and so does a newly added one until it gets its own case,
    // without any compiler hint from this switch.
    default:
        return std::nullopt;
    }
}

std::optional<QString> FTPError::details() const
{
    // The reasons of connectionFailed and serverRefused are already part of their descriptions, so
    // repeating them here would show them twice.
    if (m_kind == Kind::serverFailed)
        return QStringLiteral("The server said: “") + m_reason + QStringLiteral("”");
    return std::nullopt;
}

QString FTPCertificateProblem::description() const
{
    // Unlike the FTPError texts for the same two situations, these name no host, because this type
    // carries only its kind.
    if (m_kind == Kind::changed)
        return QStringLiteral("The server’s certificate has changed since you trusted it.");
    return QStringLiteral("The server’s certificate isn’t trusted ") + PlatformWords::byThisComputer() +
           QStringLiteral(".");
}

} // namespace Pallesk
