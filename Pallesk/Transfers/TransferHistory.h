#pragma once

#include "TransferHistoryWriter.h"
#include "TransferRecord.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <memory>

namespace Pallesk {

// The persistent list of ended jobs, newest first, at most 2000 records, kept on the main thread and written
// after every change to "Pallesk/Transfer History.json" in the data folder. Every save posts
// "Pallesk.TransferHistoryDidChange" with the history as object.
class TransferHistory : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maximumRecordCount = 2000;

    // The shared history, created and loaded on first use (main thread).
    static TransferHistory& shared();
    // "<data folder>/Pallesk/Transfer History.json".
    [[nodiscard]] static QString standardFilePath();

    // Loads the file at filePath: a missing or unreadable file gives an empty history and stays as it is
    // until the next save, which first keeps an unreadable file aside beside it; unreadable records are
    // skipped. A pipe or device in its place is not opened, and never written over.
    explicit TransferHistory(const QString& filePath, QObject* parent = nullptr);
    ~TransferHistory() override;

    [[nodiscard]] const QList<TransferRecord>& records() const { return m_records; }
    // Replaces every record (the history window's Clear and its undo), then saves.
    void setRecords(QList<TransferRecord> records);
    // Puts the record first, drops the oldest beyond the cap, then saves.
    void add(TransferRecord record);
    // Removes the records with these ids, then saves (also when none matched).
    void deleteRecords(const QSet<QUuid>& ids);
    // Announces the change and hands a copy of the records to the writer.
    void save();

    // Blocks until the writes handed out so far are done (tests, and the end of the process).
    void waitForPendingWrites();
    // Writes the newest records now, on the calling thread, unless the writer has them already: at the
    // application's end, whose workers may be busy or stuck. Nothing when nothing was saved in this process.
    void flush();
    [[nodiscard]] TransferHistoryWriter& writer() { return *m_writer; }

private:
    QList<TransferRecord> m_records;
    std::shared_ptr<TransferHistoryWriter> m_writer;
    int m_saveCount = 0;
};

} // namespace Pallesk
