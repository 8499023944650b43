#include "S3FileReader.h"

#include "HttpError.h"
#include "HttpTransfer.h"
#include "S3Client.h"
#include "S3Error.h"
#include "S3FileSystemProvider.h"

#include <QRegularExpression>

namespace Pallesk {

namespace {

void failWrongRange(int status)
{
    throw S3Error::requestFailed(status, std::nullopt,
                                 QStringLiteral("S3 didn’t send the part of the file that was asked for."));
}

// "bytes FIRST-LAST/TOTAL" naming exactly the range asked for.
bool contentRangeMatches(const std::optional<QString>& header, qint64 first, qint64 last)
{
    if (!header)
        return false;
    static const QRegularExpression form(QStringLiteral("^bytes (\\d+)-(\\d+)/(\\d+|\\*)$"));
    const auto match = form.match(header->trimmed());
    return match.hasMatch() && match.captured(1).toLongLong() == first &&
           match.captured(2).toLongLong() == last;
}

} // namespace

S3FileReader::S3FileReader(std::shared_ptr<S3Client> client, Source source, S3Limits limits)
    : m_client(std::move(client)), m_source(std::move(source)), m_limits(limits)
{}

S3FileReader::~S3FileReader()
{
    for (auto& task : m_chunksInFlight)
        task->cancel();
    if (m_streamed)
        m_streamed->cancel();
}

QByteArray S3FileReader::fetch(const std::shared_ptr<S3Client>& client, const Source& source, qint64 first,
                               qint64 end)
{
    S3Request request;
    request.bucket = source.bucket;
    request.key = source.key;
    if (source.versionID)
        request.query.insert(QStringLiteral("versionId"), *source.versionID);
    const qint64 last = end - 1;
    request.addHeader("Range", "bytes=" + QByteArray::number(first) + '-' + QByteArray::number(last));
    if (source.etag)
        request.addHeader("If-Match", source.etag->toUtf8());
    // A server that ignores Range sends more than asked: stop reading just beyond the range.
    request.maximumAnswerSize = end - first;
    S3Response response;
    try {
        response = client->request(request);
    } catch (const HttpError& error) {
        if (error.kind() == HttpError::Kind::answerTooLarge)
            failWrongRange(200);
        throw;
    }
    const qint64 wanted = end - first;
    const bool wholeObject = first == 0 && source.sizeInBytes && end == *source.sizeInBytes;
    if (response.body.size() != wanted)
        failWrongRange(response.statusCode);
    if (response.statusCode == 206) {
        if (!contentRangeMatches(response.header(QStringLiteral("content-range")), first, last))
            failWrongRange(response.statusCode);
    } else if (!(response.statusCode == 200 && wholeObject)) {
        failWrongRange(response.statusCode);
    }
    return std::move(response.body);
}

std::optional<QByteArray> S3FileReader::nextStreamed()
{
    try {
        if (!m_streamStarted) {
            m_streamStarted = true;
            S3Request request;
            request.bucket = m_source.bucket;
            request.key = m_source.key;
            if (m_source.versionID)
                request.query.insert(QStringLiteral("versionId"), *m_source.versionID);
            m_streamed = m_client->startStreamed(request);
        }
        if (!m_streamed)
            return std::nullopt;
        auto piece = m_streamed->next();
        if (!piece)
            m_streamed.reset();
        return piece;
    } catch (...) {
        m_streamed.reset();
        std::rethrow_exception(S3FileSystemProvider::providerError(std::current_exception(), m_source.path));
    }
}

std::optional<QByteArray> S3FileReader::next()
{
    if (!m_source.sizeInBytes)
        return nextStreamed();
    const qint64 size = *m_source.sizeInBytes;
    while (m_chunksInFlight.size() < std::size_t(qMax(1, m_limits.requestsInFlight)) && m_nextOffset < size) {
        const qint64 first = m_nextOffset;
        const qint64 end = size - first > m_limits.chunkSize ? first + m_limits.chunkSize : size;
        m_chunksInFlight.push_back(std::make_unique<S3BackgroundTask<QByteArray>>(
            [client = m_client, source = m_source, first, end] {
                return fetch(client, source, first, end);
            }));
        m_nextOffset = end;
    }
    if (m_chunksInFlight.empty())
        return std::nullopt;
    const auto task = std::move(m_chunksInFlight.front());
    m_chunksInFlight.pop_front();
    try {
        return task->wait();
    } catch (...) {
        std::rethrow_exception(S3FileSystemProvider::providerError(std::current_exception(), m_source.path));
    }
}

} // namespace Pallesk
