/*
 * Downloads one file as a sequence of byte pieces, fetching ahead when its size is known. A call
 * of next tops up the queue of ranges, each fetched by a thread of its own, and then waits for the
 * oldest, so pieces come out in file order whichever range finishes first. A thread hands its
 * result over through its shared Range; the reader's own members have no lock, so next must not
 * run on two threads at once. Without a size, one GET is passed on piece by piece.
 */
#include "WebDAVFileReader.h"

#include "HttpError.h"
#include "Jobs.h"
#include "ProviderPath.h"
#include "TransferError.h"
#include "WebDAVError.h"

#include <condition_variable>
#include <exception>
#include <mutex>

namespace Pallesk {

// What a range's thread shares with the reader. The bounds are inclusive and set before the thread
// starts, so they are read without the mutex, which guards done, body and error.
struct WebDAVFileReader::Range {
    qint64 first = 0;
    qint64 last = 0;
    CancellationToken token;
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    QByteArray body;
    std::exception_ptr error;
};

namespace {

// "bytes FIRST-LAST/TOTAL" naming exactly the asked bytes.
bool contentRangeMatches(const std::optional<QByteArray>& header, qint64 first, qint64 last)
{
    if (!header)
        return false;
    // The "/" ends the compared text so that a longer number can't pass: asked for 0-99, "bytes
    // 0-999/5000" doesn't match.
    const QByteArray expected = "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/';
    return header->trimmed().startsWith(expected);
}

// The TOTAL of "bytes FIRST-LAST/TOTAL" beginning at the asked first byte: the file's size now.
std::optional<qint64> totalOfRangeFrom(const std::optional<QByteArray>& header, qint64 first)
{
    if (!header)
        return std::nullopt;
    const QByteArray text = header->trimmed();
    const QByteArray start = "bytes " + QByteArray::number(first) + '-';
    const qsizetype slash = text.indexOf('/');
    if (!text.startsWith(start) || slash < 0)
        return std::nullopt;
    bool isNumber = false;
    const qint64 total = text.mid(slash + 1).toLongLong(&isNumber);
    return isNumber ? std::optional<qint64>(total) : std::nullopt;
}

QByteArray fetchRange(WebDAVClient& client, const QString& path, qint64 first, qint64 last, qint64 fileSize)
{
    auto transfer = client.start(client.makeRequest("GET", client.url(path, false),
                                                    {{"Range", WebDAVFileReader::rangeHeader(first, last)}}));
    const auto& head = transfer->head();
    const int status = head.statusCode;
    // The file now ends before the size it had when the read began: in this range (its shorter range comes
    // back), or before it (no byte left from there; at the first range, a file emptied meanwhile, which a
    // server may answer with 416 or with the whole, shorter file). What arrived is the ranges handed out
    // before it.
    const auto contentRange = head.header("content-range");
    // Example: the read began with 10485760 bytes and the file now has 9437184. The second range
    // asks for 8388608-10485759, gets "bytes 8388608-9437183/9437184", and the smaller total makes
    // it readEndedEarly.
    const auto total = status == 206 && !contentRangeMatches(contentRange, first, last)
                           ? totalOfRangeFrom(contentRange, first)
                           : std::nullopt;
    bool lengthKnown = false;
    const qint64 wholeLength = head.header("content-length").value_or(QByteArray()).toLongLong(&lengthKnown);
    const bool shorterWhole = status == 200 && first == 0 && lengthKnown && wholeLength < fileSize;
    if (status == 416 || shorterWhole || (total && *total < fileSize))
        throw TransferError::readEndedEarly(ProviderPath::lastComponent(path), first, fileSize);
    client.throwForStatus(status, path);
    const bool partial = status == 206 && contentRangeMatches(head.header("content-range"), first, last);
    // A 200 sends the file from byte 0 whatever range was asked, so it serves only when that range
    // is the whole file, one of at most 8 MiB.
    const bool whole = status == 200 && first == 0 && last == fileSize - 1;
    if (!partial && !whole)
        throw WebDAVError::requestFailed(status);
    const qint64 length = last - first + 1;
    QByteArray body;
    body.reserve(length);
    while (auto piece = transfer->next()) {
        // Checked before appending, so a longer answer never grows the body past the reserved
        // length; a shorter one is caught after the loop.
        if (body.size() + piece->size() > length)
            throw WebDAVError::requestFailed(status);
        body.append(*piece);
    }
    if (body.size() != length)
        throw WebDAVError::requestFailed(status);
    return body;
}

} // namespace

WebDAVFileReader::WebDAVFileReader(WebDAVClientPtr client, QString path, std::optional<qint64> sizeInBytes)
    : m_client(std::move(client)), m_path(std::move(path)), m_size(sizeInBytes)
{}

WebDAVFileReader::~WebDAVFileReader()
{
    finishReading();
}

QByteArray WebDAVFileReader::rangeHeader(qint64 first, qint64 last)
{
    return "bytes=" + QByteArray::number(first) + '-' + QByteArray::number(last);
}

void WebDAVFileReader::startRanges()
{
    // 20971520 bytes give 0-8388607, 8388608-16777215 and 16777216-20971519. Finished ranges stay
    // queued until taken, which bounds the read-ahead at four ranges, 32 MiB.
    while (m_nextOffset < *m_size && m_inFlight.size() < rangesInFlight) {
        auto range = std::make_shared<Range>();
        range->first = m_nextOffset;
        range->last = std::min(m_nextOffset + rangeSize, *m_size) - 1;
        m_nextOffset = range->last + 1;
        m_inFlight.push_back(range);
        // The thread holds the range, the client and the path but not the reader: finishReading
        // cancels without waiting, so a thread may still be ending when the reader is gone.
        Jobs::startThread(range->token, [range, client = m_client, path = m_path, size = *m_size] {
            QByteArray body;
            std::exception_ptr error;
            // done must be set after a failure too, or the consumer would wait on; so the
            // exception is carried over and rethrown there.
            try {
                body = fetchRange(*client, path, range->first, range->last, size);
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard lock(range->mutex);
            range->body = std::move(body);
            range->error = error;
            range->done = true;
            range->changed.notify_all();
        });
    }
}

std::optional<QByteArray> WebDAVFileReader::next()
{
    // A connection that breaks or stalls is told about the file, as every other failure of a copy is.
    try {
        return nextPiece();
    } catch (const HttpError& error) {
        if (!error.itemName().isEmpty())
            throw;
        throw error.aboutItem(ProviderPath::lastComponent(m_path));
    }
}

std::optional<QByteArray> WebDAVFileReader::nextPiece()
{
    if (m_isFinished)
        return std::nullopt;
    if (!m_size)
        return nextOfUnknownSize();
    startRanges();
    if (m_inFlight.empty())
        return std::nullopt;
    const auto range = m_inFlight.front();
    m_inFlight.pop_front();

    const auto consumer = CurrentCancellation::token();
    // Registered before the mutex is taken, since the callback locks it too. That lock keeps a
    // cancellation from falling between the wait's check and its sleep, where the wake-up would be
    // lost.
    auto wake = consumer.onCancel([range] {
        std::lock_guard lock(range->mutex);
        range->changed.notify_all();
    });
    std::unique_lock lock(range->mutex);
    range->changed.wait(lock, [&] { return range->done || consumer.isCancelled(); });
    // This range has already left the queue, so finishReading wouldn't cancel it.
    if (!range->done) {
        lock.unlock();
        range->token.cancel();
        finishReading();
        throw CancellationError();
    }
    if (range->error) {
        lock.unlock();
        finishReading();
        std::rethrow_exception(range->error);
    }
    QByteArray body = std::move(range->body);
    if (range->last == *m_size - 1 && m_inFlight.empty() && m_nextOffset >= *m_size)
        m_isFinished = true;
    return body;
}

std::optional<QByteArray> WebDAVFileReader::nextOfUnknownSize()
{
    if (!m_wholeFile) {
        m_wholeFile = m_client->start(m_client->makeRequest("GET", m_client->url(m_path, false)));
        const int status = m_wholeFile->head().statusCode;
        m_client->throwForStatus(status, m_path);
        if (status != 200)
            throw WebDAVError::requestFailed(status);
    }
    auto piece = m_wholeFile->next();
    if (!piece)
        finishReading();
    return piece;
}

// Can be called again, as the destructor does after an error: the queue is then empty and the
// transfer null.
void WebDAVFileReader::finishReading()
{
    m_isFinished = true;
    for (const auto& range : m_inFlight)
        range->token.cancel();
    m_inFlight.clear();
    m_wholeFile.reset();
}

} // namespace Pallesk
