/*
 * Passes a source's chunks through unchanged while counting their bytes, and compares the count
 * with the expected size once the source reports its end.
 */
#include "ExpectedLengthStream.h"

#include "TransferError.h"

namespace Pallesk {

ExpectedLengthStream::ExpectedLengthStream(FileChunkStream source, QString name,
                                           std::optional<qint64> expectedBytes)
    : m_source(std::move(source)), m_name(std::move(name)), m_expectedBytes(expectedBytes)
{}

std::optional<qint64> ExpectedLengthStream::expectedSizeOf(const FileItem& item)
{
    if (item.isSymbolicLink)
        return std::nullopt;
    return item.sizeInBytes;
}

FileChunkStream ExpectedLengthStream::forItem(FileChunkStream source, const FileItem& item)
{
    return std::make_unique<ExpectedLengthStream>(std::move(source), item.name, expectedSizeOf(item));
}

void ExpectedLengthStream::checkEnd(const QString& name, qint64 receivedBytes,
                                    std::optional<qint64> expectedBytes)
{
    // With 100 bytes expected, 99 throw, while 100 or 120 pass.
    if (expectedBytes && receivedBytes < *expectedBytes)
        throw TransferError::readEndedEarly(name, receivedBytes, *expectedBytes);
}

std::optional<QByteArray> ExpectedLengthStream::next()
{
    auto chunk = m_source->next();
    if (chunk) {
        m_receivedBytes += chunk->size();
        return chunk;
    }
    // Reached just when the source gives no chunk; an exception from the source leaves before this
    // check, so the caller sees that error instead.
    checkEnd(m_name, m_receivedBytes, m_expectedBytes);
    return chunk;
}

} // namespace Pallesk
