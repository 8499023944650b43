// Mounting a saved SMB server's share through GVfs against the test smbd, in a private D-Bus session with
// gvfsd of its own (TestSupport/servers/with-gvfs.sh). Where GVfs can't mount here the cases say why and
// skip, unless PALLESK_REQUIRE_SMB_MOUNT is set (CI), which makes that a failure.
#include "PresentModules.h"
#include "SMBDestination.h"
#include "SavedServerStore.h"
#include "ScriptedQuestions.h"
#include "ServerConnector.h"
#include "SettledJobs.h"
#include "TestServer.h"
#include "VolumeEject.h"
#include "VolumeList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using Testing::passwordAccount;
using Testing::settleJobs;

namespace {

class SMBMountTest : public ::testing::Test {
protected:
    std::unique_ptr<Testing::TestServer> smbd = Testing::TestServer::start(QStringLiteral("smbd"));
    Testing::ScriptedQuestionsScope scope;
    Testing::ScriptedQuestions& questions = *scope.questions;
    QObject receiver;
    SavedServer server{QUuid::createUuid(),
                       {},
                       SMBDestination{QStringLiteral("127.0.0.1:%1").arg(smbd->port()),
                                      QStringLiteral("share"), QString::fromLatin1(passwordAccount.name)}};

    void SetUp() override
    {
        registerPresentModules();
        if (qEnvironmentVariableIsEmpty("PALLESK_GVFS_FUSE"))
            GTEST_FAIL() << "run through TestSupport/servers/with-gvfs.sh";
        QFile seed(smbd->filePath(QStringLiteral("share/seen.txt")));
        ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
        seed.write("through the share");
    }

    void TearDown() override
    {
        QProcess::execute(QStringLiteral("gio"),
                          {QStringLiteral("mount"), QStringLiteral("--unmount"), shareURL});
    }

    const QString shareURL = server.destination.as<SMBDestination>()->url()->toString();

    JobResult<ServerConnection> connect()
    {
        std::optional<JobResult<ServerConnection>> answer;
        ServerConnector::connect(server, nullptr, true, &receiver,
                                 [&](JobResult<ServerConnection>& result) { answer = std::move(result); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 60000));
        return std::move(*answer);
    }

    // Whether GVfs can mount at all here: a failure that names FUSE or the smb backend is the machine's,
    // not the program's.
    void skipWhereGvfsCantMount(const JobResult<ServerConnection>& result)
    {
        if (result.hasValue() || result.isCancelled())
            return;
        const QString text = result.errorText();
        const bool machine =
            text.contains(QStringLiteral("gvfs-fuse")) || text.contains(QStringLiteral("not supported"));
        if (!machine)
            return;
        if (!qEnvironmentVariableIsEmpty("PALLESK_REQUIRE_SMB_MOUNT"))
            FAIL() << "GVfs can't mount SMB shares here, and this run requires it: " << text.toStdString();
        GTEST_SKIP() << "GVfs can't mount SMB shares here: " << text.toStdString();
    }
};

TEST_F(SMBMountTest, TheShareIsMountedWithThePasswordQuestionAndBrowsedAsLocalFolders)
{
    questions.passwords = {PasswordAnswer{QStringLiteral("wrong"), false},
                           PasswordAnswer{QString::fromLatin1(passwordAccount.password), false}};
    auto connection = connect();
    skipWhereGvfsCantMount(connection);
    ASSERT_TRUE(connection.hasValue()) << connection.errorText().toStdString() << smbd->log().toStdString();
    EXPECT_EQ(connection.get().provider->id(), "local");
    EXPECT_EQ(serverKind(*connection.get().provider), std::nullopt);
    const QString path = connection.get().path;
    EXPECT_TRUE(path.startsWith(qEnvironmentVariable("PALLESK_GVFS_FUSE"))) << path.toStdString();
    QFile seen(path + QStringLiteral("/seen.txt"));
    ASSERT_TRUE(seen.open(QIODevice::ReadOnly));
    EXPECT_EQ(seen.readAll(), "through the share");
    ASSERT_GE(questions.passwordsAsked.size(), 2);
    EXPECT_EQ(questions.passwordsAsked[0].messageText,
              "Enter the password for “share on 127.0.0.1:" + QString::number(smbd->port()) + "”");
    EXPECT_EQ(questions.passwordsAsked.last().informativeText, "That didn’t work. Try again.");

    // Mounted already (whoever logged in): found again, without a question.
    questions.passwordsAsked.clear();
    SMBDestination otherUser = *server.destination.as<SMBDestination>();
    otherUser.username = QStringLiteral("someone");
    otherUser.share = QStringLiteral("SHARE");
    server.destination = otherUser;
    auto again = connect();
    ASSERT_TRUE(again.hasValue()) << again.errorText().toStdString();
    EXPECT_EQ(again.get().path, path);
    EXPECT_TRUE(questions.passwordsAsked.isEmpty());
}

// The mounted share is a network volume of the list, titled by share and host, and ejects through GVfs.
TEST_F(SMBMountTest, TheMountedShareIsListedAsANetworkVolumeAndEjects)
{
    questions.passwords = {PasswordAnswer{QString::fromLatin1(passwordAccount.password), false}};
    auto connection = connect();
    skipWhereGvfsCantMount(connection);
    ASSERT_TRUE(connection.hasValue()) << connection.errorText().toStdString();
    const QString fuse = qEnvironmentVariable("PALLESK_GVFS_FUSE");
    const QString path = connection.get().path;
    const QString shareFolder = fuse + u'/' + path.mid(fuse.size() + 1).section(u'/', 0, 0);
    const auto listed = [&]() -> std::optional<MountedVolume> {
        for (const auto& volume : VolumeList::current()) {
            if (volume.rootPath == shareFolder)
                return volume;
        }
        return std::nullopt;
    };
    const auto volume = listed();
    ASSERT_TRUE(volume) << shareFolder.toStdString();
    EXPECT_EQ(volume->name, "share on 127.0.0.1");
    EXPECT_FALSE(volume->isLocal);
    EXPECT_FALSE(volume->isInternal);
    EXPECT_TRUE(volume->isEjectable);
    EXPECT_EQ(VolumeEject::ejectableVolume(path + QStringLiteral("/seen.txt")), volume);

    QWidget window;
    VolumeEject::eject(*volume, volume->name, &window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !listed() && !QFileInfo::exists(shareFolder); }, 30000));
    ASSERT_TRUE(settleJobs()); // the eject's end has landed
    EXPECT_TRUE(window.findChildren<QMessageBox*>().isEmpty()) << "no failure shown";
}

TEST_F(SMBMountTest, DecliningThePasswordIsASilentCancellation)
{
    auto connection = connect();
    skipWhereGvfsCantMount(connection);
    EXPECT_TRUE(connection.isCancelled()) << connection.errorText().toStdString();
    EXPECT_EQ(questions.passwordsAsked.size(), 1);
}

TEST_F(SMBMountTest, AServerThatIsNotThereFailsWithGvfsMessage)
{
    const quint16 port = smbd->port();
    smbd->stop();
    questions.passwords = {PasswordAnswer{QString::fromLatin1(passwordAccount.password), false}};
    auto connection = connect();
    skipWhereGvfsCantMount(connection);
    ASSERT_FALSE(connection.hasValue());
    EXPECT_FALSE(connection.isCancelled());
    EXPECT_TRUE(connection.errorText().startsWith(
        QStringLiteral("Couldn’t connect to “share on 127.0.0.1:%1”.").arg(port)))
        << connection.errorText().toStdString();
}

} // namespace
