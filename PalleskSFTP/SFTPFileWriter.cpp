#include "SFTPFileWriter.h"

#include "FileSystemProviderError.h"
#include "LeftTemporaryStore.h"
#include "ProviderPath.h"
#include "SFTPFileSystemProvider.h"
#include "TransferHiddenName.h"

#include <QList>

#include <algorithm>

namespace Pallesk {

namespace {

QByteArray handlePayload(const QByteArray& handle)
{
    QByteArray payload;
    SFTPWire::appendLengthPrefixed(payload, handle);
    return payload;
}

QByteArray pathPayload(const QString& path)
{
    QByteArray payload;
    SFTPWire::appendString(payload, path);
    return payload;
}

} // namespace

std::unique_ptr<SFTPFileWriter> SFTPFileWriter::open(std::shared_ptr<SFTPConnection> connection,
                                                     const QString& targetPath, const QString& providerID)
{
    const QString path = ProviderPath::normalize(targetPath);
    const auto parent = ProviderPath::parent(path).value_or(QStringLiteral("/"));
    const QString name = ProviderPath::lastComponent(path);
    // A target that has a hidden name already (the transfer engine's, while it replaces an item) is written
    // in place: hiding it again would leave a doubly hidden name behind.
    const QString temporary = TransferHiddenName::isHiddenName(name)
                                  ? path
                                  : ProviderPath::join(parent, TransferHiddenName::make(name));
    QByteArray payload;
    SFTPWire::appendString(payload, temporary);
    SFTPWire::appendUInt32(payload, SFTPOpenFlags::write | SFTPOpenFlags::create | SFTPOpenFlags::truncate);
    SFTPWire::appendEmptyAttributes(payload);
    QByteArray handle;
    try {
        const auto response = connection->request(SFTPPacketType::open, payload);
        if (response.kind != SFTPResponse::Kind::handle)
            SFTPConnection::throwUnexpected(response);
        handle = response.bytes;
    } catch (...) {
        SFTPFileSystemProvider::throwProviderError(std::current_exception(), targetPath);
    }
    return std::unique_ptr<SFTPFileWriter>(
        new SFTPFileWriter(std::move(connection), handle, path, temporary, providerID));
}

SFTPFileWriter::SFTPFileWriter(std::shared_ptr<SFTPConnection> connection, QByteArray handle, QString path,
                               QString temporaryPath, QString providerID)
    : m_connection(std::move(connection)), m_handle(std::move(handle)), m_path(std::move(path)),
      m_temporaryPath(std::move(temporaryPath)), m_providerID(std::move(providerID))
{}

SFTPFileWriter::~SFTPFileWriter()
{
    if (!m_done)
        cancel();
}

void SFTPFileWriter::write(const QByteArray& chunk)
{
    if (chunk.isEmpty())
        return;
    try {
        sendPieces(chunk);
        collectReplies(windowLength);
    } catch (...) {
        SFTPFileSystemProvider::throwProviderError(diskFullOr(std::current_exception()), m_path);
    }
}

// OpenSSH's server answers a write to a full disk with a bare "Failure". Where it can tell the free space,
// less room than the refused bytes means the disk is full, which is what the user should hear.
std::exception_ptr SFTPFileWriter::diskFullOr(std::exception_ptr error) const
{
    try {
        std::rethrow_exception(error);
    } catch (const SFTPStatus& status) {
        if (!status.is(SFTPStatusCode::failure) ||
            !m_connection->hasExtension(QString::fromLatin1(SFTPWire::statvfsExtension)))
            return error;
        try {
            const auto folder = ProviderPath::parent(m_temporaryPath).value_or(QStringLiteral("/"));
            const auto available = m_connection->statvfs(folder);
            if (available && *available < std::max<quint64>(m_sentEnd - m_offset, 1))
                return std::make_exception_ptr(FileSystemProviderError::operationFailed(
                    m_path, QStringLiteral("The server’s disk is full.")));
        } catch (...) {
            // No answer about the space: the server's own words stand.
        }
    } catch (...) {
    }
    return error;
}

void SFTPFileWriter::sendPieces(const QByteArray& chunk)
{
    for (qsizetype at = 0; at < chunk.size(); at += SFTPFileSystemProvider::chunkLength) {
        const auto length = std::min<qsizetype>(chunk.size() - at, SFTPFileSystemProvider::chunkLength);
        QByteArray payload = handlePayload(m_handle);
        SFTPWire::appendUInt64(payload, m_sentEnd);
        SFTPWire::appendLengthPrefixed(payload, chunk.mid(at, length));
        auto reply = m_connection->send(SFTPPacketType::write, payload);
        m_sentEnd += quint64(length);
        m_inFlight.push_back({std::move(reply), m_sentEnd});
    }
}

void SFTPFileWriter::collectReplies(quint64 allowed)
{
    std::exception_ptr failure;
    while (!m_inFlight.empty() && (failure || m_sentEnd - m_offset > allowed)) {
        InFlight piece = std::move(m_inFlight.front());
        m_inFlight.pop_front();
        try {
            SFTPConnection::throwUnlessOk(piece.reply.get());
            if (!failure)
                m_offset = piece.end;
        } catch (...) {
            // Every piece sent ends before the first refusal is reported.
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

void SFTPFileWriter::closeHandle()
{
    SFTPConnection::throwUnlessOk(m_connection->request(SFTPPacketType::close, handlePayload(m_handle)));
}

void SFTPFileWriter::finish()
{
    try {
        collectReplies(0);
    } catch (...) {
        // Asked before the temporary goes, which frees what it took.
        const auto error = diskFullOr(std::current_exception());
        cancel();
        SFTPFileSystemProvider::throwProviderError(error, m_path);
    }
    try {
        closeHandle();
        m_done = true;
        if (m_temporaryPath == m_path) {
            // Written in place.
        } else if (m_connection->hasExtension(QString::fromLatin1(SFTPWire::posixRenameExtension))) {
            QByteArray payload;
            SFTPWire::appendString(payload, QString::fromLatin1(SFTPWire::posixRenameExtension));
            SFTPWire::appendString(payload, m_temporaryPath);
            SFTPWire::appendString(payload, m_path);
            SFTPConnection::throwUnlessOk(m_connection->request(SFTPPacketType::extended, payload));
        } else {
            const auto removed = m_connection->request(SFTPPacketType::remove, pathPayload(m_path));
            if (removed.kind == SFTPResponse::Kind::status && !removed.status->is(SFTPStatusCode::noSuchFile))
                SFTPConnection::throwUnlessOk(removed);
            QByteArray payload;
            SFTPWire::appendString(payload, m_temporaryPath);
            SFTPWire::appendString(payload, m_path);
            SFTPConnection::throwUnlessOk(m_connection->request(SFTPPacketType::rename, payload));
        }
    } catch (...) {
        const auto error = diskFullOr(std::current_exception());
        m_done = true;
        removeTemporary();
        SFTPFileSystemProvider::throwProviderError(error, m_path);
    }
}

void SFTPFileWriter::removeTemporary() noexcept
{
    try {
        (void)m_connection->request(SFTPPacketType::remove, pathPayload(m_temporaryPath));
        return;
    } catch (...) {
    }
    // Only a failure to reach the server gets here (a refusal is an answer).
    try {
        LeftTemporaryStore::shared().remember(
            {m_providerID, m_temporaryPath, qint64(m_offset), qint64(std::max(m_offset, m_sentEnd))});
    } catch (...) {
    }
}

void SFTPFileWriter::cancel() noexcept
{
    if (m_done)
        return;
    m_done = true;
    try {
        (void)m_connection->request(SFTPPacketType::close, handlePayload(m_handle));
    } catch (...) {
    }
    removeTemporary();
}

} // namespace Pallesk
