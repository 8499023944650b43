#include "SignatureHashes.h"

#include <QString>

#include <openssl/evp.h>

#include <stdexcept>

namespace Pallesk::SignatureHashes {

namespace {

QByteArray digest(const EVP_MD* type, const QByteArray& data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.constData(), size_t(data.size()), out, &length, type, nullptr) != 1)
        throw std::runtime_error("EVP_Digest failed");
    return QByteArray(reinterpret_cast<const char*>(out), int(length));
}

} // namespace

QByteArray sha256(const QByteArray& data)
{
    return digest(EVP_sha256(), data);
}

QByteArray sha1(const QByteArray& data)
{
    return digest(EVP_sha1(), data);
}

QByteArray hmacSha256(const QByteArray& key, const QByteArray& data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    size_t length = 0;
    if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, key.constData(), size_t(key.size()),
                   reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()), out,
                   sizeof out, &length))
        throw std::runtime_error("HMAC-SHA256 failed");
    return QByteArray(reinterpret_cast<const char*>(out), int(length));
}

} // namespace Pallesk::SignatureHashes

namespace Pallesk {

QString hexString(const QByteArray& digest)
{
    return QString::fromLatin1(digest.toHex());
}

QString sha256Hex(const QByteArray& data)
{
    return hexString(SignatureHashes::sha256(data));
}

} // namespace Pallesk
