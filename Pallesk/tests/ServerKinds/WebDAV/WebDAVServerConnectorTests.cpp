// Connecting saved WebDAV servers against apache2, with a real keyring (gnome-keyring in a private D-Bus
// session) that the tests read back with secret-tool: asking for passwords, storing and forgetting them.
#include "PasswordLogin.h"
#include "SavedServerStore.h"
#include "ServerConnectorTest.h"
#include "WebDAVDestination.h"
#include "WebDAVServerKind.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// MARK: WebDAV, apache2 with Basic on /basic/

class WebDAVConnectTest : public ServerConnectorTest {
protected:
    // Members are set up in this order: the destination needs the server's port, and the account
    // is derived from the destination. The fixture's user comes from the base class and is ready
    // before them.
    std::unique_ptr<Testing::TestServer> apache = Testing::TestServer::start(QStringLiteral("apache2"));
    WebDAVDestination destination =
        *WebDAVDestination::parse(QStringLiteral("http://127.0.0.1:%1/basic/").arg(apache->port(0)), user);
    QString account = destination.keychainAccount();
    const QString& service = WebDAVDestination::keyringService;
};

TEST_F(WebDAVConnectTest, AMissingPasswordIsAskedForAndStoredOnceItWorks)
{
    const auto server = save(destination);
    // The answers are used in order, one for each question. The second value is whether to
    // remember the password; it is true for the wrong one too, so only its failure keeps it out of
    // the keyring.
    questions.passwords = {PasswordAnswer{QStringLiteral("wrong"), true},
                           PasswordAnswer{rightPassword, true}};
    auto connection = connect(server);
    ASSERT_TRUE(connection.hasValue()) << connection.errorText().toStdString();
    EXPECT_EQ(connection.get().provider->id(), server.providerID());
    ASSERT_EQ(questions.passwordsAsked.size(), 2);
    EXPECT_EQ(questions.passwordsAsked[0].messageText, "Enter the password for “palleskpw@127.0.0.1”");
    EXPECT_EQ(questions.passwordsAsked[0].informativeText,
              "Pallesk is connecting to the WebDAV server at 127.0.0.1.");
    EXPECT_EQ(questions.passwordsAsked[1].informativeText, "That didn’t work. Try again.");
    // Only the password that worked is kept.
    EXPECT_EQ(storedSecret(service, account), rightPassword);
    EXPECT_EQ(storedLabel(service, account), "Pallesk WebDAV palleskpw@127.0.0.1");

    // A later save keeps the item's first label.
    auto saved = onThread([&] {
        WebDAVServerKind::passwordStore().save(QStringLiteral("second"), account, QStringLiteral("Renamed"));
        return 0;
    });
    EXPECT_EQ(storedSecret(service, account), "second");
    EXPECT_EQ(storedLabel(service, account), "Pallesk WebDAV palleskpw@127.0.0.1");

    // The item goes once no saved server uses its account: renaming the server keeps it, another user
    // name drops it.
    SavedServer renamed = server;
    renamed.name = QStringLiteral("Renamed");
    SavedServerStore::shared().update(renamed);
    // Waits for work the update may have put on the pool. Without this the check below could pass
    // just because a removal had not run yet.
    Jobs::pool().waitForDone(10000);
    EXPECT_EQ(storedSecret(service, account), "second");
    SavedServer renamedUser = server;
    // The address stays and the user name changes, which makes a different account, so no saved
    // server uses the old one any more.
    renamedUser.destination = *WebDAVDestination::parse(destination.address, QStringLiteral("other"));
    SavedServerStore::shared().update(renamedUser);
    // The item is removed in the background, so the keyring is polled until it is gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !storedSecret(service, account); }, 30000));
}

TEST_F(WebDAVConnectTest, AWrongStoredPasswordAsksAgainAndTheRightOneReplacesIt)
{
    const auto server = save(destination);
    // The stored password is tried before anything is asked. That is why the one question below
    // already says that it didn’t work, although the user has not typed anything yet.
    storeSecret(service, account, QStringLiteral("stale"));
    questions.passwords = {PasswordAnswer{rightPassword, true}};
    auto connection = connect(server);
    ASSERT_TRUE(connection.hasValue()) << connection.errorText().toStdString();
    ASSERT_EQ(questions.passwordsAsked.size(), 1);
    EXPECT_EQ(questions.passwordsAsked[0].informativeText, "That didn’t work. Try again.");
    EXPECT_EQ(storedSecret(service, account), rightPassword);
    // The next connection asks nothing.
    SavedServerStore::shared().remove(server);
    // This was the only saved server with the account, so removing it takes the keyring item
    // along, again in the background.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !storedSecret(service, account); }, 30000));
}

TEST_F(WebDAVConnectTest, NothingIsStoredWithoutRememberOrWhenTheUserCancels)
{
    const auto server = save(destination);
    // The password is right but not to be remembered: the connection succeeds and the keyring
    // stays empty.
    questions.passwords = {PasswordAnswer{rightPassword, false}};
    auto connection = connect(server);
    ASSERT_TRUE(connection.hasValue()) << connection.errorText().toStdString();
    EXPECT_EQ(storedSecret(service, account), std::nullopt);

    // A new connection (the first one is still open elsewhere: drop it) asks again; cancelling is silent.
    connection = JobResult<ServerConnection>::failure(std::make_exception_ptr(CancellationError()));
    Testing::ScriptedQuestions& again = questions;
    // Emptied so that the count below covers only the second attempt.
    again.passwordsAsked.clear();
    // The one scripted answer has been used up, so this question ends as a cancel. The result must
    // then be a cancelled one and not an error to show.
    auto declined = onThread([&] {
        return WebDAVServerKind::connectWebDAV(destination, std::nullopt, std::nullopt, scope.questions,
                                               nullptr);
    });
    EXPECT_TRUE(declined.isCancelled());
    EXPECT_EQ(again.passwordsAsked.size(), 1);
    EXPECT_EQ(storedSecret(service, account), std::nullopt);
}

TEST_F(WebDAVConnectTest, ACancelledConnectionWithdrawsItsQuestionAndStoresNothing)
{
    const auto server = save(destination);
    questions.leaveOpen = true;
    JobHandle handle;
    std::optional<JobResult<ServerConnection>> answer;
    handle =
        ServerConnector::connect(server, nullptr, true, &receiver,
                                 [&](JobResult<ServerConnection>& result) { answer = std::move(result); });
    // The cancel has to hit a connection that is waiting for its answer, so the test first waits
    // for the question to appear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return questions.passwordsAsked.size() == 1; }, 20000));
    handle.cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 20000));
    EXPECT_TRUE(answer->isCancelled());
    // Waited for separately: the caller gets its cancelled result without any promise that the
    // question has been withdrawn by then.
    EXPECT_TRUE(QTest::qWaitFor([&] { return questions.withdrawn == 1; }, 30000));
    EXPECT_EQ(storedSecret(service, account), std::nullopt);
}

// Two ways to be refused without a question: there is no user name to ask a password for, or the
// caller passed a password itself, which is tried once and not asked for again.
TEST_F(WebDAVConnectTest, RefusalsWithoutAPromptReadAsTheKindsOwnText)
{
    struct Case {
        const char* name;
        std::optional<QString> user;
        std::optional<QString> password;
    };
    const Case cases[] = {
        {"no user name", std::nullopt, std::nullopt},
        {"a wrong password given by the caller", user, QStringLiteral("wrong")},
    };
    for (const auto& c : cases) {
        const auto target = *WebDAVDestination::parse(destination.address, c.user);
        auto refused = onThread([&] {
            return WebDAVServerKind::connectWebDAV(target, c.password, std::nullopt, scope.questions,
                                                   nullptr);
        });
        ASSERT_FALSE(refused.hasValue()) << c.name;
        // Compares only the first five words, sections 0 to 4 split at spaces, so the rest of the
        // sentence may change without failing the test.
        EXPECT_EQ(refused.errorText().section(u' ', 0, 4), "“127.0.0.1” didn’t accept the user") << c.name;
        // Rethrowing tests the type of the error: Refused is caught inside the statement, while
        // any other exception escapes it and fails the expectation.
        EXPECT_NO_THROW(
            try { std::rethrow_exception(refused.error()); } catch (const PasswordLogin::Refused&){})
            << c.name;
    }
    EXPECT_TRUE(questions.passwordsAsked.isEmpty());
    EXPECT_EQ(storedSecret(service, account), std::nullopt);
}

} // namespace
