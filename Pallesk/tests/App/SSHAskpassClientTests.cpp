/*
 * Calls SSHAskpassClient::run with a made-up environment and checks its result, its standard
 * output and the prompt it sends. Without the socket variable run returns no value; with it, the
 * result is an exit status. relay() puts a PromptResponder with a fixed reply at the other end of
 * the socket, where a leading "+" marks an answer.
 */
#include "SSHAskpassClient.h"

#include "PromptResponder.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

const QString socketVariable = QString::fromLatin1(SSHAskpassClient::socketVariable);

struct RelayOutcome {
    std::optional<int> status;
    std::string output;
    QByteArray prompt;
};

RelayOutcome relay(const QStringList& arguments, const QByteArray& reply)
{
    Testing::TemporaryFolder folder;
    const QString socket = folder.filePath(QStringLiteral("prompt.socket"));
    // The responder has to listen before run is called, since run is a plain call that comes back
    // with the final status.
    Testing::PromptResponder responder(socket, reply);
    EXPECT_TRUE(responder.isListening());
    ::testing::internal::CaptureStdout();
    RelayOutcome outcome;
    outcome.status = SSHAskpassClient::run(arguments, {{socketVariable, socket}});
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
    // The first argument is the program's name and the second the prompt; the third must not reach
    // the responder.
    const auto answered = relay(
        {QStringLiteral("pallesk"), QStringLiteral("Enter passphrase for key “k”:"), QStringLiteral("extra")},
        QByteArrayLiteral("+s3cret word"));
    EXPECT_EQ(answered.status, 0);
    // The "+" is taken off and a newline added: "+s3cret word" becomes "s3cret word\n".
    EXPECT_EQ(answered.output, "s3cret word\n");
    EXPECT_EQ(QString::fromUtf8(answered.prompt), QStringLiteral("Enter passphrase for key “k”:"));

    // A lone "+" is an empty answer, which still counts as success and prints just the newline.
    const auto noPrompt = relay({QStringLiteral("pallesk")}, QByteArrayLiteral("+"));
    EXPECT_EQ(noPrompt.status, 0);
    EXPECT_EQ(noPrompt.output, "\n");
    EXPECT_TRUE(noPrompt.prompt.isEmpty());
}

TEST(SSHAskpassClient, NoAnswerPrintsNothing)
{
    // "secret" lacks the leading sign, so it must not be printed as if it were an answer.
    for (const QByteArray& reply :
         {QByteArrayLiteral("-"), QByteArrayLiteral(""), QByteArrayLiteral("secret")}) {
        SCOPED_TRACE(reply.toStdString());
        const auto outcome = relay({QStringLiteral("pallesk"), QStringLiteral("Password:")}, reply);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.output, "");
    }

    Testing::TemporaryFolder folder;
    const QString missing = folder.filePath(QStringLiteral("nobody-listens"));
    // A name of 120 characters cannot fit into a Unix socket address, whose path field holds 108
    // bytes on Linux.
    const QString tooLong = folder.path() + u'/' + QString(120, u'x');
    // The empty path shows that a variable that is present but empty still selects the role: the
    // status is 1, not an absent value.
    for (const auto& path : {missing, tooLong, QString()}) {
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(SSHAskpassClient::run({QStringLiteral("pallesk"), QStringLiteral("Password:")},
                                        {{socketVariable, path}}),
                  1);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    }
}
