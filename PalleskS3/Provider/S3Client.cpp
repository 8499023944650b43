/*
 * Sends signed requests to S3 or to an endpoint that speaks its protocol, and turns failed answers
 * into errors. A request passes through prepare, which forms the address and signs it, then
 * through the HTTP session, a check for a wrong bucket region, and validate. The outer loops in
 * request and startStreamed repeat retryable failures. The regions learned per bucket and the
 * retry settings are shared between calls and guarded by one mutex.
 */
#include "S3Client.h"

#include "AWSCredentialProvider.h"
#include "AWSSigner.h"
#include "HttpSession.h"
#include "HttpTransfer.h"
#include "MonotonicClock.h"
#include "S3Error.h"
#include "S3XMLElement.h"
#include "SignatureHashes.h"

#include <QDateTime>

#include <algorithm>
#include <cctype>

namespace Pallesk {

namespace {

constexpr std::chrono::seconds requestTimeout{60};

std::optional<QString> childText(const S3XMLElement& element, const QString& name)
{
    if (const auto child = element.child(name))
        return child->text;
    return std::nullopt;
}

// Header names are lower-cased here, which is why the lookups below use lower-case names.
S3Response responseOf(const QUrl& url, const HttpResponseHead& head, QByteArray body)
{
    S3Response response;
    response.url = url;
    response.statusCode = head.statusCode;
    for (const auto& header : head.headers)
        response.headers.insert(QString::fromLatin1(header.name).toLower(), QString::fromUtf8(header.value));
    response.body = std::move(body);
    return response;
}

} // namespace

struct S3Client::Prepared {
    HttpRequest http;
};

S3Client::S3Client(std::shared_ptr<AWSCredentialProvider> credentialProvider, QString defaultRegion,
                   std::optional<QUrl> endpoint, QString serviceDomain)
    : m_credentialProvider(std::move(credentialProvider)), m_defaultRegion(std::move(defaultRegion)),
      m_endpoint(std::move(endpoint)), m_serviceDomain(std::move(serviceDomain)),
      m_session(std::make_unique<HttpSession>())
{}

S3Client::~S3Client() = default;

// Gives the region learned from an earlier answer, or the default for a bucket not yet corrected
// and for requests without a bucket.
QString S3Client::region(const std::optional<QString>& bucket) const
{
    std::lock_guard lock(m_mutex);
    if (bucket) {
        const auto found = m_regionsByBucket.constFind(*bucket);
        if (found != m_regionsByBucket.constEnd())
            return *found;
    }
    return m_defaultRegion;
}

void S3Client::rememberRegion(const QString& bucket, const QString& region)
{
    std::lock_guard lock(m_mutex);
    m_regionsByBucket.insert(bucket, region);
}

// Assembles the address as already encoded text, so that QUrl does not choose the escaping itself.
// The region matters only without a custom endpoint, where it is part of the host.
QUrl S3Client::makeURL(const std::optional<QString>& bucket, const std::optional<QString>& key,
                       const QMap<QString, QString>& query, const QString& region) const
{
    QString text;
    if (!m_endpoint) {
        const QString serviceHost = QStringLiteral("s3.") + region + u'.' + m_serviceDomain;
        // The bucket normally goes into the host: "photos" in eu-west-1 gives a host starting
        // "photos.s3.eu-west-1.". A name with a dot goes into the path instead, because a wildcard
        // certificate covers only one host label.
        if (!bucket || bucket->contains(u'.')) {
            text = QStringLiteral("https://") + serviceHost;
            if (bucket)
                text += u'/' + AWSSigner::percentEncoded(*bucket);
        } else {
            text = QStringLiteral("https://") + *bucket + u'.' + serviceHost;
        }
    } else {
        QString path = m_endpoint->path(QUrl::FullyEncoded);
        // Avoids a double slash before the bucket: an endpoint path "/store/" with the bucket
        // "photos" gives "/store/photos".
        while (path.endsWith(u'/'))
            path.chop(1);
        text = m_endpoint->scheme() + QStringLiteral("://") + m_endpoint->host(QUrl::FullyEncoded);
        if (m_endpoint->port() >= 0)
            text += u':' + QString::number(m_endpoint->port());
        text += path;
        if (bucket)
            text += u'/' + AWSSigner::percentEncoded(*bucket);
    }
    if (key)
        text += u'/' + AWSSigner::encodePath(*key);
    // An address with nothing after the host gets the path "/". This has to come before the query
    // is appended.
    if (!text.mid(text.indexOf(QStringLiteral("://")) + 3).contains(u'/'))
        text += u'/';
    if (!query.isEmpty()) {
        QStringList items;
        // The map yields the parameters in key order, and one without a value keeps its "=", as in
        // "delete=". Signature Version 4 defines its canonical query in that form.
        for (auto it = query.constBegin(); it != query.constEnd(); ++it)
            items.append(AWSSigner::percentEncoded(it.key()) + u'=' + AWSSigner::percentEncoded(it.value()));
        text += u'?' + items.join(u'&');
    }
    // Strict mode refuses malformed text instead of repairing it, so a bad endpoint ends in an
    // error and not in a request to a changed address.
    const QUrl url = QUrl::fromEncoded(text.toUtf8(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        throw S3Error::invalidEndpoint(m_endpoint ? m_endpoint->toString() : QString());
    return url;
}

QUrl S3Client::objectURL(const QString& bucket, const std::optional<QString>& key) const
{
    return makeURL(bucket, key, {}, region(bucket));
}

// Runs anew for every attempt, so each one gets current keys, a current time in its signature and
// the bucket's latest known region.
S3Client::Prepared S3Client::prepare(const S3Request& request) const
{
    AWSRequest signable;
    signable.method = request.method;
    signable.url = makeURL(request.bucket, request.key, request.query, region(request.bucket));
    for (const auto& [name, value] : request.headers)
        signable.setHeader(name, value);
    // Set before signing, because headers are added to the signable request first and the signer
    // sees the finished set. A PUT or POST without a body states a length of 0.
    if (request.body)
        signable.setHeader("Content-Length", QByteArray::number(request.body->size()));
    else if (request.method == "PUT" || request.method == "POST")
        signable.setHeader("Content-Length", "0");
    const AWSCredentials keys = m_credentialProvider->credentials();
    const QString payloadHash = sha256Hex(request.body.value_or(QByteArray()));
    AWSSigner(keys, region(request.bucket), QStringLiteral("s3"))
        .sign(signable, payloadHash, QDateTime::currentDateTimeUtc());

    Prepared prepared;
    prepared.http.method = request.method;
    prepared.http.url = signable.url;
    // Copied from the signed request, not from the caller's, so that what the signer added is sent
    // too.
    for (const auto& [name, value] : signable.headers)
        prepared.http.headers.append({name, value});
    if (request.body)
        prepared.http.body = *request.body;
    prepared.http.idleTimeout = request.timeout.value_or(requestTimeout);
    return prepared;
}

// Makes one attempt and does not judge the status; an error answer is returned like any other.
S3Response S3Client::send(const S3Request& request)
{
    const Prepared prepared = prepare(request);
    const HttpResponse answer = m_session->send(prepared.http, request.maximumAnswerSize);
    return responseOf(prepared.http.url, answer, answer.body);
}

// Returns a copy, so the lock is not held while a caller waits between tries.
S3Retries S3Client::retries() const
{
    std::lock_guard lock(m_mutex);
    return m_retries;
}

void S3Client::setRetries(const S3Retries& retries)
{
    std::lock_guard lock(m_mutex);
    m_retries = retries;
}

// Tells whether repeating a request is harmless when the first try may have taken effect although
// its answer was lost. For POST that holds only for the multi-object delete.
bool S3Client::maySendTwice(const S3Request& request)
{
    const QByteArray method = request.method.toUpper();
    if (method == "GET" || method == "HEAD" || method == "DELETE")
        return true;
    if (method == "PUT") {
        // A conditional PUT could fail its own condition the second time: after an "If-None-Match"
        // write that succeeded unseen, the object already exists.
        const bool conditional =
            std::any_of(request.headers.begin(), request.headers.end(), [](const auto& header) {
                return header.first.compare("If-None-Match", Qt::CaseInsensitive) == 0 ||
                       header.first.compare("If-Match", Qt::CaseInsensitive) == 0;
            });
        return request.key && !request.key->isEmpty() && !conditional;
    }
    return method == "POST" && request.query.contains(QStringLiteral("delete"));
}

// Must be called from inside a catch block: when no further try is due or allowed, the bare throw
// passes on the exception being handled there.
void S3Client::waitForNextTry(const S3Request& request, int tried,
                              const std::optional<QString>& retryAfter) const
{
    const auto wait = retries().waitAfter(tried, retryAfter, QDateTime::currentDateTimeUtc());
    if (!wait || !maySendTwice(request))
        throw;
    // Makes the request's own token, if it has one, the current one for the length of the sleep,
    // so cancelling it can end the wait.
    const CurrentCancellation::Scope scope(request.waitCancellation.value_or(CurrentCancellation::token()));
    MonotonicClock::system()->sleepFor(*wait);
}

S3Response S3Client::sendInBucketRegion(const S3Request& request)
{
    S3Response response = send(request);
    if (request.bucket) {
        if (const auto corrected = correctedRegion(response, *request.bucket)) {
            // Must come before the second send, which reads the region back for both host and
            // signature. There is only one such correction; the second answer is returned whatever
            // its status.
            rememberRegion(*request.bucket, *corrected);
            response = send(request);
        }
    }
    return response;
}

S3Response S3Client::request(const S3Request& request)
{
    // The loop has no limit of its own. It ends with a valid answer, an error that is not
    // retryable, or the throw in waitForNextTry.
    for (int tried = 1;; ++tried) {
        // Declared outside the try block so the handler can read it. It is new in each round and
        // stays empty when sending failed before an answer came.
        std::optional<QString> retryAfter;
        try {
            S3Response response = sendInBucketRegion(request);
            retryAfter = response.header(QStringLiteral("retry-after"));
            response = validate(std::move(response));
            // Comes after validate because it concerns answers with a success status. Its error
            // passes through the same handler and can lead to another try.
            if (request.successMayHoldError)
                rejectErrorDocument(response);
            return response;
        } catch (const Error& error) {
            if (!error.isRetryable())
                throw;
            waitForNextTry(request, tried, retryAfter);
        }
    }
}

// Retries only until a successful head has arrived. After the transfer is handed over, a failure
// while reading its body is for the caller to handle.
std::unique_ptr<HttpTransfer> S3Client::startStreamed(const S3Request& request)
{
    for (int tried = 1;; ++tried) {
        std::optional<QString> retryAfter;
        try {
            return startStreamedOnce(request, retryAfter);
        } catch (const Error& error) {
            if (!error.isRetryable())
                throw;
            waitForNextTry(request, tried, retryAfter);
        }
    }
}

std::unique_ptr<HttpTransfer> S3Client::startStreamedOnce(const S3Request& request,
                                                          std::optional<QString>& retryAfter)
{
    for (int attempt = 0;; ++attempt) {
        const Prepared prepared = prepare(request);
        auto transfer = m_session->start(prepared.http);
        const HttpResponseHead& head = transfer->head();
        if (head.statusCode >= 200 && head.statusCode < 300)
            return transfer;
        // An error body is read to its end, but pieces are no longer kept once 1 MiB has been
        // reached. The size is tested before appending, so the last piece kept may go beyond it.
        QByteArray body;
        while (auto piece = transfer->next()) {
            if (body.size() < 1024 * 1024)
                body.append(*piece);
        }
        S3Response response = responseOf(prepared.http.url, head, body);
        // Only the first attempt may correct the region; the second goes on to validate, so two
        // answers that name different regions can't keep the loop running.
        if (attempt == 0 && request.bucket) {
            if (const auto corrected = correctedRegion(response, *request.bucket)) {
                rememberRegion(*request.bucket, *corrected);
                continue;
            }
        }
        // Handed out through the reference because validate leaves by exception and the caller
        // needs the value for its wait.
        retryAfter = response.header(QStringLiteral("retry-after"));
        (void)validate(std::move(response));
        return transfer; // not reached: validate threw
    }
}

// The header is preferred and the "Region" element of the body is the fallback; an answer to HEAD
// has no body, so there only the header can help. With us-east-1 in use, a 301 naming eu-central-1
// gives eu-central-1.
std::optional<QString> S3Client::correctedRegion(const S3Response& response, const QString& bucket) const
{
    if (response.statusCode != 301 && response.statusCode != 307 && response.statusCode != 400)
        return std::nullopt;
    std::optional<QString> named = response.header(QStringLiteral("x-amz-bucket-region"));
    if (!named) {
        if (const auto root = S3XMLElement::parse(response.body))
            named = childText(*root, QStringLiteral("Region"));
    }
    // Naming the region already in use is no correction, and sending again would only repeat the
    // same request.
    if (!named || *named == region(bucket))
        return std::nullopt;
    return named;
}

// Every status outside 200 to 299 throws, redirects included. A body that is not XML leaves code
// and message empty, and the error then carries the status alone.
S3Response S3Client::validate(S3Response response)
{
    if (response.statusCode >= 200 && response.statusCode < 300)
        return response;
    std::optional<QString> code;
    std::optional<QString> message;
    if (const auto root = S3XMLElement::parse(response.body)) {
        code = childText(*root, QStringLiteral("Code"));
        message = childText(*root, QStringLiteral("Message"));
    }
    // Checked first so that refused keys are reported as a credentials problem together with the
    // host that refused them, instead of as a general failure.
    if (code && S3Error::isRejectedKeyCode(*code)) {
        const QString host = response.url.host(QUrl::FullyEncoded);
        throw S3Error::invalidCredentials(host.isEmpty() ? QStringLiteral("S3") : host,
                                          message.value_or(*code));
    }
    throw S3Error::requestFailed(response.statusCode, code, message);
}

// Catches a failure reported under a success status. A body that does not parse, or whose root is
// not "Error", is accepted.
void rejectErrorDocument(const S3Response& response)
{
    // S3 keeps a long copy's connection open with white space before the document, which an XML reader
    // refuses ahead of the declaration.
    qsizetype start = 0;
    while (start < response.body.size() && std::isspace(static_cast<unsigned char>(response.body[start])))
        ++start;
    const auto root = S3XMLElement::parse(start ? response.body.mid(start) : response.body);
    if (!root || root->name != QStringLiteral("Error"))
        return;
    throw S3Error::requestFailedInsideSuccess(response.statusCode, childText(*root, QStringLiteral("Code")),
                                              childText(*root, QStringLiteral("Message")));
}

} // namespace Pallesk
