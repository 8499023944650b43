/*
 * Reads an S3 object in order, either as parallel ranged GETs when its size is known or as one
 * streamed GET when it isn't. openFirstRange fetches the first chunk and learns the size and ETag
 * from the same answer; a reader built with that chunk goes on behind it. next hands out the
 * chunks while startFetches keeps the following ranges in flight. Each ranged answer is checked
 * against the range asked for, so a misplaced piece fails the read instead of ending up in the
 * file.
 */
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

QRegularExpressionMatch contentRange(const std::optional<QString>& header)
{
    static const QRegularExpression form(QStringLiteral("^bytes (\\d+)-(\\d+)/(\\d+|\\*)$"));
    return form.match(header ? header->trimmed() : QString());
}

// "bytes FIRST-LAST/TOTAL" naming exactly the range asked for.
bool contentRangeMatches(const std::optional<QString>& header, qint64 first, qint64 last)
{
    const auto match = contentRange(header);
    return match.hasMatch() && match.captured(1).toLongLong() == first &&
           match.captured(2).toLongLong() == last;
}

S3Request rangeRequest(const S3FileReader::Source& source, qint64 first, qint64 end)
{
    S3Request request;
    request.bucket = source.bucket;
    request.key = source.key;
    if (source.versionID)
        request.query.insert(QStringLiteral("versionId"), *source.versionID);
    // end is exclusive while HTTP names the last byte: 0 and 100 become "bytes=0-99".
    request.addHeader("Range", "bytes=" + QByteArray::number(first) + '-' + QByteArray::number(end - 1));
    // A server that ignores Range sends more than asked: stop reading just beyond the range.
    request.maximumAnswerSize = end - first;
    return request;
}

// The answer to a ranged GET, a server that ignored the range and sent too much read as the wrong range.
S3Response rangeAnswer(S3Client& client, const S3Request& request)
{
    try {
        return client.request(request);
    } catch (const HttpError& error) {
        // No response is at hand here, so the status of a full-object answer is reported.
        if (error.kind() == HttpError::Kind::answerTooLarge)
            failWrongRange(200);
        throw;
    }
}

} // namespace

// Translates the error first, then adds the file's name to an HttpError that has none. Rethrowing
// is the way to look inside an exception_ptr; errors of other types are returned as translated.
std::exception_ptr S3FileReader::readFailure(std::exception_ptr error, const QString& path)
{
    error = S3FileSystemProvider::providerError(std::move(error), path);
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& http) {
        if (http.itemName().isEmpty())
            return std::make_exception_ptr(http.aboutItem(S3FileSystemProvider::itemName(path)));
    } catch (...) {
    }
    return error;
}

S3FileReader::S3FileReader(std::shared_ptr<S3Client> client, Source source, S3Limits limits)
    : m_client(std::move(client)), m_source(std::move(source)), m_limits(limits)
{}

S3FileReader::S3FileReader(std::shared_ptr<S3Client> client, Source source, S3Limits limits,
                           QByteArray firstChunk)
    : S3FileReader(std::move(client), std::move(source), limits)
{
    // The size has to be read before the chunk is moved away; fetching then goes on at the first
    // byte not yet held.
    m_nextOffset = firstChunk.size();
    m_firstChunk = std::move(firstChunk);
}

S3FileReader::~S3FileReader()
{
    // All tasks are told to stop before the first is destroyed, so they wind down together rather
    // than one after another.
    for (auto& task : m_chunksInFlight)
        task->cancel();
    if (m_streamed)
        m_streamed->cancel();
}

S3FileReader::FirstRange S3FileReader::openFirstRange(S3Client& client, const Source& source,
                                                      qint64 chunkSize)
{
    S3Response response;
    try {
        response = rangeAnswer(client, rangeRequest(source, 0, chunkSize));
    } catch (const S3Error& error) {
        if (error.kind() == S3Error::Kind::requestFailed && error.statusCode() == 404)
            return {};
        // An empty object has no byte 0, so even the first range can't be satisfied; the caller
        // gets an outcome instead of an error.
        if (error.kind() == S3Error::Kind::requestFailed && error.statusCode() == 416)
            return {FirstRange::Outcome::unsatisfiable, {}, 0, std::nullopt};
        throw;
    }
    FirstRange range{FirstRange::Outcome::read, std::move(response.body), 0,
                     response.header(QStringLiteral("etag"))};
    const qint64 received = range.chunk.size();
    if (response.statusCode == 206) {
        // "bytes 0-LAST/TOTAL": the whole chunk, or all of a smaller object.
        const auto match = contentRange(response.header(QStringLiteral("content-range")));
        // A total of "*" converts to 0 and is refused like a missing header. With a chunk size of
        // 100, an object of 250 bytes must answer "bytes 0-99/250" with 100 bytes, and one of 40
        // bytes "bytes 0-39/40" with 40.
        const qint64 total = match.hasMatch() ? match.captured(3).toLongLong() : -1;
        if (total <= 0 || match.captured(1).toLongLong() != 0 ||
            match.captured(2).toLongLong() != qMin(total, chunkSize) - 1 ||
            received != qMin(total, chunkSize))
            failWrongRange(response.statusCode);
        range.size = total;
    } else if (response.statusCode == 200) {
        // A server that serves no ranges sends the whole object, which fits in the chunk or was refused
        // above.
        range.size = received;
    } else {
        failWrongRange(response.statusCode);
    }
    return range;
}

QByteArray S3FileReader::fetch(const std::shared_ptr<S3Client>& client, const Source& source, qint64 first,
                               qint64 end)
{
    S3Request request = rangeRequest(source, first, end);
    // Makes the server refuse the range when the object was replaced since its ETag was read, so
    // that chunks of two contents aren't joined.
    if (source.etag)
        request.addHeader("If-Match", source.etag->toUtf8());
    S3Response response = rangeAnswer(*client, request);
    const qint64 last = end - 1;
    const qint64 wanted = end - first;
    // A plain 200 is acceptable only when the range is the entire object, since its body then
    // holds the same bytes.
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
        // Stays set after the end or a failure, when m_streamed is empty, so a later call returns
        // nothing instead of starting the object over.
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
        std::rethrow_exception(readFailure(std::current_exception(), m_source.path));
    }
}

void S3FileReader::startFetches()
{
    const qint64 size = *m_source.sizeInBytes;
    while (m_chunksInFlight.size() < std::size_t(qMax(1, m_limits.requestsInFlight)) && m_nextOffset < size) {
        const qint64 first = m_nextOffset;
        // For 250 bytes in chunks of 100 the ranges are 0 to 100, 100 to 200 and 200 to 250.
        // Comparing the remainder avoids an addition that could overflow.
        const qint64 end = size - first > m_limits.chunkSize ? first + m_limits.chunkSize : size;
        m_chunksInFlight.push_back(std::make_unique<S3BackgroundTask<QByteArray>>(
            [client = m_client, source = m_source, first, end] {
                return fetch(client, source, first, end);
            }));
        m_nextOffset = end;
    }
}

std::optional<QByteArray> S3FileReader::next()
{
    if (!m_source.sizeInBytes)
        return nextStreamed();
    // The ranges after the first start before it is handed out, so that the caller's writing overlaps them.
    startFetches();
    if (m_firstChunk) {
        auto chunk = std::move(*m_firstChunk);
        m_firstChunk.reset();
        if (!chunk.isEmpty())
            return chunk;
    }
    if (m_chunksInFlight.empty())
        return std::nullopt;
    // The front holds the lowest range, so chunks come out in file order whichever request
    // finishes first.
    const auto task = std::move(m_chunksInFlight.front());
    m_chunksInFlight.pop_front();
    try {
        return task->wait();
    } catch (...) {
        std::rethrow_exception(readFailure(std::current_exception(), m_source.path));
    }
}

} // namespace Pallesk
