/*
 * Incoming bytes collect in a buffer, and each time a full part is there it is cut off and handed
 * to a background task. The first full part also starts the multipart upload, so a set upload
 * identifier is what tells finishing and cancelling which kind of upload they face. Results are
 * collected from the oldest task first, which holds writing back once enough parts are in flight.
 * Finishing sends the rest, waits for the tasks and then asks S3 to join the parts. The writer
 * counts as ended only after that succeeds, so a failed finish still leaves the destructor to
 * cancel.
 */
#include "S3FileWriter.h"

#include "ByteCountFormatter.h"
#include "FileSystemProviderError.h"
#include "S3Client.h"
#include "S3Error.h"
#include "S3FileSystemProvider.h"
#include "S3XMLElement.h"

#include <algorithm>

namespace Pallesk {

namespace {

S3Request writerRequest(const S3FileWriter::Target& target, QByteArray method)
{
    S3Request request;
    request.method = std::move(method);
    request.bucket = target.bucket;
    request.key = target.key;
    return request;
}

QString tooLargeReason()
{
    return QStringLiteral("S3 can’t store a file larger than 5 TB.");
}

// Goes by the HTTP status alone, whatever error code the answer carries.
bool isRefusedAsTooLarge(const S3Error& error)
{
    return error.kind() == S3Error::Kind::requestFailed && error.statusCode() == 413;
}

} // namespace

// An exception pointer can't be inspected directly, so it is rethrown here to learn its type.
// Whatever matches no case falls through to the last line and keeps its original error. The flag
// picks the size to name: all bytes written so far, or the size of one part.
std::exception_ptr S3FileWriter::uploadFailure(std::exception_ptr error, bool wholeFile) const
{
    try {
        std::rethrow_exception(error);
    } catch (const S3Error& s3) {
        if (isRefusedAsTooLarge(s3))
            return std::make_exception_ptr(FileSystemProviderError::operationFailed(
                m_target.path,
                wholeFile ? QStringLiteral("The server refused the file as too large (%1).")
                                .arg(ByteCountFormatter::string(m_written))
                          : QStringLiteral("The server refused the upload’s parts of %1 as too large.")
                                .arg(ByteCountFormatter::string(m_partSize))));
        if (s3.isRetryable())
            return S3FileSystemProvider::providerError(error, m_target.path);
    } catch (...) {
    }
    return error;
}

S3FileWriter::S3FileWriter(std::shared_ptr<S3Client> client, Target target, qint64 partSize, S3Limits limits)
    : m_client(std::move(client)), m_target(std::move(target)), m_partSize(partSize), m_limits(limits)
{}

S3FileWriter::~S3FileWriter()
{
    if (!m_ended)
        cancel();
}

void S3FileWriter::write(const QByteArray& chunk)
{
    // Counted before anything of this chunk is buffered or sent, so the chunk that crosses the
    // limit is refused whole; a file of exactly the limit passes.
    m_written += chunk.size();
    if (m_written > m_limits.maximumObjectSize)
        throw FileSystemProviderError::operationFailed(m_target.path, tooLargeReason());
    m_buffer.append(chunk);
    try {
        // One chunk may fill several parts. With 16 MiB parts, a first chunk of 40 MiB sends two
        // parts and leaves 8 MiB in the buffer for the next write or for finish.
        while (m_buffer.size() >= m_partSize) {
            // Both halves get storage of their own, so an uploaded part is freed once its request ends.
            QByteArray part(m_buffer.constData(), m_partSize);
            m_buffer = QByteArray(m_buffer.constData() + m_partSize, m_buffer.size() - m_partSize);
            uploadPart(std::move(part));
        }
    } catch (...) {
        std::rethrow_exception(uploadFailure(std::current_exception(), false));
    }
}

QString S3FileWriter::startUploadIfNeeded()
{
    if (m_uploadID)
        return *m_uploadID;
    S3Request request = writerRequest(m_target, "POST");
    request.query.insert(QStringLiteral("uploads"), QString());
    // The object's content type is fixed when the upload starts; neither the parts nor the
    // completion can set it later.
    request.addHeader("Content-Type", m_target.contentType.toUtf8());
    const S3Response response = m_client->request(request);
    const auto root = S3XMLElement::parse(response.body);
    const auto uploadID = root ? root->child(QStringLiteral("UploadId")) : std::nullopt;
    if (!uploadID)
        throw S3Error::requestFailed(response.statusCode, std::nullopt,
                                     QStringLiteral("S3 didn’t start the upload."));
    m_uploadID = uploadID->text;
    return *m_uploadID;
}

void S3FileWriter::uploadPart(QByteArray bytes)
{
    // Checked before a number is taken or an upload started. With 10,000 parts of 16 MiB the last
    // byte that fits is at 156.25 GiB, so a larger file needs a larger part size from the
    // constructor on.
    if (m_nextPartNumber > m_limits.maximumPartCount)
        throw FileSystemProviderError::operationFailed(
            m_target.path, QStringLiteral("S3 can’t store a file in more than %L1 parts of this size.")
                               .arg(m_limits.maximumPartCount));
    const QString uploadID = startUploadIfNeeded();
    const qint64 number = m_nextPartNumber++;
    S3Request request = writerRequest(m_target, "PUT");
    request.query.insert(QStringLiteral("partNumber"), QString::number(number));
    request.query.insert(QStringLiteral("uploadId"), uploadID);
    request.body = std::move(bytes);
    // The task captures copies and not the writer itself, so it reads none of the writer's fields
    // while later writes change them.
    m_partsInFlight.push_back(std::make_unique<S3BackgroundTask<Part>>([client = m_client, request, number] {
        const S3Response response = client->request(request);
        const auto etag = response.header(QStringLiteral("etag"));
        if (!etag)
            throw S3Error::requestFailed(response.statusCode, std::nullopt,
                                         QStringLiteral("S3 didn’t confirm part %1.").arg(number));
        return Part{number, *etag};
    }));
    // With a limit of 4, parts 1 to 3 return at once; adding part 4 makes this call wait for part
    // 1, which leaves three in flight. The lower bound of 1 makes a limit of zero or less upload
    // one part at a time.
    if (m_partsInFlight.size() < std::size_t(qMax(1, m_limits.requestsInFlight)))
        return;
    const auto oldest = std::move(m_partsInFlight.front());
    m_partsInFlight.pop_front();
    m_completedParts.append(oldest->wait());
}

void S3FileWriter::sendCompletion()
{
    // S3 wants the parts in ascending order. Pairs compare by their number first, and as integers,
    // so part 10 comes after part 9.
    std::sort(m_completedParts.begin(), m_completedParts.end());
    QString document = QStringLiteral("<CompleteMultipartUpload>");
    // The ETag is filled in last, so a percent sign in it can't be taken for a placeholder. It is
    // escaped because S3 puts quotes around ETags.
    for (const auto& [number, etag] : m_completedParts)
        document += QStringLiteral("<Part><PartNumber>%1</PartNumber><ETag>%2</ETag></Part>")
                        .arg(number)
                        .arg(xmlEscaped(etag));
    document += QStringLiteral("</CompleteMultipartUpload>");
    S3Request request = writerRequest(m_target, "POST");
    request.query.insert(QStringLiteral("uploadId"), *m_uploadID);
    request.addHeader("Content-Type", "application/xml");
    request.body = document.toUtf8();
    // S3 can answer a completion with status 200 and still report an error in the body.
    request.successMayHoldError = true;
    (void)m_client->request(request);
}

void S3FileWriter::finish()
{
    // No upload identifier means that no part was ever filled, so the buffer holds the entire
    // file. An empty file takes this path too and is stored as an empty object.
    const bool wholeFile = !m_uploadID;
    try {
        if (!m_uploadID) {
            S3Request request = writerRequest(m_target, "PUT");
            request.addHeader("Content-Type", m_target.contentType.toUtf8());
            request.body = m_buffer;
            request.successMayHoldError = true;
            (void)m_client->request(request);
        } else {
            // The buffer is empty here when the size is an exact multiple of the part size.
            // Otherwise the rest becomes the last part, the one part that may be shorter than the
            // others.
            if (!m_buffer.isEmpty()) {
                uploadPart(std::exchange(m_buffer, QByteArray()));
            }
            // Completion has to name the ETag of each part, so all tasks must have delivered
            // theirs first.
            while (!m_partsInFlight.empty()) {
                m_completedParts.append(m_partsInFlight.front()->wait());
                m_partsInFlight.pop_front();
            }
            sendCompletion();
        }
        m_ended = true;
    } catch (const S3Error& error) {
        // The name itself is refused: nothing was stored, and the user can choose another.
        if (error.kind() == S3Error::Kind::requestFailed && error.code() == QStringLiteral("KeyTooLongError"))
            throw FileSystemProviderError::operationFailed(m_target.path,
                                                           QStringLiteral("The name is too long for S3."));
        if (isRefusedAsTooLarge(error))
            std::rethrow_exception(uploadFailure(std::current_exception(), wholeFile));
        std::rethrow_exception(S3FileSystemProvider::providerError(std::current_exception(), m_target.path));
    } catch (...) {
        std::rethrow_exception(S3FileSystemProvider::providerError(std::current_exception(), m_target.path));
    }
}

void S3FileWriter::cancel() noexcept
{
    // Set first, so the destructor doesn't cancel a second time.
    m_ended = true;
    // Every task is told to stop before the first one is destroyed.
    for (auto& task : m_partsInFlight)
        task->cancel();
    m_partsInFlight.clear();
    if (!m_uploadID)
        return;
    try {
        // Sent even when the caller's job was cancelled: the abort must not be cut short.
        CurrentCancellation::Scope scope{CancellationToken()};
        S3Request request = writerRequest(m_target, "DELETE");
        request.query.insert(QStringLiteral("uploadId"), *m_uploadID);
        (void)m_client->request(request);
    } catch (...) {
        // The outcome of the abort does not matter to the caller.
    }
}

} // namespace Pallesk
