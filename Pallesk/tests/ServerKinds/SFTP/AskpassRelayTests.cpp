/*
 * Checks that the application's executable, started as an askpass program, passes a prompt to a
 * local socket and prints the answer for ssh-add. The fixture makes a key with a passphrase and
 * starts a private ssh-agent, and each of its tests puts a PromptResponder on the prompt socket to
 * play the application's side. Success is judged by ssh-add's exit code and by the keys the agent
 * lists afterwards. The last test starts the executable directly, with nobody listening, and
 * expects a silent failure that leaves no files.
 */
#include "PromptResponder.h"
#include "TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

// The password-prompt role of the real executable, driven by ssh-add as ssh drives it.

using namespace Pallesk;

namespace {

const QString binary = QStringLiteral(PALLESK_BINARY);
const QString passphrase = QStringLiteral("correct horse battery");

class AskpassRelayTest : public ::testing::Test {
protected:
    Testing::TemporaryFolder folder;
    QString agentSocket;
    QString key;
    QProcess agent;

    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, but TearDown still runs, which is why
        // it first checks whether the agent was started at all.
        for (const char* program : {"ssh-add", "ssh-agent", "ssh-keygen"}) {
            if (!Testing::hasProgram(QString::fromLatin1(program)))
                GTEST_SKIP() << program << " is not installed";
        }
        key = folder.filePath(QStringLiteral("id_ed25519"));
        int status = -1;
        Testing::runProgram(QStringLiteral("ssh-keygen"),
                            {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                             QStringLiteral("-N"), passphrase, QStringLiteral("-C"),
                             QStringLiteral("relay test"), QStringLiteral("-f"), key},
                            &status);
        ASSERT_EQ(status, 0);
        agentSocket = folder.filePath(QStringLiteral("agent.socket"));
        // With -D the agent stays in the foreground, so the QProcess holds the agent itself and
        // TearDown can end it. Without it the agent would fork away and outlive the test.
        agent.start(QStringLiteral("ssh-agent"), {QStringLiteral("-D"), QStringLiteral("-a"), agentSocket});
        ASSERT_TRUE(agent.waitForStarted());
        // A started process has not necessarily created its socket yet. The loop gives it up to
        // 1500 × 20 ms = 30 seconds.
        for (int attempt = 0; attempt < 1500 && !QFile::exists(agentSocket); ++attempt)
            QThread::msleep(20);
        ASSERT_TRUE(QFile::exists(agentSocket));
    }

    void TearDown() override
    {
        if (agent.state() != QProcess::NotRunning) {
            agent.terminate();
            if (!agent.waitForFinished(30000)) {
                agent.kill();
                agent.waitForFinished();
            }
        }
    }

    QProcessEnvironment environment(const QString& promptSocket) const
    {
        // The environment starts empty instead of from the system's, so the user's own agent, home
        // folder and askpass settings can't reach the programs under test.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        environment.insert(QStringLiteral("HOME"), folder.path());
        environment.insert(QStringLiteral("SSH_AUTH_SOCK"), agentSocket);
        environment.insert(QStringLiteral("SSH_ASKPASS"), binary);
        // "force" makes ssh-add use the askpass program even when a terminal is available;
        // otherwise a run from a shell could ask there and wait.
        environment.insert(QStringLiteral("SSH_ASKPASS_REQUIRE"), QStringLiteral("force"));
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
        environment.insert(QStringLiteral("PALLESK_ASKPASS_SOCKET"), promptSocket);
        return environment;
    }

    // Returns the exit code, or -1 if the program didn't start, crashed or ran past 20 seconds.
    // The null device as input keeps a program that reads standard input from waiting for it.
    int run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
            QByteArray* output = nullptr)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(program, arguments);
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        if (output)
            *output = process.readAllStandardOutput();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Listing needs no passphrase, so the prompt socket is left empty. The output shows each key's
    // comment, which is how the tests find "relay test".
    QByteArray listedKeys()
    {
        QByteArray output;
        run(QStringLiteral("ssh-add"), {QStringLiteral("-l")}, environment(QString()), &output);
        return output;
    }
};

} // namespace

TEST_F(AskpassRelayTest, SshAddGetsThePassphraseThroughTheRelay)
{
    const QString promptSocket = folder.filePath(QStringLiteral("prompt.socket"));
    // The first byte of the reply tells the relay what it got: "+" is followed by the passphrase,
    // while a lone "-" in the next test means no answer.
    Testing::PromptResponder responder(promptSocket, QByteArrayLiteral("+") + passphrase.toUtf8());
    ASSERT_TRUE(responder.isListening());
    EXPECT_EQ(run(QStringLiteral("ssh-add"), {key}, environment(promptSocket)), 0);
    EXPECT_TRUE(responder.receivedPrompt().startsWith("Enter passphrase for"));
    EXPECT_TRUE(listedKeys().contains("relay test"));
}

TEST_F(AskpassRelayTest, NoAnswerAddsNoKey)
{
    const QString promptSocket = folder.filePath(QStringLiteral("prompt.socket"));
    Testing::PromptResponder responder(promptSocket, QByteArrayLiteral("-"));
    EXPECT_NE(run(QStringLiteral("ssh-add"), {key}, environment(promptSocket)), 0);
    // A prompt must have arrived, which tells a declined question from a relay that never reached
    // the socket.
    EXPECT_FALSE(responder.receivedPrompt().isEmpty());
    EXPECT_FALSE(listedKeys().contains("relay test"));
}

TEST(AskpassRole, RelaysWithoutADisplayOrSettings)
{
    Testing::TemporaryFolder folder;
    const QString config = folder.makeFolder(QStringLiteral("config"));
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), folder.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.makeFolder(QStringLiteral("runtime")));
    // The path lies in the test's folder but no socket is made there, so connecting fails whether
    // or not a prompt is given.
    environment.insert(QStringLiteral("PALLESK_ASKPASS_SOCKET"),
                       folder.filePath(QStringLiteral("nobody-listens")));
    for (const QStringList& arguments : {QStringList{QStringLiteral("Password:")}, QStringList{}}) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(binary, arguments);
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1);
        // ssh takes whatever an askpass program prints as the answer, so a failure has to leave
        // standard output empty as well as exit with 1.
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    }
    EXPECT_TRUE(QDir(config).isEmpty());
    EXPECT_TRUE(QDir(folder.filePath(QStringLiteral("runtime"))).isEmpty());
}
