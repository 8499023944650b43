#pragma once

#include "S3Response.h"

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

    void addHeader(QByteArray name, QByteArray value) { headers.append({std::move(name), std::move(value)}); }
};

// The request client of one S3 connection: addresses (virtual-hosted on AWS for buckets without dots, path
// style everywhere else), Signature Version 4 for every request, the region of each bucket as S3 names it,
// one more send when S3 answers that a bucket lives in another region, and S3 error documents read into
// S3Error. Redirections are never followed, so signed headers never go to another host. Safe from many
// threads at once; requests block and run on workers.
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
    // send(), one more send in the region a wrong-region answer names, then validate().
    [[nodiscard]] S3Response request(const S3Request& request);
    // A GET whose body the caller pulls; the answer's status is checked (after the wrong-region retry)
    // before the transfer is handed back.
    [[nodiscard]] std::unique_ptr<HttpTransfer> startStreamed(const S3Request& request);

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

    std::shared_ptr<AWSCredentialProvider> m_credentialProvider;
    QString m_defaultRegion;
    std::optional<QUrl> m_endpoint;
    QString m_serviceDomain;
    std::unique_ptr<HttpSession> m_session;
    mutable std::mutex m_mutex;
    QHash<QString, QString> m_regionsByBucket;
};

// Throws S3Error::requestFailed when a success answer's body is an S3 "Error" document.
void rejectErrorDocument(const S3Response& response);

} // namespace Pallesk
