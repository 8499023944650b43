#include "AWSCredentialProvider.h"
#include "CancellationToken.h"
#include "ManualClock.h"
#include "S3Error.h"
#include "TemporaryFolder.h"
#include "ThreadWatch.h"

#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <array>
#include <future>
#include <thread>

using namespace Pallesk;

namespace {

// A credential command that counts its runs in a file and prints keys expiring at the given moment.
QString countingCommand(const Testing::TemporaryFolder& folder, const QString& expiration = {},
                        const QString& extra = {})
{
    const QString counter = folder.filePath("runs");
    QString json = R"({"Version": 1, "AccessKeyId": "AKID", "SecretAccessKey": "S")";
    if (!expiration.isEmpty())
        json += R"(, "Expiration": ")" + expiration + '"';
    json += '}';
    return "echo run >> '" + counter + "'; " + extra + "printf '%s' '" + json + "'";
}

int runs(const Testing::TemporaryFolder& folder)
{
    QFile file(folder.filePath("runs"));
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
}

AWSCredentialProvider::Services servicesWith(std::shared_ptr<Testing::ManualClock> clock)
{
    AWSCredentialProvider::Services services;
    services.clock = std::move(clock);
    return services;
}

QString errorMessage(const std::function<void()>& work)
{
    try {
        work();
    } catch (const S3Error& error) {
        return error.description();
    }
    return "no error";
}

} // namespace

TEST(AWSCredentialProvider, StaticKeysAndProcessKeysWithoutExpiryAreFetchedOnce)
{
    const Testing::TemporaryFolder folder;
    auto services = servicesWith(std::make_shared<Testing::ManualClock>());
    services.runShellCommand = [](const QString&) -> AWSCredentialProcess::CommandResult {
        throw std::logic_error("static keys ran a command");
    };
    const AWSCredentials keys{"AKID", "S", {}, {}};
    AWSCredentialProvider staticProvider(AWSCredentialSource::fromKeys(keys), services);
    EXPECT_EQ(staticProvider.credentials(), keys);
    EXPECT_EQ(staticProvider.credentials(), keys);

    AWSCredentialProvider processProvider(AWSCredentialSource::fromProcess(countingCommand(folder)),
                                          servicesWith(std::make_shared<Testing::ManualClock>()));
    EXPECT_EQ(processProvider.credentials(), keys);
    EXPECT_EQ(processProvider.credentials(), keys);
    EXPECT_EQ(runs(folder), 1);
}

TEST(AWSCredentialProvider, ReusesKeysWhileThreeHundredSecondsRemain)
{
    const auto clock = std::make_shared<Testing::ManualClock>();
    const QDateTime now = clock->currentDate();
    for (const auto& [secondsLeft, expectedRuns] : {std::pair{299, 2}, std::pair{300, 1}}) {
        const Testing::TemporaryFolder folder;
        const QString expiry = now.addSecs(secondsLeft).toString(Qt::ISODate);
        AWSCredentialProvider provider(AWSCredentialSource::fromProcess(countingCommand(folder, expiry)),
                                       servicesWith(clock));
        EXPECT_EQ(provider.credentials().expiresAt, now.addSecs(secondsLeft));
        (void)provider.credentials();
        EXPECT_EQ(runs(folder), expectedRuns) << secondsLeft << " seconds left";
    }
}

TEST(AWSCredentialProvider, ConcurrentCallersShareOneFetch)
{
    const Testing::TemporaryFolder folder;
    const QString gate = folder.filePath("gate");
    // The command waits until every caller is waiting, so that all ten arrive during one fetch.
    const QString command =
        countingCommand(folder, {}, "while [ ! -e '" + gate + "' ]; do sleep 0.02; done; ");
    AWSCredentialProvider provider(AWSCredentialSource::fromProcess(command),
                                   servicesWith(std::make_shared<Testing::ManualClock>()));
    // Each caller is seen waiting (on the fetch, or for the command it runs) before the gate opens.
    std::array<Testing::ThreadWatch, 10> waiting;
    std::vector<std::future<AWSCredentials>> callers;
    for (auto& watch : waiting)
        callers.push_back(std::async(std::launch::async, [&] {
            watch.mark();
            return provider.credentials();
        }));
    for (const auto& watch : waiting)
        EXPECT_TRUE(watch.waitUntilAsleep());
    folder.write("gate");
    for (auto& caller : callers)
        EXPECT_EQ(caller.get().accessKeyID, "AKID");
    EXPECT_EQ(runs(folder), 1);

    // A failing fetch fails every waiting caller alike, and the next call runs the command again.
    const Testing::TemporaryFolder failing;
    const QString failingCommand = "echo run >> '" + failing.filePath("runs") + "'; while [ ! -e '" +
                                   failing.filePath("gate") +
                                   "' ]; do sleep 0.02; done; echo token expired >&2; exit 1";
    AWSCredentialProvider failingProvider(AWSCredentialSource::fromProcess(failingCommand),
                                          servicesWith(std::make_shared<Testing::ManualClock>()));
    // A caller arriving after the failure would start a second run, so all of them wait before the gate
    // opens.
    std::array<Testing::ThreadWatch, 10> failingWaiting;
    std::vector<std::future<QString>> failures;
    for (auto& watch : failingWaiting)
        failures.push_back(std::async(std::launch::async, [&] {
            watch.mark();
            return errorMessage([&] { (void)failingProvider.credentials(); });
        }));
    for (const auto& watch : failingWaiting)
        EXPECT_TRUE(watch.waitUntilAsleep());
    failing.write("gate");
    for (auto& failure : failures)
        EXPECT_EQ(failure.get(), "The profile’s credential process failed: token expired");
    EXPECT_EQ(runs(failing), 1);
    (void)errorMessage([&] { (void)failingProvider.credentials(); });
    EXPECT_EQ(runs(failing), 2);
}

TEST(AWSCredentialProvider, RunsCommandsThroughTheShellWithinATimeLimit)
{
    const auto status3 = AWSCredentialProcess::runShellCommand("printf '  \\n' >&2; exit 3");
    EXPECT_EQ(status3.exitStatus, 3);
    EXPECT_EQ(errorMessage([&] {
                  (void)AWSCredentialProcess::credentialsFromOutput(
                      status3.exitStatus, status3.standardOutput, status3.standardError);
              }),
              "The profile’s credential process failed: It exited with status 3.");
    EXPECT_TRUE(AWSCredentialProcess::runShellCommand("echo \"$PATH\"")
                    .standardOutput.endsWith(":/opt/homebrew/bin:/usr/local/bin\n"));
    EXPECT_EQ(AWSCredentialProcess::runShellCommand("read line; echo \"[$line]\"").standardOutput, "[]\n");

    // A command that hangs is killed at the limit (60 seconds in use, shortened here).
    const auto started = std::chrono::steady_clock::now();
    auto services = servicesWith(std::make_shared<Testing::ManualClock>());
    services.runShellCommand = [](const QString& command) {
        return AWSCredentialProcess::runShellCommand(command, std::chrono::milliseconds(500));
    };
    AWSCredentialProvider provider(AWSCredentialSource::fromProcess("sleep 30"), services);
    EXPECT_EQ(errorMessage([&] { (void)provider.credentials(); }),
              "The profile’s credential process failed: It didn’t finish within 0 seconds.");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20))
        << "killed at the limit, not after the command's 30 s";
    EXPECT_EQ(AWSCredentialProcess::timeLimit, std::chrono::seconds(60));
}

TEST(AWSCredentialProvider, ACancelledCallerStopsWaitingWhileTheFetchGoesOn)
{
    const Testing::TemporaryFolder folder;
    const QString gate = folder.filePath("gate");
    const QString command =
        countingCommand(folder, {}, "while [ ! -e '" + gate + "' ]; do sleep 0.02; done; ");
    AWSCredentialProvider provider(AWSCredentialSource::fromProcess(command),
                                   servicesWith(std::make_shared<Testing::ManualClock>()));
    const CancellationToken token;
    Testing::ThreadWatch waiting;
    auto caller = std::async(std::launch::async, [&] {
        const CurrentCancellation::Scope scope(token);
        waiting.mark();
        try {
            (void)provider.credentials();
        } catch (const CancellationError&) {
            return true;
        }
        return false;
    });
    EXPECT_TRUE(waiting.waitUntilAsleep()); // waiting for the command
    token.cancel();
    EXPECT_TRUE(caller.get());

    folder.write("gate");
    EXPECT_EQ(provider.credentials().accessKeyID, "AKID");
    EXPECT_EQ(runs(folder), 1);
}
