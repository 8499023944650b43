/*
 * Builds Signature Version 4 signatures in a chain: the request is written as canonical text, the
 * hash of that text joins the date and scope in a text to sign, and a key derived from the secret
 * signs it. sign puts the result in a header and presignedURL puts it in the query, while
 * postPolicyFields has no canonical request and signs the encoded policy itself. Within one
 * signature the time stamp, the day and the scope must agree, because the service computes the
 * signature again from the values it receives.
 */
#include "AWSSigner.h"

#include "SignatureHashes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <algorithm>
#include <map>

namespace Pallesk {

namespace {

const QString algorithm = QStringLiteral("AWS4-HMAC-SHA256");

// Trims both ends and turns every inner run of blanks into one space, as the published test suite and the
// services' own verifiers do.
QByteArray canonicalHeaderValue(const QByteArray& value)
{
    return value.simplified();
}

// The map sorts by lower-case name, the order Signature Version 4 demands for both the header
// lines and the list of signed names. "Authorization" is left out because it carries the signature
// itself, so a request that was signed before can be signed again.
std::map<QByteArray, QByteArray> canonicalHeaders(const AWSRequest& request)
{
    std::map<QByteArray, QByteArray> entries;
    for (const auto& [name, value] : request.headers) {
        const QByteArray lower = name.toLower();
        if (lower == "authorization")
            continue;
        entries[lower] = canonicalHeaderValue(value);
    }
    // The host comes from the address and replaces a "Host" field set by hand, so the signed host
    // is the one the URL names.
    if (!request.url.host().isEmpty())
        entries["host"] = AWSSigner::hostEntry(request.url).toUtf8();
    return entries;
}

QString joinedQuery(const QList<std::pair<QString, QString>>& items)
{
    QStringList pairs;
    pairs.reserve(items.size());
    for (const auto& [name, value] : items)
        pairs.append(name + u'=' + value);
    return pairs.join(u'&');
}

// Decoding first lets callers encode every name and value exactly once, however the URL was
// written. Without it "%20" would become "%2520".
QList<std::pair<QString, QString>> decodedQueryItems(const QUrl& url)
{
    QList<std::pair<QString, QString>> items;
    if (!url.hasQuery())
        return items;
    const QUrlQuery query(url);
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded))
        items.append({name, value});
    return items;
}

} // namespace

AWSSigner::AWSSigner(AWSCredentials credentials, QString region, QString service)
    : m_credentials(std::move(credentials)), m_region(std::move(region)), m_service(std::move(service))
{}

QString AWSSigner::percentEncoded(const QString& text)
{
    // Qt leaves exactly the RFC 3986 unreserved characters alone and writes upper-case hexadecimal digits.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

// The key is split first so that its slashes stay separators: "a b/c+d" becomes "a%20b/c%2Bd".
QString AWSSigner::encodePath(const QString& key)
{
    QStringList pieces = key.split(u'/');
    for (QString& piece : pieces)
        piece = percentEncoded(piece);
    return pieces.join(u'/');
}

// Converted to UTC before formatting, since the "Z" is fixed text. The result looks like
// "20300102T030405Z", and its first 8 characters are the day used in the scope and the signing
// key.
QString AWSSigner::amzDate(const QDateTime& date)
{
    return date.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

QString AWSSigner::credentialScope(const QString& dateStamp) const
{
    return dateStamp + u'/' + m_region + u'/' + m_service + QStringLiteral("/aws4_request");
}

// Each round's result is the key of the next, so the order of the parts is fixed and must match
// credentialScope. The final key is good only for that day, region and service.
QByteArray AWSSigner::signingKey(const QString& dateStamp) const
{
    QByteArray key = "AWS4" + m_credentials.secretAccessKey.toUtf8();
    for (const QString& part : {dateStamp, m_region, m_service, QStringLiteral("aws4_request")})
        key = SignatureHashes::hmacSha256(key, part.toUtf8());
    return key;
}

// The four lines of the text to sign are the algorithm, the time, the scope and the hash of the
// canonical request. The scope must start with the same dateStamp that the key is derived from, or
// the service gets another signature.
QString AWSSigner::signature(const QString& dateStamp, const QString& amzDate, const QString& scope,
                             const QString& canonicalRequest) const
{
    const QString textToSign =
        QStringList{algorithm, amzDate, scope, sha256Hex(canonicalRequest.toUtf8())}.join(u'\n');
    return hexString(SignatureHashes::hmacSha256(signingKey(dateStamp), textToSign.toUtf8()));
}

QString AWSSigner::hostEntry(const QUrl& url)
{
    // The encoded form gives an international host name in ASCII, as it is sent in the Host
    // header.
    QString host = url.host(QUrl::FullyEncoded);
    if (url.port() != -1)
        host += u':' + QString::number(url.port());
    return host;
}

QString AWSSigner::canonicalURI(const QUrl& url)
{
    // The path is used in its encoded form and not encoded a second time, which is the rule for
    // S3: "%20" stays "%20".
    const QString path = url.path(QUrl::FullyEncoded);
    return path.isEmpty() ? QStringLiteral("/") : path;
}

QString AWSSigner::canonicalQuery(const QUrl& url)
{
    QList<std::pair<QString, QString>> items;
    for (const auto& [name, value] : decodedQueryItems(url))
        items.append({percentEncoded(name), percentEncoded(value)});
    // Sorting follows the encoding because the order is defined on the encoded text. Equal names
    // are ordered by value, so "b=1&a=2&a=1" becomes "a=1&a=2&b=1".
    std::sort(items.begin(), items.end());
    return joinedQuery(items);
}

QString AWSSigner::canonicalRequest(const AWSRequest& request, const QString& payloadHash) const
{
    const auto headers = canonicalHeaders(request);
    QByteArray headerLines;
    QByteArrayList names;
    for (const auto& [name, value] : headers) {
        headerLines += name + ':' + value + '\n';
        names.append(name);
    }
    const QString method =
        request.method.isEmpty() ? QStringLiteral("GET") : QString::fromLatin1(request.method);
    // Every header line already ends in a newline and the join adds another, which makes the blank
    // line the format requires before the list of names. A missing query still takes up its own
    // empty line.
    return QStringList{method,
                       canonicalURI(request.url),
                       canonicalQuery(request.url),
                       QString::fromUtf8(headerLines),
                       QString::fromLatin1(names.join(';')),
                       payloadHash}
        .join(u'\n');
}

void AWSSigner::sign(AWSRequest& request, const QString& payloadHash, const QDateTime& date) const
{
    const QString stamp = amzDate(date);
    const QString dateStamp = stamp.left(8);
    // These fields are set before the canonical headers are built so that the signature covers
    // them, the session token included. A header added or changed after sign either isn't covered
    // or breaks the signature.
    request.setHeader("x-amz-date", stamp.toLatin1());
    request.setHeader("x-amz-content-sha256", payloadHash.toLatin1());
    if (m_credentials.sessionToken)
        request.setHeader("x-amz-security-token", m_credentials.sessionToken->toUtf8());

    QByteArrayList names;
    for (const auto& entry : canonicalHeaders(request))
        names.append(entry.first);
    const QString scope = credentialScope(dateStamp);
    const QString sig = signature(dateStamp, stamp, scope, canonicalRequest(request, payloadHash));
    request.setHeader("Authorization",
                      (algorithm + QStringLiteral(" Credential=") + m_credentials.accessKeyID + u'/' + scope +
                       QStringLiteral(", SignedHeaders=") + QString::fromLatin1(names.join(';')) +
                       QStringLiteral(", Signature=") + sig)
                          .toUtf8());
}

QUrl AWSSigner::presignedURL(const QUrl& url, const QString& method, qint64 expiresInSeconds,
                             const QDateTime& date) const
{
    const QString stamp = amzDate(date);
    const QString dateStamp = stamp.left(8);
    const QString scope = credentialScope(dateStamp);

    // The signing parameters join the query the URL already has, and all of them are signed
    // together. The session token belongs here too, before the signature is computed.
    QList<std::pair<QString, QString>> items = decodedQueryItems(url);
    items.append({QStringLiteral("X-Amz-Algorithm"), algorithm});
    items.append({QStringLiteral("X-Amz-Credential"), m_credentials.accessKeyID + u'/' + scope});
    items.append({QStringLiteral("X-Amz-Date"), stamp});
    items.append({QStringLiteral("X-Amz-Expires"), QString::number(expiresInSeconds)});
    items.append({QStringLiteral("X-Amz-SignedHeaders"), QStringLiteral("host")});
    if (m_credentials.sessionToken)
        items.append({QStringLiteral("X-Amz-Security-Token"), *m_credentials.sessionToken});
    // Encoding here also turns the slashes of the credential scope into "%2F". From this point the
    // items are ready for the URL and must not be encoded again.
    for (auto& [name, value] : items) {
        name = percentEncoded(name);
        value = percentEncoded(value);
    }

    QUrl signingURL = url;
    // StrictMode has QUrl take the text as already encoded, without trying to correct it.
    signingURL.setQuery(joinedQuery(items), QUrl::StrictMode);
    const QString host = url.host().isEmpty() ? QString() : hostEntry(signingURL);
    // The layout is that of canonicalRequest, written out for a single header. The body isn't
    // known when the URL is handed out, so fixed text stands where its hash would be.
    const QString request = QStringList{method.isEmpty() ? QStringLiteral("GET") : method,
                                        canonicalURI(signingURL),
                                        canonicalQuery(signingURL),
                                        QStringLiteral("host:") + host + u'\n',
                                        QStringLiteral("host"),
                                        QStringLiteral("UNSIGNED-PAYLOAD")}
                                .join(u'\n');
    const QString sig = signature(dateStamp, stamp, scope, request);
    // The signature is appended last because it can't cover itself. Its hexadecimal digits need no
    // encoding, and the earlier items keep the order they were added in; only the signed text is
    // sorted.
    items.append({QStringLiteral("X-Amz-Signature"), sig});
    signingURL.setQuery(joinedQuery(items), QUrl::StrictMode);
    return signingURL;
}

QList<S3FormField> AWSSigner::postPolicyFields(const QList<QJsonValue>& conditions,
                                               const QDateTime& expiration, const QDateTime& date) const
{
    const QString stamp = amzDate(date);
    const QString dateStamp = stamp.left(8);
    QList<S3FormField> fields{
        {QStringLiteral("x-amz-algorithm"), algorithm},
        {QStringLiteral("x-amz-credential"), m_credentials.accessKeyID + u'/' + credentialScope(dateStamp)},
        {QStringLiteral("x-amz-date"), stamp},
    };
    if (m_credentials.sessionToken)
        fields.append({QStringLiteral("x-amz-security-token"), *m_credentials.sessionToken});

    QByteArray policy;
    // An undefined value has no JSON form. One such condition leaves the policy empty, and the
    // fields then hold an empty policy text with its signature.
    const bool serialisable = std::none_of(conditions.begin(), conditions.end(),
                                           [](const QJsonValue& value) { return value.isUndefined(); });
    if (serialisable) {
        QJsonArray array;
        for (const QJsonValue& condition : conditions)
            array.append(condition);
        // The form's own fields are added as conditions, since the policy has to account for the
        // fields the browser sends. The policy and its signature join the list only afterwards, so
        // they aren't among the conditions.
        for (const S3FormField& field : fields)
            array.append(QJsonObject{{field.name, field.value}});
        // QJsonObject keeps its keys sorted and Qt never escapes "/".
        const QJsonObject document{
            {QStringLiteral("expiration"), expiration.toUTC().toString(Qt::ISODate)},
            {QStringLiteral("conditions"), array},
        };
        policy = QJsonDocument(document).toJson(QJsonDocument::Compact);
    }
    // The Base64 text is itself the text to sign, so the field must hold exactly these characters;
    // encoding the policy again with other spacing would need a new signature.
    const QString policyText = QString::fromLatin1(policy.toBase64());
    fields.append({QStringLiteral("policy"), policyText});
    fields.append({QStringLiteral("x-amz-signature"),
                   hexString(SignatureHashes::hmacSha256(signingKey(dateStamp), policyText.toUtf8()))});
    return fields;
}

} // namespace Pallesk
