/*
 * Reads the stored history and replaces it with newer snapshots, with queued saves run on pool
 * workers. One mutex covers file access and the last save number; a second covers the count of
 * pending saves, so queueing a save never waits for the disk. saveLater() needs an instance owned
 * by a shared_ptr, or shared_from_this() throws.
 */
#include "TransferHistoryWriter.h"

#include "CancellationToken.h"
#include "Jobs.h"

namespace Pallesk {

TransferHistoryWriter::TransferHistoryWriter(QString filePath)
    : m_filePath(std::move(filePath)), m_file(m_filePath, fileSizeLimit)
{}

std::optional<QList<TransferRecord>> TransferHistoryWriter::load(qsizetype limit)
{
    std::lock_guard lock(m_writing);
    const auto data = m_file.read();
    if (!data)
        return std::nullopt;
    auto records = TransferRecord::decodeFile(*data, limit);
    if (!records)
        m_file.markUnreadable();
    return records;
}

void TransferHistoryWriter::save(const QList<TransferRecord>& records, int saveNumber)
{
    std::lock_guard lock(m_writing);
    // Numbers must start at 1, as the last one begins at 0. Once save 5 has run, a late save 4 is
    // dropped.
    if (saveNumber <= m_lastSaveNumber)
        return;
    // Set before the write, so that even a failed save 5 shuts out an older save 4.
    m_lastSaveNumber = saveNumber;
    try {
        m_file.write(TransferRecord::encodeList(records));
    } catch (const StoredFileError&) {
        // Silent: the next save writes everything again.
    }
}

void TransferHistoryWriter::saveLater(QList<TransferRecord> records, int saveNumber)
{
    {
        std::lock_guard lock(m_pendingMutex);
        // Counted before the job starts, so that waitUntilIdle() called right afterwards already
        // waits for it.
        ++m_pending;
    }
    Jobs::startOnPool(CancellationToken(),
                      [self = shared_from_this(), records = std::move(records), saveNumber] {
                          self->save(records, saveNumber);
                          std::lock_guard lock(self->m_pendingMutex);
                          if (--self->m_pending == 0)
                              self->m_idle.notify_all();
                      });
}

void TransferHistoryWriter::waitUntilIdle()
{
    std::unique_lock lock(m_pendingMutex);
    m_idle.wait(lock, [this] { return m_pending == 0; });
}

} // namespace Pallesk
