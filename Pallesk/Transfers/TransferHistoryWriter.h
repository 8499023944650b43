#pragma once

#include "StoredFile.h"
#include "TransferRecord.h"

#include <QList>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace Pallesk {

// Writes the history file, one save at a time, off the main thread. Saves carry increasing numbers and may
// arrive out of order; one that is not newer than the last written is dropped. Failures are silent: the
// in-memory history stays whole and the next save writes everything again. The file is a StoredFile: one
// that could not be read at the start is kept aside by the first save, and anything but a regular file in
// its place is never written over.
class TransferHistoryWriter : public std::enable_shared_from_this<TransferHistoryWriter> {
public:
    // A history file larger than this is not read: 2000 records of long paths and error texts stay far
    // below it.
    static constexpr qint64 fileSizeLimit = qint64(128) << 20;

    explicit TransferHistoryWriter(QString filePath);

    [[nodiscard]] const QString& filePath() const { return m_filePath; }
    // Reads and decodes the history file, keeping at most limit records (the newest); nothing when the file
    // is missing or could not be read or decoded, and then a file that is there is kept aside by the first
    // save. Read by the history before the first save (and only then).
    [[nodiscard]] std::optional<QList<TransferRecord>> load(qsizetype limit);

    // Blocking: writes records atomically (temporary file and rename), creating the folder when missing.
    void save(const QList<TransferRecord>& records, int saveNumber);
    // Runs save() on a worker and returns at once.
    void saveLater(QList<TransferRecord> records, int saveNumber);
    // Blocks until every save handed to saveLater() has run.
    void waitUntilIdle();

private:
    const QString m_filePath;
    StoredFile m_file;
    std::mutex m_writing;
    int m_lastSaveNumber = 0;
    std::mutex m_pendingMutex;
    std::condition_variable m_idle;
    int m_pending = 0;
};

} // namespace Pallesk
