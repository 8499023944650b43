#pragma once

#include <QMetaType>
#include <QString>

#include <functional>
#include <optional>

namespace Pallesk {

// Progress of one copy or move inside one provider; counts are cumulative over the whole operation.
struct CopyProgress {
    qint64 copiedBytes = 0;
    qint64 copiedFiles = 0;
    std::optional<QString> currentFileName;

    friend bool operator==(const CopyProgress&, const CopyProgress&) = default;
};

// Called with cumulative progress, from any thread.
using CopyProgressCallback = std::function<void(const CopyProgress&)>;

} // namespace Pallesk

Q_DECLARE_METATYPE(Pallesk::CopyProgress)
