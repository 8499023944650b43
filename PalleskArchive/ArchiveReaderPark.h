#pragma once

#include "ArchiveIndexCache.h"
#include "ArchiveReader.h"

#include <QMutex>

#include <memory>
#include <optional>

namespace Pallesk {

// One reader of a provider's archive left where a finished read stream stopped, so that the next stream of
// a later member continues the same pass instead of starting a new one from the first member (a copy of a
// folder to a server reads its files in archive order: one pass instead of one per file). A reader is taken
// only for the same file (its identity unchanged) and a member after its position.
class ArchiveReaderPark {
public:
    struct Parked {
        std::unique_ptr<ArchiveReader> reader;
        // The ordinal of the member the reader is at (its data may be partly read).
        qint64 ordinal = -1;
        std::optional<ArchiveIndexCache::FileIdentity> identity;
    };

    void park(Parked parked);
    // The parked reader when it can reach the member; the park is empty afterwards either way it is taken.
    [[nodiscard]] std::unique_ptr<ArchiveReader>
    take(qint64 ordinal, const std::optional<ArchiveIndexCache::FileIdentity>& identity);

private:
    QMutex m_mutex;
    Parked m_parked;
};

} // namespace Pallesk
