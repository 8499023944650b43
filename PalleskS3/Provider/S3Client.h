#pragma once

#include "CancellationToken.h"
#include "S3Response.h"
#include "S3Retries.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace Pallesk {

class AWSCredentialProvider;
class HttpSession;
class HttpTransfer;

// What one S3 request asks for. The client builds the address, the length and the signature around it.
struct S3Request {
    QByteArray method = "GET";
    std::optional<QString> bucket;
    std::optional<QString> key;
    QMap<QString, QString> query;
    QList<std::pair<QByteArray, QByteArray>> headers;
    std::optional<QByteArray> body;
    // Replaces the idle time-out of 60 seconds.
    std::optional<std::chrono::seconds> timeout;
    // The largest body the answer may have (HttpError::Kind::answerTooLarge beyond).
    qint64 maximumAnswerSize = 64 * 1024 * 1024;
    // Ends the waits between the tries of a request S3 asks to be sent again; by default the current job's
    // token. A request that runs to its answer whatever its job does (a CopyObject) still stops waiting for
    // its next try when its job is cancelled.
    std::optional<CancellationToken> waitCancellation;
    // The request is one that S3 may answer with 200 and then an Error document (CopyObject, the completion
    // of a multipart upload, a whole PUT): the document fails the try like an error status, and InternalError
    // and SlowDown are tried again as 500 and 503 are.
    bool successMayHoldError = false;

    void addHeader(QByteArray name, QByteArray value) { headers.append({std::move(name), std::move(value)}); }
};

// The request client of one S3 connection: addresses (virtual-hosted on AWS for buckets without dots, path
// style everywhere else), Signature Version 4 for every request, the region of each bucket as S3 names it,
// one more send when S3 answers that a bucket lives in another region, more sends after a passing failure
// for the requests that may go twice (S3Retries, maySendTwice), and S3 error documents read into S3Error.
// Redirections are never followed, so signed headers never go to another host. Safe from many threads at
// once; requests block and run on workers.
class S3Client {
public:
    S3Client(std::shared_ptr<AWSCredentialProvider> credentialProvider, QString defaultRegion,
             std::optional<QUrl> endpoint, QString serviceDomain);
    ~S3Client();
    S3Client(const S3Client&) = delete;
    S3Client& operator=(const S3Client&) = delete;

    [[nodiscard]] const QString& defaultRegion() const { return m_defaultRegion; }
    [[nodiscard]] const std::optional<QUrl>& endpoint() const { return m_endpoint; }
    [[nodiscard]] const std::shared_ptr<AWSCredentialProvider>& credentialProvider() const
    {
        return m_credentialProvider;
    }

    // One signed request, no status check and no retry. Transport errors (HttpError) pass through.
    [[nodiscard]] S3Response send(const S3Request& request);
    // send(), one more send in the region a wrong-region answer names, then validate(); a request that may
    // go twice and meets a passing failure goes again after a wait (S3Retries). After the last try, or for
    // any other failure, the error is the one of that send.
    [[nodiscard]] S3Response request(const S3Request& request);
    // A GET whose body the caller pulls; the answer's status is checked (after the wrong-region retry, and
    // the tries of request()) before the transfer is handed back. Once the body flows, nothing is sent again.
    [[nodiscard]] std::unique_ptr<HttpTransfer> startStreamed(const S3Request& request);

    // Whether sending the request twice leaves what sending it once does: reads, listings, deletions
    // (DeleteObjects included), the upload of an object or a part with its whole body, and CopyObject. Not
    // the start or completion of a multipart upload, a conditional write, or the creation of a bucket.
    [[nodiscard]] static bool maySendTwice(const S3Request& request);

    [[nodiscard]] S3Retries retries() const;
    void setRetries(const S3Retries& retries);

    // The bucket's region named by a 301, 307 or 400 answer, when it differs from the one in use.
    [[nodiscard]] std::optional<QString> correctedRegion(const S3Response& response,
                                                         const QString& bucket) const;
    // The response when its status is 2xx, else the S3Error its error document describes.
    static S3Response validate(S3Response response);

    [[nodiscard]] QUrl objectURL(const QString& bucket, const std::optional<QString>& key) const;
    [[nodiscard]] QUrl makeURL(const std::optional<QString>& bucket, const std::optional<QString>& key,
                               const QMap<QString, QString>& query, const QString& region) const;

    [[nodiscard]] QString region(const std::optional<QString>& bucket) const;
    void rememberRegion(const QString& bucket, const QString& region);

private:
    struct Prepared;
    [[nodiscard]] Prepared prepare(const S3Request& request) const;
    // send(), and once more in the region a wrong-region answer names.
    [[nodiscard]] S3Response sendInBucketRegion(const S3Request& request);
    [[nodiscard]] std::unique_ptr<HttpTransfer> startStreamedOnce(const S3Request& request,
                                                                  std::optional<QString>& retryAfter);
    // Rethrows the failure being handled unless the request goes again; then waits for its next try.
    void waitForNextTry(const S3Request& request, int tried, const std::optional<QString>& retryAfter) const;

    std::shared_ptr<AWSCredentialProvider> m_credentialProvider;
    QString m_defaultRegion;
    std::optional<QUrl> m_endpoint;
    QString m_serviceDomain;
    std::unique_ptr<HttpSession> m_session;
    mutable std::mutex m_mutex;
    QHash<QString, QString> m_regionsByBucket;
    S3Retries m_retries;
};

// Throws S3Error::requestFailedInsideSuccess when a success answer's body is an S3 "Error" document (after
// any white space), with the answer's status.
void rejectErrorDocument(const S3Response& response);

} // namespace Pallesk
