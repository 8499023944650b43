#pragma once

#include "FTPCertificate.h"
#include "FTPDestination.h"

#include <QByteArray>

#include <optional>

namespace Pallesk {

// Reading an FTPS server's certificate for the trust question, over a connection of its own that carries no
// user name, password or pin.
namespace FTPCertificates {

// The server's own certificate (the first one it sent), or nothing when none can be read. Blocking.
[[nodiscard]] std::optional<FTPCertificate> certificate(const FTPDestination& destination);
// Describes a DER certificate (OpenSSL): fingerprint, subject (its common name, else the host), expiry and
// the pin of its SubjectPublicKeyInfo.
[[nodiscard]] std::optional<FTPCertificate> describe(const QByteArray& der, const QString& host);
// The DER bytes of a PEM text ("-----" lines dropped, the rest base64), or nothing.
[[nodiscard]] std::optional<QByteArray> derFromPEM(const QString& pem);

} // namespace FTPCertificates

} // namespace Pallesk
