#pragma once

#include "Error.h"
#include "FTPCertificate.h"

#include <QString>

namespace Pallesk {

// The failures of FTP connections that the user sees, with their texts.
class FTPError : public Error {
public:
    enum class Kind {
        invalidAddress,
        authenticationFailed,
        tlsUnavailable,
        untrustedCertificate,
        certificateUnreadable,
        connectionFailed,
        serverRefused,
        insufficientStorage,
        connectionLost,
        timedOut,
        serverFailed
    };

    [[nodiscard]] static FTPError invalidAddress(const QString& address);
    [[nodiscard]] static FTPError authenticationFailed(const QString& host);
    [[nodiscard]] static FTPError tlsUnavailable(const QString& host);
    [[nodiscard]] static FTPError untrustedCertificate(const FTPCertificate& certificate, bool hasChanged);
    [[nodiscard]] static FTPError certificateUnreadable(const QString& host);
    [[nodiscard]] static FTPError connectionFailed(const QString& host, const QString& reason);
    [[nodiscard]] static FTPError serverRefused(const QString& reason);
    [[nodiscard]] static FTPError insufficientStorage();
    // The connection to the host broke, or the server stopped answering, while working on the item at path.
    [[nodiscard]] static FTPError connectionLost(const QString& host, const QString& path);
    [[nodiscard]] static FTPError timedOut(const QString& host, const QString& path);
    // The server gave up on the session with an error of its own (vsftpd's "OOPS: ..."): our sentence, the
    // server's reply in the details.
    [[nodiscard]] static FTPError serverFailed(const QString& host, const QString& reply);

    [[nodiscard]] Kind kind() const { return m_kind; }
    // The address or host the error is about (the certificate's host for untrustedCertificate).
    [[nodiscard]] const QString& subject() const { return m_subject; }
    [[nodiscard]] const QString& reason() const { return m_reason; }
    // The item a connectionLost or timedOut error is about (a hidden temporary's name shows as the name it
    // stands for).
    [[nodiscard]] const QString& path() const { return m_path; }
    [[nodiscard]] const FTPCertificate& certificate() const { return m_certificate; }
    [[nodiscard]] bool hasChanged() const { return m_hasChanged; }

    [[nodiscard]] QString description() const override;
    [[nodiscard]] std::optional<QString> recoverySuggestion() const override;
    // The server's own reply of serverFailed.
    [[nodiscard]] std::optional<QString> details() const override;

    friend bool operator==(const FTPError& a, const FTPError& b)
    {
        return a.m_kind == b.m_kind && a.m_subject == b.m_subject && a.m_reason == b.m_reason &&
               a.m_path == b.m_path && a.m_certificate == b.m_certificate && a.m_hasChanged == b.m_hasChanged;
    }

private:
    explicit FTPError(Kind kind, QString subject = {}, QString reason = {});

    Kind m_kind;
    QString m_subject;
    QString m_reason;
    QString m_path;
    FTPCertificate m_certificate;
    bool m_hasChanged = false;
};

// A certificate that failed the system's trust, or a server key that is not the pinned one, met by a request
// after the connection was made (the connection itself turns these into FTPError::untrustedCertificate).
class FTPCertificateProblem : public Error {
public:
    enum class Kind { untrusted, changed };

    explicit FTPCertificateProblem(Kind kind) : m_kind(kind) {}
    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] QString description() const override;

    friend bool operator==(const FTPCertificateProblem& a, const FTPCertificateProblem& b)
    {
        return a.m_kind == b.m_kind;
    }

private:
    Kind m_kind;
};

} // namespace Pallesk
