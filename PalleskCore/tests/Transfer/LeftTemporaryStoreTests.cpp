#include "Defaults.h"
#include "DirectoryTestProvider.h"
#include "FileSystemProviderError.h"
#include "LeftTemporaryStore.h"
#include "TemporaryFolder.h"
#include "TransferTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

const QString hidden = QStringLiteral(".big.bin.pallesk-0A1B2C3D");

class LeftTemporaryStoreTest : public ::testing::Test {
protected:
    // A file of the given size on the server, answered as its server path.
    QString leave(const QString& name, qsizetype size) const
    {
        writeLocalFile(serverFolder.filePath(name), QByteArray(size, 'x'));
        return QStringLiteral("/") + name;
    }
    [[nodiscard]] bool exists(const QString& serverPath) const
    {
        return QFileInfo::exists(serverFolder.path() + serverPath);
    }
    // Sets the modification time of what lies at the server path.
    void touch(const QString& serverPath, const QDateTime& when) const
    {
        QFile file(serverFolder.path() + serverPath);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    }
    [[nodiscard]] LeftTemporary record(const QString& path, qint64 minimum, qint64 maximum,
                                       std::optional<QDateTime> latest) const
    {
        LeftTemporary left{server->id(), path, minimum, maximum};
        left.latestModification = latest;
        return left;
    }
    [[nodiscard]] LeftTemporary folderRecord(const QString& path, const QDateTime& latest) const
    {
        LeftTemporary left{server->id(), path};
        left.kind = LeftTemporary::Kind::folder;
        left.latestModification = latest;
        return left;
    }

    TemporaryFolder settingsFolder;
    TemporaryFolder serverFolder;
    Defaults defaults{QStringLiteral("test"), settingsFolder.path()};
    LeftTemporaryStore store{defaults};
    std::shared_ptr<DirectoryTestProvider> server =
        std::make_shared<DirectoryTestProvider>(QStringLiteral("server"), serverFolder.path(), false);
};

} // namespace

// Only what was left, as it was left, goes; every record of the server is settled except those the server
// could not answer for; other servers' records stay.
TEST_F(LeftTemporaryStoreTest, TheNextConnectionRemovesExactlyWhatWasLeft)
{
    struct Case {
        const char* label;
        QString path;
        qint64 minimum;
        qint64 maximum;
        bool removed;
    };
    const QList<Case> cases = {
        {"still as left", leave(hidden, 700), 500, 1000, true},
        {"at the confirmed size", leave(".a.pallesk-00000001", 500), 500, 1000, true},
        {"grown since", leave(".b.pallesk-00000002", 1001), 500, 1000, false},
        {"shrunk since", leave(".c.pallesk-00000003", 10), 500, 1000, false},
        {"not a hidden name", leave("report.txt", 700), 0, 1000, false},
        {"lower-case tag", leave(".d.pallesk-0a1b2c3d", 700), 0, 1000, false},
        {"gone already", QStringLiteral("/.e.pallesk-00000004"), 0, 1000, false},
    };
    serverFolder.makeFolder(QStringLiteral(".f.pallesk-00000005"));
    for (const auto& testCase : cases)
        store.remember({server->id(), testCase.path, testCase.minimum, testCase.maximum});
    store.remember({server->id(), QStringLiteral("/.f.pallesk-00000005"), 0, 1000000});
    const LeftTemporary elsewhere{QStringLiteral("other"), leave(".g.pallesk-00000006", 5), 0, 10};
    store.remember(elsewhere);

    store.removeLeftovers(*server);

    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        if (testCase.path != QStringLiteral("/.e.pallesk-00000004")) {
            EXPECT_EQ(exists(testCase.path), !testCase.removed);
        }
    }
    EXPECT_TRUE(exists(QStringLiteral("/.f.pallesk-00000005"))) << "a folder is never removed";
    EXPECT_TRUE(exists(elsewhere.path));
    EXPECT_EQ(store.records(), QList<LeftTemporary>{elsewhere});
}

// A file is still as it was left only when nobody wrote it after the cut (and the time a server may go on
// writing after it): one emptied or refilled since, its size still in range, is someone else's and stays.
TEST_F(LeftTemporaryStoreTest, AFileChangedAfterTheCutStaysAndIsForgotten)
{
    const auto now = QDateTime::currentDateTimeUtc();
    const auto cutEnded = now.addSecs(-3600);
    const QString untouched = leave(".a.pallesk-00000001", 300);
    touch(untouched, cutEnded.addSecs(-30));
    const QString emptied = leave(".b.pallesk-00000002", 0);
    const QString refilled = leave(".c.pallesk-00000003", 200);
    const QString timeless = leave(".d.pallesk-00000004", 300);
    store.remember(record(untouched, 0, 1000, cutEnded));
    store.remember(record(emptied, 0, 1000, cutEnded));
    store.remember(record(refilled, 0, 1000, cutEnded));
    store.remember(record(timeless, 0, 1000, std::nullopt));

    store.removeLeftovers(*server);
    EXPECT_FALSE(exists(untouched));
    EXPECT_TRUE(exists(emptied));
    EXPECT_TRUE(exists(refilled));
    EXPECT_FALSE(exists(timeless)) << "a record without a moment compares the sizes only";
    EXPECT_TRUE(store.records().isEmpty());
}

// With a reader of spans, a file goes only when all of its span lies before the end of the window: a minute
// of a listing that reaches past it may hold a later change, and so may an item without a date.
TEST_F(LeftTemporaryStoreTest, OnlyAChangeWhollyBeforeTheWindowsEndCountsAsUnchanged)
{
    const QDateTime windowEnd(QDate(2026, 3, 1), QTime(12, 0, 40), Qt::UTC);
    const QDateTime minute(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    const struct {
        const char* label;
        std::optional<LeftTemporaryStore::ModificationSpan> span;
        bool removed;
    } cases[] = {
        {"to the second, before the end",
         LeftTemporaryStore::ModificationSpan{windowEnd.addSecs(-1), windowEnd.addSecs(-1)}, true},
        {"to the second, 10 s after the end",
         LeftTemporaryStore::ModificationSpan{windowEnd.addSecs(10), windowEnd.addSecs(10)}, false},
        {"a minute that began before the end and ends after it",
         LeftTemporaryStore::ModificationSpan{minute, minute.addSecs(60)}, false},
        {"a minute wholly before the end", LeftTemporaryStore::ModificationSpan{minute.addSecs(-60), minute},
         true},
        {"no date", std::nullopt, false},
    };
    QMap<QString, std::optional<LeftTemporaryStore::ModificationSpan>> spans;
    int index = 0;
    for (const auto& c : cases) {
        const auto path = leave(QStringLiteral(".s%1.pallesk-0000000%1").arg(index++), 300);
        spans.insert(path, c.span);
        // The listed date says nothing here: the reader's span decides.
        touch(path, windowEnd.addSecs(-3600));
        store.remember(record(path, 0, 1000, windowEnd));
    }
    store.removeLeftovers(*server, {}, [&](const FileItem& item) { return spans.value(item.path); });
    index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(exists(QStringLiteral("/.s%1.pallesk-0000000%1").arg(index++)), !c.removed);
    }
    EXPECT_TRUE(store.records().isEmpty());
}

// A folder a copy was building goes whole while nothing in it changed after the cut; one holding a newer
// file or a link (someone else's) stays, and its record is forgotten. Objects wait for a connection that
// knows how to remove them.
TEST_F(LeftTemporaryStoreTest, AFolderGoesWholeOnlyWhileNothingInItChanged)
{
    const auto cutEnded = QDateTime::currentDateTimeUtc().addSecs(-3600);
    const auto makeTree = [&](const QString& name) {
        serverFolder.makeFolder(name + QStringLiteral("/sub"));
        for (const auto* file : {"/one", "/sub/two"}) {
            const QString path = QStringLiteral("/") + name + QString::fromLatin1(file);
            writeLocalFile(serverFolder.path() + path, "x");
            touch(path, cutEnded.addSecs(-60));
        }
        return QStringLiteral("/") + name;
    };
    const QString asLeft = makeTree(QStringLiteral(".copy.pallesk-00000001"));
    const QString written = makeTree(QStringLiteral(".copy.pallesk-00000002"));
    writeLocalFile(serverFolder.path() + written + QStringLiteral("/sub/new"), "someone else's");
    const QString linked = makeTree(QStringLiteral(".copy.pallesk-00000003"));
    ASSERT_TRUE(QFile::link(serverFolder.path(), serverFolder.path() + linked + QStringLiteral("/sub/link")));
    for (const auto& path : {asLeft, written, linked})
        store.remember(folderRecord(path, cutEnded));
    LeftTemporary objects{server->id(), QStringLiteral("/bucket/photos")};
    objects.kind = LeftTemporary::Kind::objects;
    objects.lastKey = QStringLiteral("b.jpg");
    store.remember(objects);

    store.removeLeftovers(*server);
    EXPECT_FALSE(exists(asLeft));
    EXPECT_TRUE(exists(written + QStringLiteral("/one")));
    EXPECT_TRUE(exists(linked + QStringLiteral("/one")));
    EXPECT_EQ(store.records(), QList<LeftTemporary>{objects});

    QList<LeftTemporary> removed;
    store.removeLeftovers(*server, [&](const LeftTemporary& left) { removed.append(left); });
    EXPECT_EQ(removed, QList<LeftTemporary>{objects});
    EXPECT_TRUE(store.records().isEmpty());
}

// A copy that writes where something was left takes that place over: the record goes, whether it lies at the
// copy's path, inside it or around it; other places and servers keep theirs.
TEST_F(LeftTemporaryStoreTest, ACopyOntoALeftPlaceForgetsItsRecord)
{
    const auto at = [&](const char* path, const QString& provider = QStringLiteral("server")) {
        return LeftTemporary{provider, QString::fromLatin1(path)};
    };
    for (const auto& left : {at("/b/photos"), at("/b/photos/2024"), at("/b/photo"), at("/b/photos", "other")})
        store.remember(left);
    store.forgetOverlapping(QStringLiteral("server"), QStringLiteral("/b/photos/"));
    EXPECT_EQ(store.records(), (QList<LeftTemporary>{at("/b/photo"), at("/b/photos", "other")}));
    store.remember(at("/b/photos/2024"));
    store.forgetOverlapping(QStringLiteral("server"), QStringLiteral("/b/photos/2024/a.jpg"));
    EXPECT_EQ(store.records(), (QList<LeftTemporary>{at("/b/photo"), at("/b/photos", "other")}));
}

TEST_F(LeftTemporaryStoreTest, ARecordIsKeptWhileTheServerCannotAnswerForIt)
{
    const QString path = leave(hidden, 100);
    store.remember({server->id(), path, 0, 100});
    server->setFault([](DirectoryTestProvider::Operation operation, const QString& faulty) {
        if (operation == DirectoryTestProvider::Operation::item)
            throw FileSystemProviderError::permissionDenied(faulty);
    });
    store.removeLeftovers(*server);
    EXPECT_TRUE(exists(path));
    ASSERT_EQ(store.records().size(), 1);

    server->setFault({});
    store.removeLeftovers(*server);
    EXPECT_FALSE(exists(path));
    EXPECT_TRUE(store.records().isEmpty());
}

TEST_F(LeftTemporaryStoreTest, RecordsAreReadOneByOneAndKeptAcrossStores)
{
    const LeftTemporary kept{QStringLiteral("sftp://h"), QStringLiteral("/d/") + hidden, 0, 9};
    store.remember(kept);
    auto stored = *defaults.array(QStringLiteral("LeftTemporaries"));
    stored.append(
        QJsonObject{{"providerID", "sftp://h"}, {"path", "/x"}, {"minimumSize", 5}, {"maximumSize", 4}});
    stored.append(
        QJsonObject{{"providerID", "sftp://h"}, {"path", "/y"}, {"minimumSize", 0.5}, {"maximumSize", 4}});
    stored.append(QStringLiteral("not a record"));
    defaults.setArray(QStringLiteral("LeftTemporaries"), stored);
    defaults.flush();

    Defaults again{QStringLiteral("test"), settingsFolder.path()};
    EXPECT_EQ(LeftTemporaryStore(again).records(), QList<LeftTemporary>{kept});
}

// Folders and objects keep their kind, moment and keys through the setting; a record of a kind this version
// doesn't know, or with a moment that can't be read, is skipped.
TEST_F(LeftTemporaryStoreTest, KindsMomentsAndKeysAreStored)
{
    LeftTemporary folder{QStringLiteral("ftp:u@h:21"), QStringLiteral("/d/.copy.pallesk-0A1B2C3D")};
    folder.kind = LeftTemporary::Kind::folder;
    folder.latestModification = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890), QTimeZone::utc());
    LeftTemporary objects{QStringLiteral("s3:x"), QStringLiteral("/b/photos")};
    objects.kind = LeftTemporary::Kind::objects;
    objects.lastKey = QStringLiteral("2024/b.jpg");
    objects.keptKeys = {QStringLiteral("2024/a.jpg")};
    store.remember(folder);
    store.remember(objects);
    auto stored = *defaults.array(QStringLiteral("LeftTemporaries"));
    EXPECT_EQ(stored.at(0).toObject().value(QStringLiteral("latestModification")).toString(),
              QStringLiteral("2026-03-04T05:06:07.890Z"));
    auto unknown = folder.toJson();
    unknown.insert(QStringLiteral("kind"), QStringLiteral("bucket"));
    auto unreadable = folder.toJson();
    unreadable.insert(QStringLiteral("latestModification"), QStringLiteral("yesterday"));
    stored.append(unknown);
    stored.append(unreadable);
    defaults.setArray(QStringLiteral("LeftTemporaries"), stored);
    defaults.flush();

    Defaults again{QStringLiteral("test"), settingsFolder.path()};
    EXPECT_EQ(LeftTemporaryStore(again).records(), (QList<LeftTemporary>{folder, objects}));
}
