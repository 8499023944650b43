/*
 * Runs the askpass client inside the test process and checks its status, its standard output and
 * the prompt that reaches the other end of the socket. Tests that need an answering peer go
 * through relay, which sets up the socket, captures the output and collects the prompt. Tests of a
 * missing, unusable or silent peer call run directly with their own path. A reply with a leading
 * plus gives status 0 and the rest of the reply plus a newline; other outcomes give status 1 and
 * print nothing.
 */
#include "SSHAskpassClient.h"

#include "PromptResponder.h"
#include "TemporaryFolder.h"
#include "UniqueFd.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

const QString socketVariable = QString::fromLatin1(SSHAskpassClient::socketVariable);

// An empty status means that run did not take the askpass role at all, which differs from 1, where
// it took the role but got no answer.
struct RelayOutcome {
    std::optional<int> status;
    std::string output;
    QByteArray prompt;
};

// The folder is declared before the responder, so it is destroyed after it and the socket's folder
// exists for as long as the responder does. Capturing spans just the call to run, so the output
// holds nothing else.
RelayOutcome relay(const QStringList& arguments, const QByteArray& reply,
                   const SSHAskpassClient::Limits& limits = {})
{
    Testing::TemporaryFolder folder;
    const QString socket = folder.filePath(QStringLiteral("prompt.socket"));
    Testing::PromptResponder responder(socket, reply);
    EXPECT_TRUE(responder.isListening());
    ::testing::internal::CaptureStdout();
    RelayOutcome outcome;
    outcome.status = SSHAskpassClient::run(arguments, {{socketVariable, socket}}, limits);
    outcome.output = ::testing::internal::GetCapturedStdout();
    outcome.prompt = responder.receivedPrompt();
    return outcome;
}

} // namespace

TEST(SSHAskpassClient, TheRoleNeedsTheVariable)
{
    EXPECT_FALSE(
        SSHAskpassClient::run({QStringLiteral("pallesk"), QStringLiteral("Password:")}, {}).has_value());
    EXPECT_FALSE(SSHAskpassClient::run({QStringLiteral("pallesk")},
                                       {{QStringLiteral("HOME"), QStringLiteral("/root")}})
                     .has_value());
}

TEST(SSHAskpassClient, RelaysThePromptAndPrintsTheAnswer)
{
    // Only the first argument after the program name is the prompt; "extra" must not reach the
    // responder. The plus is a marker and is not printed.
    const auto answered = relay(
        {QStringLiteral("pallesk"), QStringLiteral("Enter passphrase for key “k”:"), QStringLiteral("extra")},
        QByteArrayLiteral("+s3cret word"));
    EXPECT_EQ(answered.status, 0);
    EXPECT_EQ(answered.output, "s3cret word\n");
    EXPECT_EQ(QString::fromUtf8(answered.prompt), QStringLiteral("Enter passphrase for key “k”:"));

    // A lone plus is an empty answer, not a refusal: status 0 and just the newline.
    const auto noPrompt = relay({QStringLiteral("pallesk")}, QByteArrayLiteral("+"));
    EXPECT_EQ(noPrompt.status, 0);
    EXPECT_EQ(noPrompt.output, "\n");
    EXPECT_TRUE(noPrompt.prompt.isEmpty());
}

TEST(SSHAskpassClient, NoAnswerPrintsNothing)
{
    // A minus, an empty reply and a reply without the plus marker all count as no answer. The last
    // one shows that unmarked text is not printed.
    for (const QByteArray& reply :
         {QByteArrayLiteral("-"), QByteArrayLiteral(""), QByteArrayLiteral("secret")}) {
        SCOPED_TRACE(reply.toStdString());
        const auto outcome = relay({QStringLiteral("pallesk"), QStringLiteral("Password:")}, reply);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.output, "");
    }

    Testing::TemporaryFolder folder;
    const QString missing = folder.filePath(QStringLiteral("nobody-listens"));
    // The 120 characters alone exceed the 108 bytes that sun_path holds on Linux, so no socket
    // address can carry this path. The null path in the loop is still a variable that is set, so
    // the expected result is 1 and not an empty optional.
    const QString tooLong = folder.path() + u'/' + QString(120, u'x');
    for (const auto& path : {missing, tooLong, QString()}) {
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(SSHAskpassClient::run({QStringLiteral("pallesk"), QStringLiteral("Password:")},
                                        {{socketVariable, path}}),
                  1);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    }
}

TEST(SSHAskpassClient, ASilentPeerAndAnOversizedReplyAreNoAnswer)
{
    // A socket that takes the connection and never answers: the time limit ends the wait.
    Testing::TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("silent.socket"));
    // Listening is enough for a connection to succeed, because the kernel completes it from the
    // backlog. As accept is not called, the client gets through and then waits for a reply.
    const UniqueFd silent(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    // The address was zeroed, which supplies the terminating null byte after the copied name. The
    // path has to be shorter than sun_path.
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    ASSERT_EQ(::bind(silent.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent.get(), 4), 0);
    SSHAskpassClient::Limits limits;
    limits.timeout = std::chrono::milliseconds(300);
    QElapsedTimer timer;
    timer.start();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(SSHAskpassClient::run({QStringLiteral("pallesk"), QStringLiteral("Password:")},
                                    {{socketVariable, path}}, limits),
              1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_LT(timer.elapsed(), 30000) << "ended by the limit, not by the ten minutes in use";

    // A reply longer than the cap is never buffered whole or printed.
    limits = {};
    limits.maximumReply = 64 * 1024;
    // The reply is 1 MiB plus its marker against a cap of 65536 bytes. The second one has 61441
    // bytes, marker included, and passes; its output is 61440 letters and a newline, again 61441.
    const auto oversized = relay({QStringLiteral("pallesk")}, '+' + QByteArray(1024 * 1024, 'a'), limits);
    EXPECT_EQ(oversized.status, 1);
    EXPECT_EQ(oversized.output, "");
    const auto fits = relay({QStringLiteral("pallesk")}, '+' + QByteArray(60 * 1024, 'a'), limits);
    EXPECT_EQ(fits.status, 0);
    EXPECT_EQ(fits.output.size(), size_t(60 * 1024 + 1));
}
