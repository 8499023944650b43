#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace Pallesk {

// What the trust question shows of a server's certificate, and the key it pins.
struct FTPCertificate {
    QString host;
    // The subject's common name, else the host.
    QString subject;
    // SHA-256 of the DER certificate: 32 upper-case hex pairs joined by ":".
    QString fingerprint;
    std::optional<QDateTime> expiresAt;
    // Base64 of the SHA-256 of the DER SubjectPublicKeyInfo (libcurl's "sha256//" pin).
    QString publicKeySHA256;

    friend bool operator==(const FTPCertificate&, const FTPCertificate&) = default;
};

} // namespace Pallesk
