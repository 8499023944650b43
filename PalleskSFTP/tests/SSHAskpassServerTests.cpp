/*
 * Tests the server end of the prompt bridge by running the real prompt program as a child process.
 * The ask helper builds the child's environment from the server, starts the program named there
 * and returns its exit code and output. Answerer stands behind the server, records the prompts and
 * looks up the answers, so a test can check both ends of one exchange. Further tests cover the
 * lifetime and permissions of the socket's folder, the length limit of socket paths and the
 * variables handed to ssh.
 */
#include "SSHAskpassServer.h"

#include "TemporaryFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <mutex>

#include <unistd.h>

using namespace Pallesk;

namespace {

struct ProgramRun {
    int exitCode = -1;
    QByteArray output;
};

// Runs the prompt program as ssh would, in the environment the bridge makes for ssh.
ProgramRun ask(const SSHAskpassServer& server, const QStringList& arguments)
{
    // The answer function stays empty here because the answers come from the function that the
    // server was built with.
    const SSHPrompting prompting{QStringLiteral(PALLESK_ASKPASS_PROGRAM), {}};
    const auto environment = SSHPrompting::environment(&prompting, &server);
    EXPECT_TRUE(environment);
    // The child gets only the variables in the returned map, so anything missing there is missing
    // for the program too.
    QProcessEnvironment processEnvironment;
    for (auto it = environment->cbegin(); it != environment->cend(); ++it)
        processEnvironment.insert(it.key(), it.value());
    QProcess process;
    process.setProcessEnvironment(processEnvironment);
    // The program's path is read back from the environment, so a wrong SSH_ASKPASS value makes the
    // test fail.
    process.start(environment->value(QStringLiteral("SSH_ASKPASS")), arguments);
    // This blocks the calling thread without running its event loop, so the server has to answer
    // from another thread.
    EXPECT_TRUE(process.waitForFinished(20000));
    return {process.exitCode(), process.readAllStandardOutput()};
}

// Records the prompts it is given and answers from a table.
struct Answerer {
    // Guards the recorded prompts, as the server may call the answer function on a thread other
    // than the test's.
    std::mutex mutex;
    QList<SSHPrompt> prompts;
    QHash<QString, QString> answers;

    // The returned function holds a pointer to this object, so the Answerer must outlive the
    // server. The test declares it first, which makes it the last to be destroyed.
    SSHAnswerFunction function()
    {
        return [this](const SSHPrompt& prompt) -> std::optional<QString> {
            std::lock_guard lock(mutex);
            prompts.append(prompt);
            if (answers.contains(prompt.text))
                return answers.value(prompt.text);
            return std::nullopt;
        };
    }
};

} // namespace

TEST(SSHAskpassServer, RelaysPromptsAndCountsRepeats)
{
    Answerer answerer;
    // The null key matches the prompt of a run without arguments. Its answer is empty but present,
    // so the lookup still counts as an answer.
    answerer.answers = {{QStringLiteral("Password:"), QStringLiteral("pä$$ wörd")}, {QString(), QString()}};
    SSHAskpassServer server(answerer.function());

    const auto first = ask(server, {QStringLiteral("Password:")});
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.output, QStringLiteral("pä$$ wörd\n").toUtf8());
    EXPECT_EQ(ask(server, {QStringLiteral("Password:")}).exitCode, 0);
    const auto declined = ask(server, {QStringLiteral("Passphrase for key:")});
    EXPECT_EQ(declined.exitCode, 1);
    EXPECT_TRUE(declined.output.isEmpty());
    const auto empty = ask(server, {});
    EXPECT_EQ(empty.exitCode, 0) << "an empty answer is an answer";
    EXPECT_EQ(empty.output, "\n");

    // Each run of the program asked once, declined or not. The flag is true only for the second
    // "Password:", the one text that had been asked before.
    ASSERT_EQ(answerer.prompts.size(), 4);
    EXPECT_EQ(answerer.prompts[0], (SSHPrompt{QStringLiteral("Password:"), false}));
    EXPECT_EQ(answerer.prompts[1], (SSHPrompt{QStringLiteral("Password:"), true}));
    EXPECT_EQ(answerer.prompts[2], (SSHPrompt{QStringLiteral("Passphrase for key:"), false}));
    EXPECT_EQ(answerer.prompts[3], (SSHPrompt{QString(), false}));
}

TEST(SSHAskpassServer, TheFolderIsPrivateAndGoesAtStop)
{
    auto server = std::make_unique<SSHAskpassServer>(SSHAnswerFunction{});
    const QString folder = server->folderPath();
    EXPECT_TRUE(folder.startsWith(QStringLiteral("/tmp/pallesk-%1-").arg(::getuid())));
    // Clearing the owner and user bits leaves those of group and others, which must all be zero.
    EXPECT_EQ(QFileInfo(folder).permissions() &
                  ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                    QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
              0);
    EXPECT_TRUE(QFileInfo::exists(server->socketPath()));
    server->stop();
    EXPECT_FALSE(QFileInfo::exists(folder));
    // Stopping twice, and destroying a stopped server, must do no harm.
    server->stop();
    server.reset();
    // The temporary server lives until the end of the full expression, so it is still listening
    // while the program runs.
    EXPECT_EQ(ask(SSHAskpassServer(SSHAnswerFunction{}), {QStringLiteral("x")}).exitCode, 1)
        << "no answer function declines";
}

TEST(SSHAskpassServer, SocketPathsHoldAtMost107Bytes)
{
    Testing::TemporaryFolder folder;
    const QByteArray base = QFile::encodeName(folder.path()) + '/';
    ASSERT_LT(base.size(), 100);
    // On Linux sun_path has 108 bytes and one is kept for the terminating null, which leaves 107.
    // The name is padded to exactly that length here, and to 108 below, where the call must fail.
    const QByteArray longest = base + QByteArray(107 - base.size(), 'a');
    const int fd = SSHAskpassServer::makeListeningSocket(longest);
    EXPECT_GE(fd, 0);
    ::close(fd);
    EXPECT_LT(SSHAskpassServer::makeListeningSocket(base + QByteArray(108 - base.size(), 'b')), 0);
}

TEST(SSHPrompting, EnvironmentNamesTheProgramAndSocket)
{
    SSHAskpassServer server(SSHAnswerFunction{});
    const SSHPrompting prompting{QStringLiteral("/bin/prog"), {}};
    EXPECT_FALSE(SSHPrompting::environment(nullptr, &server));
    EXPECT_FALSE(SSHPrompting::environment(&prompting, nullptr));

    // An inherited socket path must be replaced by the server's own. DISPLAY gets a fallback only
    // when it is unset; a value already there, such as ":7", is kept.
    qputenv("PALLESK_ASKPASS_SOCKET", "/stale");
    qunsetenv("DISPLAY");
    auto environment = SSHPrompting::environment(&prompting, &server);
    EXPECT_EQ(environment->value("SSH_ASKPASS"), QStringLiteral("/bin/prog"));
    EXPECT_EQ(environment->value("SSH_ASKPASS_REQUIRE"), QStringLiteral("force"));
    EXPECT_EQ(environment->value("DISPLAY"), QStringLiteral(":0"));
    EXPECT_EQ(environment->value("PALLESK_ASKPASS_SOCKET"), server.socketPath());
    EXPECT_TRUE(environment->contains("PATH"));
    qputenv("DISPLAY", ":7");
    EXPECT_EQ(SSHPrompting::environment(&prompting, &server)->value("DISPLAY"), QStringLiteral(":7"));
    // These variables belong to the whole process, so they are removed before later tests can
    // inherit them.
    qunsetenv("PALLESK_ASKPASS_SOCKET");
    qunsetenv("DISPLAY");
}
