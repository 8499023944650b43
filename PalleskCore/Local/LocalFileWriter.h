#pragma once

#include "FileWriter.h"
#include "LocalNewFile.h"
#include "UniqueFd.h"

#include <QByteArray>
#include <QString>

namespace Pallesk {

// The local writer. When the target is new, the bytes go to an anonymous file in the target's folder
// (O_TMPFILE) that finish() links under the target's name, so the file appears only when whole and a crash
// leaves nothing behind. Otherwise (or where the file system has no anonymous files) they go to a hidden
// temporary file made exclusively in the folder, which finish() renames over the target, so an existing file
// is replaced only by a whole new one. cancel() (or destruction without finish) removes what was written.
// The old file's permission bits carry over to its replacement. Whole blocks of zeros become holes.
class LocalFileWriter final : public FileWriter {
public:
    // Creates the temporary file for path. Throws FileSystemProviderError with the system's reason: a
    // missing folder is notFound, a read-only volume readOnlyDisk, a refusal permissionDenied.
    static FileWriterPtr create(const QString& path);

    ~LocalFileWriter() override;

    void write(const QByteArray& chunk) override;
    void finish() override;
    void cancel() noexcept override;

    // The prefix of the temporary names.
    static constexpr const char* temporaryPrefix = LocalNewFile::hiddenPrefix;

private:
    LocalFileWriter(UniqueFd fd, QString path, QByteArray temporaryPath, bool replaces);
    void linkAnonymousFile();
    void writeAt(const char* data, qint64 length, qint64 offset);

    UniqueFd m_fd;
    QString m_path;
    // Empty while the file is anonymous.
    QByteArray m_temporaryPath;
    bool m_replaces = false;
    bool m_linked = false;
    bool m_ended = false;
    qint64 m_blockSize = 4096;
    // Where the next bytes go, and the end of the last bytes written (less when a hole ends the file).
    qint64 m_offset = 0;
    qint64 m_dataEnd = 0;
};

} // namespace Pallesk
