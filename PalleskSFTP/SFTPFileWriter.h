#pragma once

#include "FileWriter.h"
#include "SFTPConnection.h"

#include <QString>

#include <deque>
#include <memory>

namespace Pallesk {

// Writes one file under a hidden temporary name in the target's folder and puts it in place at finish():
// an existing target stays whole until the new one is, and cancel() removes only the temporary. A target
// whose name is a hidden name already (TransferHiddenName) is written in place. Each chunk goes out as WRITEs
// of at most one chunk length, and write() returns once they are sent: up to windowLength bytes stay in
// flight across chunks, so the sender never waits for a chunk's replies before sending the next one. A
// refused WRITE is reported by the write() or finish() that next collects replies; one refused for want of
// room on the server's disk (as statvfs@openssh.com tells) says that the server's disk is full. A temporary
// that cannot be removed because the connection is gone is remembered in LeftTemporaryStore under providerID,
// with the sizes it can have, for the next connection to remove.
class SFTPFileWriter final : public FileWriter {
public:
    // Opens the temporary file. Throws the provider's error for the target path.
    [[nodiscard]] static std::unique_ptr<SFTPFileWriter>
    open(std::shared_ptr<SFTPConnection> connection, const QString& targetPath, const QString& providerID);
    ~SFTPFileWriter() override;

    void write(const QByteArray& chunk) override;
    void finish() override;
    void cancel() noexcept override;

    [[nodiscard]] const QString& temporaryPath() const { return m_temporaryPath; }

    // Unanswered bytes allowed before write() waits: 16 WRITEs of one chunk length (4 MiB). A 1 GiB upload on
    // loopback against OpenSSH's sftp-server took 1.05 of OpenSSH's sftp with 4 in flight, 0.82 with 16 and
    // 0.78 with 48; a longer round trip only widens the gap the window closes.
    static constexpr quint64 windowLength = 16 * quint64(261120);

private:
    SFTPFileWriter(std::shared_ptr<SFTPConnection> connection, QByteArray handle, QString path,
                   QString temporaryPath, QString providerID);
    // WRITEs sent and not yet answered, in offset order, each with the end of its bytes.
    struct InFlight {
        SFTPConnection::PendingResponse reply;
        quint64 end = 0;
    };

    void sendPieces(const QByteArray& chunk);
    // Collects replies, oldest first, until at most `allowed` bytes are unanswered; throws the first refusal.
    void collectReplies(quint64 allowed);
    void closeHandle();
    // The error, or the disk-full error when a refused write met a server without the room for it.
    [[nodiscard]] std::exception_ptr diskFullOr(std::exception_ptr error) const;
    // Removes the temporary, remembering it when the server cannot be reached.
    void removeTemporary() noexcept;

    std::shared_ptr<SFTPConnection> m_connection;
    QByteArray m_handle;
    QString m_path;
    QString m_temporaryPath;
    QString m_providerID;
    // Bytes the server confirmed, and the end of what was sent.
    quint64 m_offset = 0;
    quint64 m_sentEnd = 0;
    std::deque<InFlight> m_inFlight;
    bool m_done = false;
};

} // namespace Pallesk
