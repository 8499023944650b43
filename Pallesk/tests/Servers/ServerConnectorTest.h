/*
 * Runs secret-tool as a child process to read or seed the keyring, and connects saved servers
 * while a script plays the user. A test saves a server, queues its answers in questions and calls
 * connect(), which starts the connection and turns the event loop until the result arrives. Saved
 * servers go into the shared store, which outlives a test, so the fixture records them and removes
 * them in TearDown().
 */
#pragma once

// Connecting saved servers against real peers on 127.0.0.1, with a real keyring (gnome-keyring in a private
// D-Bus session) that the tests read back with secret-tool: the keyring helpers and the fixture shared by the
// connecting tests of every kind.
#include "PresentModules.h"
#include "SavedServerStore.h"
#include "ScriptedQuestions.h"
#include "ServerConnector.h"
#include "TestServer.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace Pallesk::Testing {

inline const QString rightPassword = QString::fromLatin1(passwordAccount.password);
inline const QString user = QString::fromLatin1(passwordAccount.name);

// Joins both output streams, so callers find their text in whichever one it was printed to. The
// exit code is not looked at.
inline QString secretTool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), arguments);
    EXPECT_TRUE(tool.waitForFinished(10000));
    return QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
}

inline std::optional<QString> storedSecret(const QString& service, const QString& account)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), {"lookup", "service", service, "account", account});
    EXPECT_TRUE(tool.waitForFinished(10000));
    // A failed lookup counts as no item, which keeps it apart from an item whose secret is empty.
    if (tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(tool.readAllStandardOutput());
}

inline QString storedLabel(const QString& service, const QString& account)
{
    const QString listing = secretTool({"search", "--all", "service", service, "account", account});
    // The dot does not match a line break, so the capture ends with the line; the first label
    // listed is the one returned.
    const auto match = QRegularExpression(QStringLiteral("label = (.*)\\n")).match(listing);
    return match.hasMatch() ? match.captured(1) : QString();
}

inline void storeSecret(const QString& service, const QString& account, const QString& secret)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"),
               {"store", "--label=older item", "service", service, "account", account});
    ASSERT_TRUE(tool.waitForStarted());
    tool.write(secret.toUtf8());
    // The secret travels over standard input, and secret-tool reads until that ends. Left open,
    // the wait below would run into its timeout.
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(10000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

class ServerConnectorTest : public ::testing::Test {
protected:
    // Must stay ahead of questions, which refers to the script this member owns; members are
    // initialised in the order they are declared.
    Testing::ScriptedQuestionsScope scope;
    Testing::ScriptedQuestions& questions = *scope.questions;
    QObject receiver;
    QList<SavedServer> added;

    void SetUp() override { registerPresentModules(); }

    void TearDown() override
    {
        for (const auto& server : added)
            SavedServerStore::shared().remove(server);
    }

    SavedServer save(ServerDestination destination)
    {
        SavedServer server{QUuid::createUuid(), {}, std::move(destination)};
        SavedServerStore::shared().addIfNew(server);
        added.append(server);
        return server;
    }

    JobResult<ServerConnection> connect(const SavedServer& server, JobHandle* handle = nullptr)
    {
        std::optional<JobResult<ServerConnection>> answer;
        const auto job = ServerConnector::connect(
            server, nullptr, true, &receiver,
            [&](JobResult<ServerConnection>& result) { answer = std::move(result); });
        // Handed out before the wait, so that code run by the event loop meanwhile can use the
        // handle to cancel the connection.
        if (handle)
            *handle = job;
        // Waiting this way keeps events flowing, which the callback needs in order to be
        // delivered.
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 60000));
        return std::move(*answer);
    }

    // Runs a blocking step on a thread of its own, as the connector does, while the main thread answers
    // its questions.
    template <class Work> JobResult<Jobs::WorkResult<Work>> onThread(Work work)
    {
        std::optional<JobResult<Jobs::WorkResult<Work>>> answer;
        Jobs::runOnThread(&receiver, std::move(work), [&](auto& result) { answer = std::move(result); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 60000));
        return std::move(*answer);
    }
};

} // namespace Pallesk::Testing
