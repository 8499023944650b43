#include "Defaults.h"
#include "DirectoryTestProvider.h"
#include "FileSystemProviderError.h"
#include "LeftTemporaryStore.h"
#include "TemporaryFolder.h"
#include "TransferTestSupport.h"

#include <QFileInfo>
#include <QJsonArray>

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
