#pragma once

#include "CancellationToken.h"
#include "FTPClient.h"
#include "FileWriter.h"

#include <QDateTime>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <thread>

namespace Pallesk {

class FTPBytePipe;

// Writes one file on an FTP server: the upload (STOR) goes to a hidden temporary name in the same folder,
// fed through a bounded pipe from a thread of its own, and is renamed onto the path once stored (RNFR/RNTO
// after the STOR, on the same connection; finish() tries again, deleting the old file first, when the server
// refuses), so a file that is replaced stays whole until the new one is complete. Nothing is sent before the
// first write or finish; cancel() (also when the writer is dropped unfinished) ends the upload and deletes
// only the temporary file. A target whose name is a hidden name already is written in place. A temporary the
// server cannot be asked to delete (no answer) is remembered in LeftTemporaryStore for the next connection to
// remove.
class FTPFileWriter final : public FileWriter {
public:
    // path: already checked for line breaks and normalized.
    FTPFileWriter(FTPClientPtr client, QString path, std::optional<qint64> sizeInBytes);
    ~FTPFileWriter() override;

    void write(const QByteArray& chunk) override;
    void finish() override;
    void cancel() noexcept override;

    [[nodiscard]] const QString& temporaryPath() const { return m_temporaryPath; }

    static constexpr int removalAttempts = 5;
    // The append that asks a server why it cut an upload over TLS: one TLS record, more than a disk block.
    static constexpr qsizetype cutProbeBytes = 16 * 1024;

private:
    void startUploadIfNeeded();
    void waitForUpload();
    void renameOntoPath();
    void rememberTemporary() noexcept;
    // The server's own reason for an upload it cut over TLS, where it can be had; null otherwise.
    std::exception_ptr reasonForCut(const FTPRequestFailure& failure);

    FTPClientPtr m_client;
    QString m_path;
    QString m_temporaryPath;
    std::optional<qint64> m_sizeInBytes;
    std::shared_ptr<FTPBytePipe> m_pipe;
    CancellationToken m_uploadToken;
    std::thread m_upload;
    std::exception_ptr m_uploadError;
    // Of the upload that failed: what libcurl took from the pipe (and any appends that asked why it was cut),
    // and what the server's system acknowledged (written by the upload thread before it ends).
    qint64 m_bytesTaken = 0;
    qint64 m_bytesAcknowledged = 0;
    QDateTime m_uploadEndedAt; // written by the upload thread before it ends

    bool m_uploadStarted = false;
    bool m_renamed = false; // the upload's own request put the temporary in place
    bool m_ended = false;
};

} // namespace Pallesk
