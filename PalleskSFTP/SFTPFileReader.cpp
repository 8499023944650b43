/*
 * Delivers a remote file's chunks in order from a queue of READs sent ahead. nextChunk tops the
 * queue up through fillWindow, then waits for its front, which is the next chunk due. The end, a
 * failure or the destructor sets m_finished, so one CLOSE is sent and later calls return nothing.
 * There is no lock, so calls must not overlap.
 */
#include "SFTPFileReader.h"

#include "SFTPFileSystemProvider.h"
#include "SFTPProtocolError.h"

#include <algorithm>

namespace Pallesk {

namespace {

QByteArray handlePayload(const QByteArray& handle)
{
    QByteArray payload;
    SFTPWire::appendLengthPrefixed(payload, handle);
    return payload;
}

} // namespace

SFTPFileReader::SFTPFileReader(std::shared_ptr<SFTPConnection> connection, QByteArray handle, QString path,
                               quint32 readLength, int window)
    : m_connection(std::move(connection)), m_handle(std::move(handle)), m_path(std::move(path)),
      m_readLength(readLength), m_window(window)
{}

SFTPFileReader::~SFTPFileReader()
{
    if (!m_finished) {
        m_finished = true;
        m_inFlight.clear();
        close();
    }
}

void SFTPFileReader::close()
{
    // The destructor calls this and must not throw.
    try {
        (void)m_connection->send(SFTPPacketType::close, handlePayload(m_handle));
    } catch (...) {
    }
}

void SFTPFileReader::fillWindow()
{
    while (int(m_inFlight.size()) < m_currentWindow) {
        QByteArray payload = handlePayload(m_handle);
        SFTPWire::appendUInt64(payload, m_nextOffset);
        SFTPWire::appendUInt32(payload, m_readLength);
        m_inFlight.push_back({m_nextOffset, m_connection->send(SFTPPacketType::read, payload)});
        // Assumes full replies: with a length of 32768, READs start at 0, 32768 and 65536.
        m_nextOffset += m_readLength;
    }
}

std::optional<QByteArray> SFTPFileReader::nextChunk()
{
    if (m_finished)
        return std::nullopt;
    std::optional<QByteArray> bytes;
    quint64 offset = 0;
    try {
        fillWindow();
        InFlight first = std::move(m_inFlight.front());
        m_inFlight.pop_front();
        offset = first.offset;
        const SFTPResponse response = first.response.get();
        if (response.kind == SFTPResponse::Kind::data)
            bytes = response.bytes;
        else if (response.kind != SFTPResponse::Kind::status || !response.status->is(SFTPStatusCode::eof))
            SFTPConnection::throwUnexpected(response);
    } catch (...) {
        m_finished = true;
        m_inFlight.clear();
        close();
        SFTPFileSystemProvider::throwProviderError(std::current_exception(), m_path);
    }
    if (!bytes || bytes->isEmpty()) {
        m_finished = true;
        m_inFlight.clear();
        close();
        return std::nullopt;
    }
    if (quint64(bytes->size()) < m_readLength) {
        // The replies still on their way are dropped when they arrive.
        m_inFlight.clear();
        // If the READ at 32768 brings 1000 bytes, the next starts at 33768.
        m_nextOffset = offset + quint64(bytes->size());
    } else {
        // With m_window at 6 the window grows 1, 2, 4, 6.
        m_currentWindow = std::min(m_window, m_currentWindow * 2);
    }
    return bytes;
}

} // namespace Pallesk
