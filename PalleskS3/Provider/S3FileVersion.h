#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace Pallesk {

// One stored version or delete marker of an object. A version written while versioning was off has the
// identifier "null".
struct S3FileVersion {
    QString versionID;
    std::optional<QDateTime> modifiedAt;
    qint64 sizeInBytes = 0;
    bool isLatest = false;
    bool isDeleteMarker = false;

    friend bool operator==(const S3FileVersion&, const S3FileVersion&) = default;
};

} // namespace Pallesk
