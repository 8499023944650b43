/*
 * Keeps the records in memory and passes them to a writer after each change. The changing methods
 * all end in save(), which announces the change and gives it the next number, by which the writer
 * tells saves apart.
 */
#include "TransferHistory.h"

#include "NotificationCenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace Pallesk {

TransferHistory& TransferHistory::shared()
{
    // The application object owns the history, so the destructor, which waits for pending writes,
    // runs when that object is destroyed.
    static TransferHistory* history = new TransferHistory(standardFilePath(), QCoreApplication::instance());
    return *history;
}

QString TransferHistory::standardFilePath()
{
    const auto dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(dataFolder).filePath(QStringLiteral("Pallesk/Transfer History.json"));
}

TransferHistory::TransferHistory(const QString& filePath, QObject* parent)
    : QObject(parent), m_writer(std::make_shared<TransferHistoryWriter>(filePath))
{
    if (auto records = m_writer->load(maximumRecordCount))
        m_records = std::move(*records);
}

TransferHistory::~TransferHistory()
{
    waitForPendingWrites();
}

void TransferHistory::setRecords(QList<TransferRecord> records)
{
    m_records = std::move(records);
    save();
}

void TransferHistory::add(TransferRecord record)
{
    m_records.prepend(std::move(record));
    if (m_records.size() > maximumRecordCount)
        m_records.resize(maximumRecordCount);
    save();
}

void TransferHistory::deleteRecords(const QSet<QUuid>& ids)
{
    m_records.removeIf([&](const TransferRecord& record) { return ids.contains(record.id); });
    save();
}

void TransferHistory::save()
{
    // m_records holds the change already when this is posted, so observers can read the new list;
    // the file may still be behind.
    NotificationCenter::shared().post(Notifications::transferHistoryDidChange, this);
    m_writer->saveLater(m_records, ++m_saveCount);
}

void TransferHistory::waitForPendingWrites()
{
    m_writer->waitUntilIdle();
}

// Uses the last number again instead of a new one, which lets the writer recognise records it has
// already written.
void TransferHistory::flush()
{
    // The writer drops a save whose number it has written already; a save still waiting for a worker is
    // dropped in turn when it runs.
    if (m_saveCount > 0)
        m_writer->save(m_records, m_saveCount);
}

} // namespace Pallesk
