// Temporaries of uploads cut off on vsftpd: hidden once, remembered, and removed by the next connection.
#include "Error.h"
#include "FTPTestServers.h"
#include "LeftTemporaryStore.h"
#include "ProviderPath.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

namespace Pallesk::Testing {

namespace {

class FTPLeftTemporaries : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = TestServer::start(QStringLiteral("vsftpd"));
        provider = connectTo(vsftpdDestination(*server, FTPSecurity::none));
        data = server->filePath(QStringLiteral("data"));
    }

    [[nodiscard]] QString at(const QString& name) const { return ProviderPath::join(data, name); }
    [[nodiscard]] QStringList names() const
    {
        auto found = QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        found.sort();
        return found;
    }

    std::unique_ptr<TestServer> server;
    std::shared_ptr<FTPFileSystemProvider> provider;
    QString data;
};

} // namespace

// The engine's hidden name is written in place, and what the gone server keeps of it is remembered.
TEST_F(FTPLeftTemporaries, AnUploadCutOffLeavesItsTemporaryHiddenOnceAndRemembered)
{
    const QString hidden = at(QStringLiteral(".kept.pallesk-0A1B2C3D"));
    auto writer = provider->makeWriter(hidden);
    writer->write(patternBytes(6 * 1024 * 1024));
    // The server creates the file once the data connection is up, which can trail the writes under load.
    QDeadlineTimer deadline(20000);
    while (!QFileInfo::exists(hidden) && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(hidden));
    killServer(*server);
    // The text names the item the user knows, not its temporary.
    try {
        for (int i = 0; i < 8; ++i)
            writer->write(patternBytes(1024 * 1024));
        writer->finish();
        ADD_FAILURE() << "the upload ended";
    } catch (const std::exception& error) {
        EXPECT_EQ(errorDescription(error),
                  QStringLiteral("The connection to “127.0.0.1” was lost while working on “kept”."));
    }
    const auto cutAt = QDateTime::currentDateTimeUtc();
    writer->cancel();
    ASSERT_EQ(names(), QStringList{".kept.pallesk-0A1B2C3D"});
    const auto records = LeftTemporaryStore::shared().records();
    const auto record = std::find_if(records.begin(), records.end(),
                                     [&](const LeftTemporary& left) { return left.path == hidden; });
    ASSERT_NE(record, records.end());
    EXPECT_EQ(record->providerID, provider->id());
    EXPECT_EQ(record->minimumSize, 0);
    EXPECT_GE(record->maximumSize, QFileInfo(hidden).size());
    // Written at the latest within the stall time after the cut.
    ASSERT_TRUE(record->latestModification);
    EXPECT_LE(
        qAbs(record->latestModification->secsTo(cutAt.addSecs(provider->client()->timeouts().stallSeconds))),
        5);
}

// Only what is as it was left goes: in the size range and not written since the cut (and the stall time
// after it). A temporary someone emptied or filled after that stays, and so does a stranger's; every record
// of the server is settled.
TEST_F(FTPLeftTemporaries, TheNextConnectionRemovesOnlyWhatWasLeftAsItWasLeft)
{
    const auto now = QDateTime::currentDateTimeUtc();
    const auto remember = [&](const char* name, const QByteArray& contents, const QDateTime& latest) {
        writeLocalFile(at(QString::fromLatin1(name)), contents);
        LeftTemporary left{provider->id(), at(QString::fromLatin1(name)), 0, 5};
        left.latestModification = latest;
        LeftTemporaryStore::shared().remember(left);
    };
    remember(".left.pallesk-00000001", "12345", now.addSecs(120));
    remember(".grown.pallesk-00000002", "1234567890", now.addSecs(120));
    // Cut an hour ago; emptied (or refilled within the range) just now.
    remember(".emptied.pallesk-00000004", {}, now.addSecs(-3600));
    remember(".refilled.pallesk-00000005", "123", now.addSecs(-3600));
    writeLocalFile(at(QStringLiteral(".stranger.pallesk-00000003")), "12345");

    (void)connectTo(vsftpdDestination(*server, FTPSecurity::none));
    const auto settled = [&] { return !LeftTemporaryStore::shared().hasRecords(provider->id()); };
    EXPECT_TRUE(eventually(settled));
    EXPECT_EQ(names(), (QStringList{".emptied.pallesk-00000004", ".grown.pallesk-00000002",
                                    ".refilled.pallesk-00000005", ".stranger.pallesk-00000003"}));
}

} // namespace Pallesk::Testing
