// Temporaries of uploads cut off on vsftpd: hidden once, remembered, and removed by the next connection.
#include "Error.h"
#include "FTPFileWriter.h"
#include "FTPTestServers.h"
#include "LeftTemporaryStore.h"
#include "ProviderPath.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <csignal>

#include <sys/stat.h>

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

    static void setModified(const QString& path, const QDateTime& when)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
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
    // A killed server loses what its system had taken but it had not written: only the upper bound holds.
    EXPECT_LE(record->minimumSize, record->maximumSize);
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
    // Emptied within the window: below the size the server had acknowledged.
    writeLocalFile(at(QStringLiteral(".cut.pallesk-00000006")), {});
    LeftTemporaryStore::shared().remember({provider->id(), at(QStringLiteral(".cut.pallesk-00000006")), 3, 5,
                                           LeftTemporary::Kind::file, now.addSecs(120)});
    // Two partial copies inside the server whose window ended 20 s into a minute. A file put into one 10 s
    // after that (the same minute, for vsftpd's listing) is someone else's: the server's MDTM tells the
    // second. The other one is as it was left.
    const QDateTime minute =
        QDateTime::fromSecsSinceEpoch(now.addSecs(-600).toSecsSinceEpoch() / 60 * 60, Qt::UTC);
    const auto copyLeft = [&](const char* name, int putAfterSeconds) {
        const auto folder = at(QString::fromLatin1(name));
        QDir().mkpath(folder + QStringLiteral("/sub"));
        writeLocalFile(folder + QStringLiteral("/sub/early"), "1");
        writeLocalFile(folder + QStringLiteral("/late"), "2");
        setModified(folder + QStringLiteral("/sub/early"), minute.addSecs(-120));
        setModified(folder + QStringLiteral("/late"), minute.addSecs(putAfterSeconds));
        // Made here as root: the FTP account must be able to remove what lies in it.
        for (const auto& made : {folder, folder + QStringLiteral("/sub")})
            ::chmod(QFile::encodeName(made).constData(), 0777);
        LeftTemporary left{provider->id(), folder};
        left.kind = LeftTemporary::Kind::folder;
        left.latestModification = minute.addSecs(20);
        LeftTemporaryStore::shared().remember(left);
    };
    copyLeft(".put-into.pallesk-00000007", 30);
    copyLeft(".as-left.pallesk-00000008", 10);

    (void)connectTo(vsftpdDestination(*server, FTPSecurity::none));
    const auto settled = [&] { return !LeftTemporaryStore::shared().hasRecords(provider->id()); };
    EXPECT_TRUE(eventually(settled));
    EXPECT_EQ(names(), (QStringList{".cut.pallesk-00000006", ".emptied.pallesk-00000004",
                                    ".grown.pallesk-00000002", ".put-into.pallesk-00000007",
                                    ".refilled.pallesk-00000005", ".stranger.pallesk-00000003"}));
}

// A server that stops answering in the middle of an upload and goes on later stores at least what its system
// had acknowledged and at most what libcurl took: the record holds exactly that span.
TEST_F(FTPLeftTemporaries, TheRecordOfACutUploadSpansWhatTheServerCanHaveStored)
{
    provider->client()->setTimeouts({.connectSeconds = 2, .replySeconds = 2, .stallSeconds = 4});
    auto writer = provider->makeWriter(at(QStringLiteral("big.bin")));
    const auto* ftpWriter = dynamic_cast<FTPFileWriter*>(writer.get());
    ASSERT_TRUE(ftpWriter);
    const auto temporary = ftpWriter->temporaryPath();
    writer->write(patternBytes(6 * 1024 * 1024));
    QDeadlineTimer deadline(20000);
    while (QFileInfo(temporary).size() == 0 && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_GT(QFileInfo(temporary).size(), 0);
    signalServer(*server, SIGSTOP);
    EXPECT_ANY_THROW({
        for (int i = 0; i < 16; ++i)
            writer->write(patternBytes(1024 * 1024, i));
        writer->finish();
    });
    // No answer to the removal either: the temporary is remembered.
    writer->cancel();
    signalServer(*server, SIGCONT);
    const auto records = LeftTemporaryStore::shared().records();
    const auto record = std::find_if(records.begin(), records.end(),
                                     [&](const LeftTemporary& left) { return left.path == temporary; });
    ASSERT_NE(record, records.end());
    // What the resumed session still had in its buffers reaches the file; then the size settles. Nothing
    // marks the last write (the session keeps the file open, waiting on its connection), so the size is
    // taken once it has stayed the same for half a second.
    qint64 size = -1;
    for (QDeadlineTimer settling(20000); !settling.hasExpired() && size != QFileInfo(temporary).size();) {
        size = QFileInfo(temporary).size();
        QThread::msleep(500);
    }
    EXPECT_GT(record->minimumSize, 0);
    EXPECT_LE(record->minimumSize, size);
    EXPECT_GE(record->maximumSize, size);
    EXPECT_LE(record->maximumSize, 22 * 1024 * 1024);
}

} // namespace Pallesk::Testing
