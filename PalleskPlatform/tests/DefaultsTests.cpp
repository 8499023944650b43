/*
 * Checks the settings store and the record lists kept in it, each case with a store of its own in
 * a temporary folder. Values are written through typed setters and read back from the same store,
 * from a second store on the same folder, or from the JSON file itself. Writes are delayed, so a
 * case that looks at the file first calls flush(), destroys the store or lets the event loop run.
 * The last case passes records through a pair of conversion functions and listens for the
 * notification that follows a save.
 */
#include "Defaults.h"
#include "StoredRecords.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

using namespace Pallesk;

namespace {
// Removes its directory when destroyed. It is declared before the store in each case, so the
// directory outlives the store.
struct Folder {
    QTemporaryDir dir;
    [[nodiscard]] QString path() const { return dir.path(); }
};
} // namespace

TEST(Defaults, ValuesKeepTheirTypesAcrossASave)
{
    Folder folder;
    {
        // No flush() is called in this block: destroying the store has to be enough to bring the
        // values to disk for the second one.
        Defaults store(QStringLiteral("test.domain"), folder.path());
        store.setString("Name", "left");
        store.setBoolean("ShowsHiddenFiles", true);
        store.setInteger("MaximumConcurrentTransfers", 3);
        store.setReal("Ratio", 0.25);
        // The length is given because the bytes start with a zero, at which a plain C string would
        // end.
        store.setData("State", QByteArray("\x00\x01\xff", 3));
        store.setStringList("Recent", {"/a", "/b"});
    }
    Defaults store(QStringLiteral("test.domain"), folder.path());
    EXPECT_EQ(store.string("Name"), QStringLiteral("left"));
    EXPECT_EQ(store.boolean("ShowsHiddenFiles"), true);
    EXPECT_EQ(store.integer("MaximumConcurrentTransfers"), 3);
    EXPECT_EQ(store.real("Ratio"), 0.25);
    EXPECT_EQ(store.data("State"), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(store.stringList("Recent"), (QStringList{"/a", "/b"}));
}

TEST(Defaults, AValueOfAnotherTypeReadsAsAbsent)
{
    Folder folder;
    Defaults store(QStringLiteral("test.domain"), folder.path());
    store.setString("Text", "1");
    store.setData("Bytes", "abc");
    store.setReal("Half", 1.5);
    // One element that is no string makes the whole list absent; the reader gets no shortened
    // list.
    store.setArray("Mixed", QJsonArray{"a", 1});

    EXPECT_FALSE(store.integer("Text"));
    EXPECT_FALSE(store.boolean("Text"));
    EXPECT_FALSE(store.string("Bytes")); // byte data never reads as a string
    EXPECT_FALSE(store.dictionary("Bytes"));
    EXPECT_FALSE(store.data("Text"));
    EXPECT_FALSE(store.integer("Half"));
    EXPECT_FALSE(store.stringList("Mixed"));
    EXPECT_FALSE(store.string("Missing"));
}

TEST(Defaults, WritesAtomicallyAndCoalesces)
{
    Folder folder;
    Defaults store(QStringLiteral("test.domain"), folder.path());
    for (int i = 0; i < 100; ++i)
        store.setInteger("Counter", i);
    EXPECT_FALSE(QFile::exists(store.filePath())); // not yet written: coalesced
    store.flush();
    QFile file(store.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds the last of the hundred values, 99.
    EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).object().value("Counter").toInt(), 99);
}

TEST(Defaults, UnreadableFileFallsBackToAnEmptyDomain)
{
    Folder folder;
    QFile file(folder.path() + "/broken.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ not json");
    file.close();
    Defaults store(QStringLiteral("broken"), folder.path());
    EXPECT_TRUE(store.isEmpty());
    store.setString("Key", "value");
    store.flush();
    // Reads the file again, so the value below comes from disk and shows that the broken content
    // was replaced.
    store.reload();
    EXPECT_EQ(store.string("Key"), QStringLiteral("value"));
}

TEST(Defaults, SignalsEachChangedKey)
{
    Folder folder;
    Defaults store(QStringLiteral("test.domain"), folder.path());
    QStringList changed;
    // Connected without a receiver object, the lambda runs directly on the emitting thread, so the
    // list is complete once the calls below return.
    QObject::connect(&store, &Defaults::valueChanged, [&](const QString& key) { changed << key; });
    store.setString("A", "1");
    store.remove("A");
    store.remove("NeverThere");
    // One signal for setting A and one for removing it; removing a key that was never there gives
    // none.
    EXPECT_EQ(changed, (QStringList{"A", "A"}));
}

TEST(Defaults, AChangeFromAWorkerIsSignalledAndWrittenOnTheStoresThread)
{
    Folder folder;
    Defaults store(QStringLiteral("test.domain"), folder.path());
    QList<QThread*> signalledOn;
    QObject::connect(&store, &Defaults::valueChanged,
                     [&](const QString&) { signalledOn.append(QThread::currentThread()); });
    std::thread([&] { store.setString("FromWorker", "1"); }).join();
    // The worker has ended, but this thread has handled no events since, so the signal is still on
    // its way.
    EXPECT_TRUE(signalledOn.isEmpty());
    // qWaitFor runs the event loop, which lets both the signal and the delayed write happen on
    // this thread.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(store.filePath()); }, 30000));
    EXPECT_EQ(signalledOn, (QList<QThread*>{QThread::currentThread()}));
    EXPECT_EQ(Defaults(QStringLiteral("test.domain"), folder.path()).string("FromWorker"),
              QStringLiteral("1"));
}

namespace {
struct Record {
    QString name;
};
// Returning nullopt rejects a single record; load() then leaves it out and goes on with the next.
std::optional<Record> recordFromJson(const QJsonObject& json)
{
    if (!json.value("name").isString())
        return std::nullopt;
    return Record{json.value("name").toString()};
}
QJsonObject recordToJson(const Record& record)
{
    return {{"name", record.name}};
}
} // namespace

TEST(StoredRecords, DecodesRecordByRecordAndPostsAfterSaving)
{
    Folder folder;
    Defaults store(QStringLiteral("test.domain"), folder.path());
    // The number 7 as a name and the bare string are skipped, so two of the four entries remain,
    // in their order.
    store.setArray("Records", QJsonArray{QJsonObject{{"name", "a"}}, QJsonObject{{"name", 7}}, "junk",
                                         QJsonObject{{"name", "b"}}});
    const auto loaded = StoredRecords::load<Record>(store, "Records", recordFromJson);
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded[0].name, "a");
    EXPECT_EQ(loaded[1].name, "b");

    QObject receiver;
    int posts = 0;
    NotificationCenter::shared().observe("Test.RecordsDidChange", &receiver, [&](const Notification&) {
        EXPECT_EQ(store.array("Records")->size(), 1); // saved before the post
        ++posts;
    });
    StoredRecords::save<Record>(store, "Records", {Record{"c"}}, recordToJson, "Test.RecordsDidChange");
    // No events are handled in between, so the observer must have run before save() returned.
    EXPECT_EQ(posts, 1);
}
