/*
 * Checks how finished transfers are kept on disk: the exact JSON, the handling of damaged records,
 * the limit of 2000, deleting and restoring, and saves that arrive out of order. A fixture file
 * and the same records spelled out in code are compared in both directions. A history reads its
 * file when it is constructed, so a test writes the file first. Saving goes on in the background,
 * so the tests wait for pending writes before they read the file back.
 */
#include "NotificationCenter.h"
#include "TemporaryFolder.h"
#include "TransferHistory.h"
#include "TransferTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// Times are given in UTC, so the fixture reads the same in whatever zone the tests run.
QDateTime utc(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

// The records of the fixture file, as they read.
QList<TransferRecord> fixtureRecords()
{
    // No outcome is set on this record, because a new record counts as finished.
    TransferRecord finished;
    // The case of the letters does not matter: QUuid compares values and not the text they came
    // from.
    finished.id = QUuid::fromString(QStringLiteral("6f1c2b3a-9d4e-4f5a-8b7c-1d2e3f4a5b6c"));
    finished.title = QStringLiteral("Copied “report.pdf” to “Documents”");
    finished.symbolName = QStringLiteral("doc.on.doc");
    finished.sourceLocation = QStringLiteral("~/Downloads");
    finished.destinationLocation = QStringLiteral("~/Documents");
    finished.destinationFolderPath = QStringLiteral("/home/ana/Documents");
    finished.startedAt = utc(2024, 5, 1, 12, 0, 0);
    finished.endedAt = utc(2024, 5, 1, 12, 0, 7);
    finished.totalItems = 1;
    finished.completedBytes = finished.totalBytes = 1048576;
    finished.completedFiles = finished.totalFiles = 1;

    TransferRecord failed;
    // This record stops partway, so its completed and total counts differ and a mix-up between
    // them would show. It has no destination folder path, so that optional stays empty.
    failed.id = QUuid::fromString(QStringLiteral("0A0B0C0D-1111-4222-8333-444455556666"));
    failed.title = QStringLiteral("Moving 3 items to “Backups”");
    failed.symbolName = QStringLiteral("arrow.right.doc.on.clipboard");
    failed.sourceLocation = QStringLiteral("~/Pictures");
    failed.destinationLocation = QStringLiteral("Office NAS /srv/backups");
    failed.startedAt = utc(2024, 4, 30, 8, 15, 30);
    failed.endedAt = utc(2024, 4, 30, 8, 16, 2);
    failed.totalItems = 3;
    failed.completedBytes = 500;
    failed.totalBytes = 2500;
    failed.completedFiles = 1;
    failed.totalFiles = 5;
    // The quotation marks and the line break in the message have to survive JSON escaping in both
    // directions.
    failed.outcome = TransferRecord::Outcome::failed(
        QStringLiteral("The connection to “nas.example” was lost.\nTry again later."));

    // Leaves the source, the folder path and the counts unset, so the fixture also covers absent
    // optionals and zeros.
    TransferRecord cancelled;
    cancelled.id = QUuid::fromString(QStringLiteral("FEDCBA98-7654-4321-8FED-CBA987654321"));
    cancelled.title = QStringLiteral("Extracting “site.zip” to “www”");
    cancelled.symbolName = QStringLiteral("archivebox");
    cancelled.destinationLocation = QStringLiteral("Web Server /var/www");
    // The two seconds of this job cross midnight, so its start and end carry different dates.
    cancelled.startedAt = utc(2024, 4, 29, 23, 59, 59);
    cancelled.endedAt = utc(2024, 4, 30, 0, 0, 1);
    cancelled.outcome = TransferRecord::Outcome(TransferRecord::Outcome::Kind::cancelled);
    // Newest first, as the history keeps them. The fixture file has the same order, and the byte
    // comparison depends on it.
    return {finished, failed, cancelled};
}

QByteArray fixtureBytes()
{
    // The folder is a macro from the build that holds a string literal, which the compiler joins
    // with the file name.
    return readLocalFile(QStringLiteral(PALLESK_TRANSFER_FIXTURES "/TransferHistory.json"));
}

// Each call gives a new id, so the copies count as different records. The number in the title lets
// a test see which ones were kept.
TransferRecord recordNumber(int number)
{
    auto record = fixtureRecords().first();
    record.id = QUuid::createUuid();
    record.title = QStringLiteral("Job %1").arg(number);
    return record;
}

class TransferHistoryTest : public ::testing::Test {
protected:
    // The folders in this path belong to the fresh temporary folder, so saving a first job also
    // has to create them.
    QString file() const { return folder.filePath(QStringLiteral("data/Pallesk/Transfer History.json")); }
    QByteArray written(TransferHistory& history) const
    {
        // Without this wait the file could still hold the previous content, or not exist yet.
        history.waitForPendingWrites();
        return readLocalFile(file());
    }

    TemporaryFolder folder;
};

} // namespace

// What is read must be written back byte for byte, so a change of key order, spacing or date form
// fails here. The last line checks the encoder by itself, without a history in between.
TEST_F(TransferHistoryTest, ReadsAndWritesTheFileInItsExactForm)
{
    writeLocalFile(file(), fixtureBytes());
    TransferHistory history(file());
    EXPECT_EQ(history.records(), fixtureRecords());
    history.save();
    EXPECT_EQ(written(history), fixtureBytes());
    EXPECT_EQ(TransferRecord::encodeList(fixtureRecords()), fixtureBytes());
}

TEST_F(TransferHistoryTest, WithoutAFileItStartsEmptyAndTheFirstJobCreatesIt)
{
    TransferHistory history(file());
    EXPECT_TRUE(history.records().isEmpty());
    // The notification is counted to show that one added job announces exactly one change.
    int posted = 0;
    QObject observer;
    NotificationCenter::shared().observe(
        Notifications::transferHistoryDidChange, &observer, [&](const Notification&) { ++posted; }, &history);
    auto record = fixtureRecords().first();
    record.startedAt = record.startedAt.addMSecs(250); // fractions of a second are not kept
    history.add(record);
    EXPECT_EQ(posted, 1);
    const auto decoded = TransferRecord::decodeList(written(history), 10);
    ASSERT_EQ(decoded.size(), 1);
    // The start went in as 12:00:00.250 and comes back as 12:00:00, which equals the fixture's
    // record.
    EXPECT_EQ(decoded[0], fixtureRecords().first());
}

// Spoils the middle of three records in one way at a time, adds an entry that is not an object,
// and expects the records on both sides to be read.
TEST_F(TransferHistoryTest, ABadRecordLosesOnlyItself)
{
    auto array = QJsonDocument::fromJson(fixtureBytes()).array();
    // Each case starts from this copy, so the damage of one case does not reach the next.
    const auto good = array;
    struct Case {
        const char* what;
        std::function<void(QJsonObject&)> spoil;
    };
    // Missing fields and wrong types must drop the record instead of being filled with defaults.
    // An outcome needs exactly one known key, so two keys, an unknown key and a failure without
    // its text are refused. An optional field may be absent but must not have the wrong type.
    const Case cases[] = {
        {"no title", [](QJsonObject& o) { o.remove(QStringLiteral("title")); }},
        {"a number as title", [](QJsonObject& o) { o[QStringLiteral("title")] = 5; }},
        {"two outcome keys",
         [](QJsonObject& o) {
             o[QStringLiteral("outcome")] = QJsonObject{{QStringLiteral("finished"), QJsonObject()},
                                                        {QStringLiteral("cancelled"), QJsonObject()}};
         }},
        {"an unknown outcome",
         [](QJsonObject& o) {
             o[QStringLiteral("outcome")] = QJsonObject{{QStringLiteral("paused"), QJsonObject()}};
         }},
        {"failure without text",
         [](QJsonObject& o) {
             o[QStringLiteral("outcome")] = QJsonObject{{QStringLiteral("failed"), QJsonObject()}};
         }},
        {"fractional count", [](QJsonObject& o) { o[QStringLiteral("totalItems")] = 1.5; }},
        {"a date without zone",
         [](QJsonObject& o) { o[QStringLiteral("endedAt")] = QStringLiteral("2024-05-01T12:00:07"); }},
        {"a short id", [](QJsonObject& o) { o[QStringLiteral("id")] = QStringLiteral("6F1C2B3A"); }},
        {"a number as source", [](QJsonObject& o) { o[QStringLiteral("sourceLocation")] = 3; }},
    };
    for (const auto& c : cases) {
        auto spoiled = good;
        // toObject() returns a copy, so the spoiled object has to be put back into the array
        // below.
        auto object = spoiled[1].toObject();
        c.spoil(object);
        spoiled[1] = object;
        spoiled.append(QStringLiteral("not a record"));
        writeLocalFile(file(), QJsonDocument(spoiled).toJson());
        TransferHistory history(file());
        const auto expected = fixtureRecords();
        // Record 1 is dropped and so is the string at the end; records 0 and 2 remain in their
        // order.
        EXPECT_EQ(history.records(), (QList<TransferRecord>{expected[0], expected[2]})) << c.what;
    }
    // An id in lower case and a null optional read fine.
    auto object = array[0].toObject();
    object[QStringLiteral("id")] = object[QStringLiteral("id")].toString().toLower();
    object[QStringLiteral("destinationFolderPath")] = QJsonValue::Null;
    array[0] = object;
    writeLocalFile(file(), QJsonDocument(array).toJson());
    TransferHistory history(file());
    ASSERT_EQ(history.records().size(), 3);
    EXPECT_EQ(history.records()[0].id, fixtureRecords()[0].id);
    EXPECT_FALSE(history.records()[0].destinationFolderPath);

    // Valid JSON whose root is not a list gives an empty history and no failure.
    writeLocalFile(file(), "{\"not\": \"a list\"}");
    EXPECT_TRUE(TransferHistory(file()).records().isEmpty());
}

// Checks the limit twice, on reading a longer file and on adding to a full history.
TEST_F(TransferHistoryTest, KeepsTheNewest2000)
{
    QList<TransferRecord> many;
    for (int i = 0; i < 2005; ++i)
        many.append(recordNumber(i));
    writeLocalFile(file(), TransferRecord::encodeList(many));
    TransferHistory history(file());
    // The newest come first, so of 2005 records numbered from 0 those up to 1999 stay and 2000 to
    // 2004 fall away at the end.
    ASSERT_EQ(history.records().size(), 2000);
    EXPECT_EQ(history.records().last().title, QStringLiteral("Job 1999"));
    // The new record goes to the front and pushes out the oldest, Job 1999, so Job 1998 becomes
    // the last.
    history.add(recordNumber(-1));
    ASSERT_EQ(history.records().size(), 2000);
    EXPECT_EQ(history.records().first().title, QStringLiteral("Job -1"));
    EXPECT_EQ(history.records().last().title, QStringLiteral("Job 1998"));
    // The limit of 5000 is above what is stored, so the count of 2000 comes from the file and not
    // from this call.
    const auto stored = TransferRecord::decodeList(written(history), 5000);
    ASSERT_EQ(stored.size(), 2000);
    EXPECT_EQ(stored.first().title, QStringLiteral("Job -1"));
}

TEST_F(TransferHistoryTest, DeleteClearAndUndoClear)
{
    writeLocalFile(file(), fixtureBytes());
    TransferHistory history(file());
    int posted = 0;
    QObject observer;
    NotificationCenter::shared().observe(
        Notifications::transferHistoryDidChange, &observer, [&](const Notification&) { ++posted; }, &history);
    const auto all = history.records();
    // An empty set and an unknown id remove nothing, yet both calls announce a change, hence the
    // count of 2.
    history.deleteRecords({});
    history.deleteRecords({QUuid::createUuid()});
    EXPECT_EQ(posted, 2);
    EXPECT_EQ(history.records(), all);
    QFile::remove(file());
    EXPECT_EQ(written(history), fixtureBytes()); // rewritten although nothing changed

    history.deleteRecords({all[1].id});
    EXPECT_EQ(history.records(), (QList<TransferRecord>{all[0], all[2]}));
    history.setRecords({});
    EXPECT_EQ(written(history), "[]");
    // Putting the earlier list back is what undoing a clear comes down to. Order and content must
    // return exactly, so the bytes are compared.
    history.setRecords(all);
    EXPECT_EQ(written(history), fixtureBytes());
}

TEST_F(TransferHistoryTest, AnOlderSaveArrivingLateIsDropped)
{
    TransferHistoryWriter writer(file());
    const auto records = fixtureRecords();
    // The second argument is the number of the save. Save 1 arrives after save 2 and must not
    // replace the newer content. There is no wait before the file is read, as save() has written
    // it when it returns.
    writer.save({records[0]}, 2);
    writer.save({records[1]}, 1);
    EXPECT_EQ(TransferRecord::decodeList(readLocalFile(file()), 10), QList<TransferRecord>{records[0]});
}

TEST_F(TransferHistoryTest, TheSharedHistoryLivesInTheDataFolder)
{
    // The generic data location is not specific to one application, so the folder name Pallesk is
    // part of the path here.
    const auto expected = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                          QStringLiteral("/Pallesk/Transfer History.json");
    EXPECT_EQ(TransferHistory::standardFilePath(), expected);
}
