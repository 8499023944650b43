#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace Pallesk {

// One stored version or delete marker of a file. A version written while versioning was off may have the
// identifier "null".
struct FileVersion {
    QString versionID;
    std::optional<QDateTime> modifiedAt;
    qint64 sizeInBytes = 0;
    bool isLatest = false;
    bool isDeleteMarker = false;

    friend bool operator==(const FileVersion&, const FileVersion&) = default;
};

// A provider that keeps earlier versions of its files (object stores such as S3) and can bring one back. The
// inspector's versions section finds it with dynamic_cast; a provider without it shows no versions. Both
// functions block on the service: off the main thread.
class FileVersioning {
public:
    virtual ~FileVersioning() = default;

    // The versions and delete markers of the file at the path, newest first; none where the service lists no
    // versions.
    [[nodiscard]] virtual QList<FileVersion> versions(const QString& path) = 0;
    // Makes the version the latest one of the file at the path; delete markers are refused.
    virtual void restoreVersion(const FileVersion& version, const QString& path) = 0;
};

} // namespace Pallesk
