/*
 * Fetches a server's certificate as PEM text, turns it into DER bytes and reads from these what
 * the trust question needs. certificate() runs the steps in that order, and each answers nullopt
 * when it can't go on. Two hashes serve different ends: the fingerprint covers the whole
 * certificate, the pin only its public key info, so a certificate renewed with the same key
 * changes the first and keeps the second.
 */
#include "FTPCertificates.h"

#include "FTPClient.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

#include <openssl/asn1.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include <ctime>
#include <memory>

namespace Pallesk {

namespace {

using X509Pointer = std::unique_ptr<X509, decltype(&X509_free)>;

std::optional<QDateTime> notAfter(X509* certificate)
{
    // Points into the certificate, so it is not freed here.
    const ASN1_TIME* end = X509_get0_notAfter(certificate);
    std::tm parts{};
    if (!end || ASN1_TIME_to_tm(end, &parts) != 1)
        return std::nullopt;
    // A tm counts years from 1900 and months from 0: March 2030 arrives as 130 and 2.
    const QDateTime date(QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday),
                         QTime(parts.tm_hour, parts.tm_min, parts.tm_sec), QTimeZone::utc());
    return date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
}

std::optional<QString> commonName(X509* certificate)
{
    const X509_NAME* subject = X509_get_subject_name(certificate);
    // The -1 starts the search at the first entry, so the first common name is used if there are
    // several.
    const int index = subject ? X509_NAME_get_index_by_NID(subject, NID_commonName, -1) : -1;
    if (index < 0)
        return std::nullopt;
    const ASN1_STRING* value = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index));
    unsigned char* text = nullptr;
    // OpenSSL allocates the text, which must go back through OPENSSL_free once the QString has its
    // copy.
    const int length = ASN1_STRING_to_UTF8(&text, value);
    if (length < 0)
        return std::nullopt;
    QString name = QString::fromUtf8(reinterpret_cast<const char*>(text), length);
    OPENSSL_free(text);
    // An empty name counts as none, so that describe() falls back to the host.
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

} // namespace

std::optional<QByteArray> FTPCertificates::derFromPEM(const QString& pem)
{
    QByteArray base64;
    for (const auto& line : pem.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1String("-----")))
            base64 += line.trimmed().toLatin1();
    }
    // Strict decoding: by default Qt skips characters that are not base64 and would return altered
    // bytes. An empty text decodes without error, hence the second check below.
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return decoded.decoded;
}

std::optional<FTPCertificate> FTPCertificates::describe(const QByteArray& der, const QString& host)
{
    // d2i_X509 moves the pointer it is given past what it read, so it gets this variable of its
    // own.
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.constData());
    X509Pointer certificate(d2i_X509(nullptr, &bytes, long(der.size())), X509_free);
    if (!certificate)
        return std::nullopt;
    // Starting from null makes i2d_X509_PUBKEY allocate the buffer, which is freed after the copy
    // below.
    unsigned char* keyInfo = nullptr;
    const int keyLength = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(certificate.get()), &keyInfo);
    if (keyLength <= 0)
        return std::nullopt;
    const QByteArray publicKeyInfo(reinterpret_cast<const char*>(keyInfo), keyLength);
    OPENSSL_free(keyInfo);

    FTPCertificate result;
    result.host = host;
    result.subject = commonName(certificate.get()).value_or(host);
    QStringList pairs;
    // The cast to quint8 keeps bytes from 0x80 up from being sign-extended into eight digits; the
    // width of 2 pads 0x0A to "0A".
    for (const auto byte : QCryptographicHash::hash(der, QCryptographicHash::Sha256))
        pairs.append(QStringLiteral("%1").arg(uint(quint8(byte)), 2, 16, QLatin1Char('0')).toUpper());
    result.fingerprint = pairs.join(QLatin1Char(':'));
    result.expiresAt = notAfter(certificate.get());
    result.publicKeySHA256 =
        QString::fromLatin1(QCryptographicHash::hash(publicKeyInfo, QCryptographicHash::Sha256).toBase64());
    return result;
}

std::optional<FTPCertificate> FTPCertificates::certificate(const FTPDestination& destination)
{
    // With no pin carried over, a server whose key has changed can still be read and shown.
    FTPDestination anonymous;
    anonymous.host = destination.host;
    anonymous.port = destination.port;
    anonymous.security = destination.security;
    try {
        FTPConnection connection(anonymous, std::nullopt);
        const auto pem = connection.fetchCertificate();
        if (!pem)
            return std::nullopt;
        const auto der = derFromPEM(*pem);
        return der ? describe(*der, destination.host) : std::nullopt;
    } catch (const std::exception&) {
        // Failures by exception, such as a connection that can't be made, end as "nothing" too.
        return std::nullopt;
    }
}

} // namespace Pallesk
