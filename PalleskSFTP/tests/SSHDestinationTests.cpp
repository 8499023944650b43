/*
 * Checks how a destination turns into names, ssh argument lists and JSON, and how ssh's error
 * output turns into a typed connection error. The argument tests compare sizes and positions, so
 * adding or moving a fixed option in the lists means updating the indexes here. The error tests
 * feed sample output to the classifier and then check the texts that users see, including the one
 * for a connection lost in the middle of an operation.
 */
#include "SFTPConnectionError.h"
#include "SFTPFileSystemProvider.h"
#include "SSHDestination.h"

#include "PrivateHome.h"

#include <QDir>
#include <QJsonDocument>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Pallesk;

TEST(SSHDestination, NamesAndOptionsFollowTheSetFields)
{
    const SSHDestination hostOnly{QStringLiteral("files.example"), {}, {}, {}};
    EXPECT_EQ(hostOnly.displayName(), QStringLiteral("files.example"));
    EXPECT_EQ(hostOnly.providerID(), QStringLiteral("sftp://files.example"));
    EXPECT_TRUE(hostOnly.destinationOptions().isEmpty());

    // A user that is set but empty still shows its "@" in the display name, yet neither it nor the
    // empty key path may add an option.
    const SSHDestination emptyFields{QStringLiteral("h"), QString(), {}, QString()};
    EXPECT_EQ(emptyFields.displayName(), QStringLiteral("@h"));
    EXPECT_TRUE(emptyFields.destinationOptions().isEmpty());

    // A port that is set is passed on even when it is ssh's default.
    const SSHDestination portOnly{QStringLiteral("h"), {}, 22, {}};
    EXPECT_EQ(portOnly.destinationOptions(), (QStringList{"-p", "22"}));

    // The tilde in the key path must be replaced by the home folder in the arguments.
    const SSHDestination all{QStringLiteral("h"), QStringLiteral("ann"), 2222, QStringLiteral("~/.ssh/id")};
    EXPECT_EQ(all.displayName(), QStringLiteral("ann@h:2222"));
    EXPECT_EQ(all.destinationOptions(),
              (QStringList{"-p", "2222", "-l", "ann", "-i", QDir::homePath() + QStringLiteral("/.ssh/id")}));
}

TEST(SSHDestination, ArgumentListsEndWithTheHostAfterTheOptions)
{
    Testing::PrivateHome home;
    // This host name looks like an option. It has to come after "--", or ssh would run the proxy
    // command it names instead of taking it as a host.
    const SSHDestination destination{QStringLiteral("-oProxyCommand=x"), {}, {}, {}};
    const auto sftp = destination.sftpArguments(false);
    // There are 15 fixed arguments, and the four checked below follow them. With a user, port or
    // key set the list would be longer.
    ASSERT_EQ(sftp.size(), 19);
    EXPECT_EQ(sftp.mid(15), (QStringList{"-s", "--", "-oProxyCommand=x", "sftp"}));
    EXPECT_EQ(sftp[4], QStringLiteral("BatchMode=yes"));
    EXPECT_EQ(destination.sftpArguments(true)[4], QStringLiteral("BatchMode=no"));
    // The option takes several files separated by spaces, so each path is quoted to keep one that
    // contains spaces whole.
    EXPECT_EQ(
        sftp[14],
        QStringLiteral("GlobalKnownHostsFile=\"/etc/ssh/ssh_known_hosts\" \"/etc/ssh/ssh_known_hosts2\" \"") +
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            QStringLiteral("/Pallesk/known_hosts\""));

    const auto probe =
        SSHDestination{QStringLiteral("h"), QStringLiteral("u"), {}, {}}.hostKeyProbeArguments("/p/k");
    // The sum is 23 fixed arguments, two for the user, and three for "--", the host and the remote
    // command. The given key file stands in for the user's known-hosts file.
    ASSERT_EQ(probe.size(), 23 + 2 + 3);
    EXPECT_EQ(probe[8], QStringLiteral("UserKnownHostsFile=\"/p/k\""));
    EXPECT_EQ(probe.mid(23), (QStringList{"-l", "u", "--", "h", "true"}));

    const auto terminal = SSHDestination{QStringLiteral("h"), {}, 2200, {}}.terminalArguments("cd '/x'");
    // Three fixed arguments come first, then two for the port and three for "--", the host and the
    // command. The command stays a single argument, with its inner quotes untouched.
    EXPECT_EQ(terminal.size(), 3 + 2 + 3);
    EXPECT_EQ(terminal.first(), QStringLiteral("-t"));
    EXPECT_EQ(terminal.mid(3), (QStringList{"-p", "2200", "--", "h", "cd '/x'"}));
}

TEST(SSHDestination, JsonWritesOnlyTheSetFields)
{
    // Unknown keys are ignored, and fields that are not set leave no key behind when written back.
    // An object without a host gives no destination.
    const auto decoded =
        SSHDestination::fromJson(QJsonDocument::fromJson(R"({"host":"h","extra":1})").object());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, (SSHDestination{QStringLiteral("h"), {}, {}, {}}));
    EXPECT_EQ(decoded->toJson().keys(), QStringList{"host"});
    EXPECT_FALSE(SSHDestination::fromJson(QJsonDocument::fromJson(R"({"username":"u"})").object()));

    const SSHDestination all{QStringLiteral("h"), QStringLiteral("u"), 2222, QStringLiteral("~/k")};
    EXPECT_EQ(SSHDestination::fromJson(all.toJson()), all);
}

TEST(SFTPConnectionError, ClassifiesSshErrorOutput)
{
    using Kind = SFTPConnectionError::Kind;
    const SSHDestination destination{QStringLiteral("srv"), {}, {}, {}};
    // Some samples contain more than one telling phrase. "Host key verification failed" alone
    // means an unknown key, but together with the notice of a changed identification it must be
    // reported as changed. Output that matches no known phrase becomes a connection failure whose
    // detail is its last line that isn't blank, without a leading "ssh: ". A Unicode line
    // separator ends a line and a no-break space counts as blank, so that sample gives "last
    // line". Output with nothing but blanks counts as a closed connection.
    const struct {
        const char* output;
        SFTPConnectionError expected;
    } cases[] = {
        {"Warning: Permanently added 'x' to the list of known hosts.\nHost key verification failed.\n",
         {Kind::unknownHostKey, "srv"}},
        {"@@@ WARNING: REMOTE HOST IDENTIFICATION HAS CHANGED! @@@\nHost key verification failed.\n",
         {Kind::hostKeyChanged, "srv"}},
        {"No ED25519 host key is known for [127.0.0.1]:2222 and you have requested strict checking.",
         {Kind::unknownHostKey, "srv"}},
        {"ann@srv: Permission denied (publickey,password).\n", {Kind::authenticationFailed, "srv"}},
        {"Received disconnect: Too many authentication failures\n", {Kind::authenticationFailed, "srv"}},
        {"ssh: Could not resolve hostname srv: Name or service not known\n", {Kind::hostNotFound, "srv"}},
        {"subsystem request failed on channel 0\n",
         {Kind::connectionFailed, "srv", "The server doesn’t offer SFTP."}},
        {"debug\nssh: connect to host srv port 22: Connection refused\n   \n",
         {Kind::connectionFailed, "srv", "connect to host srv port 22: Connection refused"}},
        {"first\r\nlast line\u2028\t \u00a0", {Kind::connectionFailed, "srv", "last line"}},
        {"\n  \n\t\n", SFTPConnectionError::connectionClosed()},
        {"", SFTPConnectionError::connectionClosed()},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(SFTPConnectionError::classify(QString::fromUtf8(testCase.output), destination),
                  testCase.expected)
            << testCase.output;
}

TEST(SFTPConnectionError, TextsNameTheHost)
{
    using Kind = SFTPConnectionError::Kind;
    EXPECT_EQ(SFTPConnectionError(Kind::unknownHostKey, "127.0.0.1").description(),
              QStringLiteral("Pallesk can’t verify the identity of “127.0.0.1” yet."));
    const SFTPConnectionError changed(Kind::hostKeyChanged, "h");
    EXPECT_EQ(changed.description(),
              QStringLiteral("The identity of “h” has changed. Pallesk refused to connect."));
    EXPECT_TRUE(changed.recoverySuggestion()->contains(QStringLiteral("“ssh-keygen -R h”")));
    EXPECT_EQ(SFTPConnectionError(Kind::authenticationFailed, "h").description(),
              QStringLiteral("Couldn’t log in to “h”."));
    // The detail of a failed connection is passed on as the suggestion; a closed connection has
    // none.
    EXPECT_EQ(SFTPConnectionError::connectionFailed("h", "why").recoverySuggestion(), QStringLiteral("why"));
    EXPECT_FALSE(SFTPConnectionError::connectionClosed().recoverySuggestion());

    // A lost connection is named after the item the operation was on, also one written under a hidden name.
    const auto lost = SFTPConnectionError::connectionLost("h");
    EXPECT_EQ(lost.description(), QStringLiteral("The connection to “h” was lost."));
    // Both paths must lead to the same text: ".big.bin.pallesk-0A1B2C3D" is reported as "big.bin",
    // the name the user knows.
    for (const auto& path : {QStringLiteral("/d/big.bin"), QStringLiteral("/d/.big.bin.pallesk-0A1B2C3D")}) {
        try {
            SFTPFileSystemProvider::throwProviderError(std::make_exception_ptr(lost), path);
        } catch (const SFTPConnectionError& error) {
            EXPECT_EQ(error.description(),
                      QStringLiteral("The connection to “h” was lost while working on “big.bin”."));
        }
    }
}
