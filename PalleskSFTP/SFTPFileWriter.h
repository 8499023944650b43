#pragma once

#include "FileWriter.h"
#include "SFTPConnection.h"

#include <QString>

#include <memory>

namespace Pallesk {

// Writes one file under a hidden temporary name in the target's folder and puts it in place at finish():
// an existing target stays whole until the new one is, and cancel() removes only the temporary. Each chunk
// goes out as concurrent WRITEs of at most one chunk length.
class SFTPFileWriter final : public FileWriter {
public:
    // Opens the temporary file. Throws the provider's error for the target path.
    [[nodiscard]] static std::unique_ptr<SFTPFileWriter> open(std::shared_ptr<SFTPConnection> connection,
                                                              const QString& targetPath);
    ~SFTPFileWriter() override;

    void write(const QByteArray& chunk) override;
    void finish() override;
    void cancel() noexcept override;

    [[nodiscard]] const QString& temporaryPath() const { return m_temporaryPath; }

private:
    SFTPFileWriter(std::shared_ptr<SFTPConnection> connection, QByteArray handle, QString path,
                   QString temporaryPath);
    void closeHandle();

    std::shared_ptr<SFTPConnection> m_connection;
    QByteArray m_handle;
    QString m_path;
    QString m_temporaryPath;
    quint64 m_offset = 0;
    bool m_done = false;
};

} // namespace Pallesk
