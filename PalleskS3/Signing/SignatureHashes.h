#pragma once

#include <QByteArray>

namespace Pallesk {

// The digests and message authentication codes of request signing, through OpenSSL EVP.
namespace SignatureHashes {

[[nodiscard]] QByteArray sha256(const QByteArray& data);
[[nodiscard]] QByteArray sha1(const QByteArray& data);
[[nodiscard]] QByteArray hmacSha256(const QByteArray& key, const QByteArray& data);

} // namespace SignatureHashes

// The lowercase hexadecimal text of a digest, two digits per byte.
[[nodiscard]] QString hexString(const QByteArray& digest);
// hexString of the SHA-256 digest of data: the payload hash of a signed request.
[[nodiscard]] QString sha256Hex(const QByteArray& data);

} // namespace Pallesk
