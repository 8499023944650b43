#include "FTPFileWriter.h"

#include "Error.h"
#include "FTPBytePipe.h"
#include "FTPError.h"
#include "FTPRequestErrors.h"
#include "LeftTemporaryStore.h"
#include "ProviderPath.h"
#include "TransferHiddenName.h"

#include <curl/curl.h>
#include <pthread.h>

#include <chrono>

namespace Pallesk {

FTPFileWriter::FTPFileWriter(FTPClientPtr client, QString path, std::optional<qint64> sizeInBytes)
    : m_client(std::move(client)), m_path(std::move(path)), m_sizeInBytes(sizeInBytes),
      m_pipe(std::make_shared<FTPBytePipe>())
{
    // A target with a hidden name already (the transfer engine's, while it replaces) is written in place.
    const auto name = ProviderPath::lastComponent(m_path);
    m_temporaryPath = TransferHiddenName::isHiddenName(name)
                          ? m_path
                          : ProviderPath::join(ProviderPath::parent(m_path).value_or(ProviderPath::root()),
                                               TransferHiddenName::make(name));
}

FTPFileWriter::~FTPFileWriter()
{
    if (!m_ended)
        cancel();
}

void FTPFileWriter::startUploadIfNeeded()
{
    if (m_uploadStarted || m_ended)
        return;
    m_uploadStarted = true;
    m_upload = std::thread([this] {
        pthread_setname_np(pthread_self(), "ftp-pipe");
        const CurrentCancellation::Scope scope(m_uploadToken);
        // The temporary takes the file's name in the same request once it is stored: no request of its own
        // for each file, and libcurl's folder changes stay as they are.
        const QStringList rename =
            m_temporaryPath == m_path
                ? QStringList()
                : QStringList{QStringLiteral("RNFR ") + m_temporaryPath, QStringLiteral("RNTO ") + m_path};
        try {
            m_client->perform([&](FTPConnection& connection, FTPCancellation& cancellation) {
                try {
                    connection.upload(m_temporaryPath, m_sizeInBytes, *m_pipe, cancellation, rename);
                } catch (...) {
                    m_bytesTaken = connection.lastRequest().bytesTaken;
                    m_bytesAcknowledged = connection.lastRequest().bytesAcknowledged;
                    throw;
                }
            });
            m_renamed = !rename.isEmpty();
        } catch (const FTPRequestFailure& failure) {
            // Stored, but not renamed: finish() tries it again the long way.
            const bool stored = failure.code() == CURLE_QUOTE_ERROR && failure.reply().lastLineWithCode(226);
            if (stored) {
                m_bytesAcknowledged = m_bytesTaken;
            } else {
                m_uploadError = reasonForCut(failure);
                if (!m_uploadError)
                    m_uploadError =
                        FTPRequestErrors::mapRequestFailure(failure, m_path, m_client->destination().host);
            }
        } catch (...) {
            m_uploadError = std::current_exception();
        }
        m_uploadEndedAt = QDateTime::currentDateTimeUtc();
        m_pipe->stopReading();
    });
}

// Over TLS an upload the server cut (its disk full) fails in sending without the server's reason: that is on
// the control connection, which libcurl closed unread and which can't be read past its TLS session. A server
// that still answers is asked again with a small append to the temporary (which goes anyway): a full disk
// refuses it the same way, now with its reply ("451 Failure writing to local file."), as one TLS record is
// read whole before the server stops reading. An append cut again is tried once more.
std::exception_ptr FTPFileWriter::reasonForCut(const FTPRequestFailure& failure)
{
    const auto isCutWhileSending = [](const FTPRequestFailure& cut) {
        return (cut.code() == CURLE_SEND_ERROR || cut.code() == CURLE_RECV_ERROR) && cut.reply().code < 400;
    };
    if (m_client->destination().security == FTPSecurity::none || !isCutWhileSending(failure) ||
        m_bytesTaken == 0)
        return nullptr;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // What the temporary may hold from now on, should it have to be remembered.
        m_bytesTaken += cutProbeBytes;
        try {
            m_client->perform([&](FTPConnection& connection, FTPCancellation& cancellation) {
                connection.append(m_temporaryPath, QByteArray(cutProbeBytes, '\0'), cancellation);
            });
            return nullptr;
        } catch (const FTPRequestFailure& probe) {
            if (probe.reply().code >= 400)
                return FTPRequestErrors::mapReply(probe.reply(), m_path, m_client->destination().host);
            if (!isCutWhileSending(probe))
                return nullptr;
        } catch (...) {
            return nullptr;
        }
    }
    return nullptr;
}

void FTPFileWriter::waitForUpload()
{
    if (m_upload.joinable())
        m_upload.join();
}

void FTPFileWriter::write(const QByteArray& chunk)
{
    startUploadIfNeeded();
    if (m_pipe->write(chunk))
        return;
    waitForUpload();
    if (m_uploadError)
        std::rethrow_exception(m_uploadError);
    throw FTPError::serverRefused(QStringLiteral("It stopped receiving the file before it was complete."));
}

void FTPFileWriter::renameOntoPath()
{
    const auto rename = [&] {
        m_client->perform([&](FTPConnection& connection, FTPCancellation& cancellation) {
            (void)connection.performCommands(
                {QStringLiteral("RNFR ") + m_temporaryPath, QStringLiteral("RNTO ") + m_path}, cancellation);
        });
    };
    try {
        rename();
        return;
    } catch (const FTPRequestFailure& failure) {
        // A server that doesn't rename onto an existing file: delete the old one first, then once more.
        if (failure.reply().code < 500)
            std::rethrow_exception(
                FTPRequestErrors::mapRequestFailure(failure, m_path, m_client->destination().host));
    }
    try {
        m_client->perform([&](FTPConnection& connection, FTPCancellation& cancellation) {
            (void)connection.performCommands({QStringLiteral("DELE ") + m_path}, cancellation);
        });
    } catch (const FTPRequestFailure&) {
        // Nothing was there to delete; the rename below reports the real refusal.
    }
    try {
        rename();
    } catch (const FTPRequestFailure& failure) {
        std::rethrow_exception(
            FTPRequestErrors::mapRequestFailure(failure, m_path, m_client->destination().host));
    }
}

void FTPFileWriter::finish()
{
    startUploadIfNeeded();
    m_pipe->finishWriting();
    waitForUpload();
    if (m_uploadError)
        std::rethrow_exception(m_uploadError);
    if (m_temporaryPath != m_path && !m_renamed)
        renameOntoPath();
    m_ended = true;
}

void FTPFileWriter::cancel() noexcept
{
    if (m_ended)
        return;
    m_ended = true;
    if (!m_uploadStarted)
        return;
    // Nothing the upload would still send (an append asking why a cut happened) outlasts the cancel.
    m_uploadToken.cancel();
    m_pipe->finishWriting(std::make_exception_ptr(CancellationError()));
    waitForUpload();
    // The removal runs even when the caller's job was cancelled: it is what cancelling asks for.
    const CurrentCancellation::Scope scope{CancellationToken()};
    for (int attempt = 0; attempt < removalAttempts; ++attempt) {
        try {
            m_client->perform([&](FTPConnection& connection, FTPCancellation& cancellation) {
                (void)connection.performCommands({QStringLiteral("DELE ") + m_temporaryPath}, cancellation);
            });
        } catch (const FTPRequestFailure& failure) {
            // The server's answer (no such file) ends the removal; no answer leaves the file behind.
            if (attempt == 0 && failure.reply().code == 0)
                rememberTemporary();
            return;
        } catch (...) {
            if (attempt == 0)
                rememberTemporary();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
}

// The server has at least the bytes its system acknowledged (all of them once it reported the file stored)
// and at most those the upload took from the pipe, and wrote the last of them at the latest when the upload
// ended and the stall time after it had passed (a server that stopped answering may still write what it had
// received when it goes on). A file outside that, or changed later, is someone else's.
void FTPFileWriter::rememberTemporary() noexcept
{
    try {
        LeftTemporary left{m_client->destination().providerID(), m_temporaryPath,
                           std::min(m_bytesAcknowledged, m_bytesTaken), m_bytesTaken};
        left.latestModification = m_uploadEndedAt.addSecs(m_client->timeouts().stallSeconds);
        LeftTemporaryStore::shared().remember(left);
    } catch (...) {
    }
}

} // namespace Pallesk
