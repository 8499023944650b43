// Temporaries of uploads cut off on vsftpd: hidden once, remembered, and removed by the next connection.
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
    EXPECT_ANY_THROW({
        for (int i = 0; i < 8; ++i)
            writer->write(patternBytes(1024 * 1024));
        writer->finish();
    });
    writer->cancel();
    ASSERT_EQ(names(), QStringList{".kept.pallesk-0A1B2C3D"});
    const auto records = LeftTemporaryStore::shared().records();
    const auto record = std::find_if(records.begin(), records.end(),
                                     [&](const LeftTemporary& left) { return left.path == hidden; });
    ASSERT_NE(record, records.end());
    EXPECT_EQ(record->providerID, provider->id());
    EXPECT_EQ(record->minimumSize, 0);
    EXPECT_GE(record->maximumSize, QFileInfo(hidden).size());
}

TEST_F(FTPLeftTemporaries, TheNextConnectionRemovesOnlyWhatWasLeftAsItWasLeft)
{
    writeLocalFile(at(QStringLiteral(".left.pallesk-00000001")), "12345");
    writeLocalFile(at(QStringLiteral(".grown.pallesk-00000002")), "1234567890");
    writeLocalFile(at(QStringLiteral(".stranger.pallesk-00000003")), "12345");
    LeftTemporaryStore::shared().remember(
        {provider->id(), at(QStringLiteral(".left.pallesk-00000001")), 0, 5});
    LeftTemporaryStore::shared().remember(
        {provider->id(), at(QStringLiteral(".grown.pallesk-00000002")), 0, 5});

    (void)connectTo(vsftpdDestination(*server, FTPSecurity::none));
    EXPECT_EQ(names(), (QStringList{".grown.pallesk-00000002", ".stranger.pallesk-00000003"}));
    for (const auto& record : LeftTemporaryStore::shared().records())
        EXPECT_NE(record.providerID, provider->id()) << record.path.toStdString();
}

} // namespace Pallesk::Testing
