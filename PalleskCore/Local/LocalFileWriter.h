#pragma once

#include "FileWriter.h"
#include "UniqueFd.h"

#include <QByteArray>
#include <QString>

namespace Pallesk {

// The local writer. The bytes go to a hidden temporary file made exclusively in the target's folder; finish()
// renames it over the target, so an existing file is replaced only by a whole new one, and cancel() (or
// destruction without finish) removes it. The old file's permission bits carry over to its replacement.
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
    static constexpr const char* temporaryPrefix = ".pallesk-write-";

private:
    LocalFileWriter(UniqueFd fd, QString path, QByteArray temporaryPath, bool replaces);

    UniqueFd m_fd;
    QString m_path;
    QByteArray m_temporaryPath;
    bool m_replaces = false;
    bool m_ended = false;
};

} // namespace Pallesk
