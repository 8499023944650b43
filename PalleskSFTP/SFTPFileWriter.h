#pragma once

#include "FileWriter.h"
#include "SFTPConnection.h"

#include <QString>

#include <memory>

namespace Pallesk {

// Writes one file under a hidden temporary name in the target's folder and puts it in place at finish():
// an existing target stays whole until the new one is, and cancel() removes only the temporary. A target
// whose name is a hidden name already (TransferHiddenName) is written in place. Each chunk goes out as
// concurrent WRITEs of at most one chunk length. A temporary that cannot be removed because the connection
// is gone is remembered in LeftTemporaryStore under providerID, with the sizes it can have, for the next
// connection to remove.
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

private:
    SFTPFileWriter(std::shared_ptr<SFTPConnection> connection, QByteArray handle, QString path,
                   QString temporaryPath, QString providerID);
    void closeHandle();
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
    bool m_done = false;
};

} // namespace Pallesk
