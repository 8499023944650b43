#include "AWSCredentialProvider.h"
#include "AWSSSOSignIn.h"
#include "AWSSSOTokenStore.h"
#include "Defaults.h"
#include "HttpError.h"
#include "HttpSession.h"
#include "ManualClock.h"
#include "S3Dates.h"
#include "S3Error.h"
#include "SecretsInLogs.h"
#include "TemporaryFolder.h"
#include "TestServer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <future>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

TestServerEnvironment* const sso =
    addTestServerEnvironment(PALLESK_S3_TEST_SERVERS "/sso-standin.sh",
                             {.environment = {"PALLESK_SSO_TOKENS=seeded-access",
                                              "PALLESK_SSO_REFRESH_TOKENS=seeded-refresh keep-refresh",
                                              "PALLESK_SSO_CLIENTS=seeded-client:seeded-secret"}});

// The OIDC and portal addresses reach the stand-in through the HTTP client's address overrides.
std::shared_ptr<HttpSession> standInSession()
{
    const QString standIn = QStringLiteral("http://127.0.0.1:%1").arg(sso->server().port());
    Defaults::standard().setDictionary(HttpSession::addressOverridesKey,
                                       {{"https://oidc.eu-west-1.amazonaws.com", standIn},
                                        {"https://portal.sso.eu-west-1.amazonaws.com", standIn}});
    return std::make_shared<HttpSession>();
}

struct Fixture {
    TemporaryFolder folder;
    // Whole seconds, as the cache writes its dates.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(
        QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), QTimeZone::utc()));
    AWSSSOTokenStore store{AWSSSOTokenCache(folder.path() + "/.aws/sso/cache"), standInSession(),
                           AWSServiceEndpoints(), clock};
};

AWSSSOSettings settings(const QString& startURL, const QString& role = "Admin",
                        std::optional<QString> session = QString("corp"))
{
    return {startURL, "eu-west-1", std::move(session), {"sso:account:access"}, "123456789012", role};
}

QString failure(const std::function<void()>& work)
{
    try {
        work();
    } catch (const S3Error& error) {
        return error.description();
    } catch (const HttpError& error) {
        return "transport: " + error.description();
    } catch (const Error& error) {
        return "other: " + error.description();
    }
    return "no error";
}

QStringList standInLog(const QString& name)
{
    QFile file(sso->server().filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

void seed(const Fixture& fixture, const AWSSSOSettings& profile, qint64 secondsLeft, const QString& refresh)
{
    AWSSSOCachedToken token;
    token.startUrl = profile.startURL;
    token.region = profile.region;
    token.accessToken = "seeded-access";
    token.expiresAt = internetDateTime(fixture.clock->currentDate().addSecs(secondsLeft));
    token.refreshToken = refresh;
    token.clientId = "seeded-client";
    token.clientSecret = "seeded-secret";
    token.registrationExpiresAt = internetDateTime(fixture.clock->currentDate().addDays(30));
    fixture.store.save(token, profile);
}

class SSOStandIn : public ::testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_TRUE(standInLog("unexpected.log").isEmpty())
            << standInLog("unexpected.log").join('\n').toStdString();
        m_logs.expectNoneOf({"seeded-access", "seeded-refresh", "seeded-secret", "access-", "refresh-",
                             "secret-", "sso-secret", "sso-session-token"},
                            sso->server().folder());
    }

private:
    SecretsInLogs m_logs;
};

} // namespace

TEST_F(SSOStandIn, DeviceSignInRunsToASavedToken)
{
    Fixture fixture;
    const auto profile = settings("https://corp.example/start?script=pending,slow_down,ok&interval=2");
    const AWSSSOSignIn signIn = AWSSSOSignIn::start(profile, fixture.store);
    EXPECT_EQ(signIn.userCode(), "ABCD-EFGH");
    EXPECT_EQ(signIn.verificationURL().toString(), "https://device.sso.example/?user_code=ABCD-EFGH");
    EXPECT_EQ(signIn.pollingIntervalInSeconds(), 2);
    const QJsonObject registration =
        QJsonDocument::fromJson(standInLog("registrations.log").last().toUtf8()).object();
    EXPECT_TRUE(registration.contains("scopes") && registration.contains("grantTypes"));

    auto waiting = std::async(std::launch::async, [&] { signIn.waitForApproval(); });
    // Polls come one interval apart: 2 s, again 2 s after "pending", then 7 s after "slow_down".
    for (const int seconds : {2, 2, 7}) {
        ASSERT_TRUE(fixture.clock->waitForSleepers(1));
        const auto deadline = *fixture.clock->lastDeadline();
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(deadline - fixture.clock->now()).count(),
                  seconds);
        fixture.clock->advanceSeconds(seconds);
        while (fixture.clock->sleeperCount() > 0 && fixture.clock->lastDeadline() == deadline)
            std::this_thread::yield();
    }
    waiting.get();
    EXPECT_EQ(standInLog("polls.log").mid(standInLog("polls.log").size() - 3),
              QStringList({"pending", "slow_down", "ok"}));

    const QString path = fixture.store.cache().filePath(profile);
    struct stat file {
    }, folder{};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &file), 0);
    ASSERT_EQ(::stat(QFile::encodeName(fixture.store.cache().directory()).constData(), &folder), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    // The token works for the profile's role keys, and the AWS tools' own reader finds it.
    EXPECT_EQ(fixture.store.roleCredentials(profile).accessKeyID, "ASIASSOEXAMPLE");
    QProcess reader;
    reader.start("node", {PALLESK_S3_TEST_TOOLS "/read-sso-token.cjs", PALLESK_NODE_MODULES, "corp",
                          fixture.folder.path()});
    reader.waitForFinished(30000);
    EXPECT_TRUE(reader.readAllStandardOutput().startsWith("access-"))
        << reader.readAllStandardError().toStdString();
}

TEST_F(SSOStandIn, StartReadsTheServiceAnswer)
{
    Fixture fixture;
    const auto started = [&](const QString& query, std::optional<QString> session = QString("corp")) {
        return AWSSSOSignIn::start(
            settings("https://corp.example/start?" + query, "Admin", std::move(session)), fixture.store);
    };
    EXPECT_EQ(started("interval=none").pollingIntervalInSeconds(), 5);
    EXPECT_EQ(started("interval=0").pollingIntervalInSeconds(), 1);
    EXPECT_EQ(started("interval=10&complete=no").verificationURL().toString(), "https://device.sso.example/");
    EXPECT_EQ(started("x=1").expiresAt(), fixture.clock->currentDate().addSecs(600));
    (void)started("older=1", std::nullopt);
    const QJsonObject older =
        QJsonDocument::fromJson(standInLog("registrations.log").last().toUtf8()).object();
    EXPECT_FALSE(older.contains("scopes") || older.contains("grantTypes"));

    // A code that expires at once fails before any poll.
    const auto expired = started("script=ok&expiresIn=0");
    const qsizetype polls = standInLog("polls.log").size();
    EXPECT_EQ(failure([&] { expired.waitForApproval(); }),
              "AWS sign-in failed: The sign-in code expired before it was approved.");
    EXPECT_EQ(standInLog("polls.log").size(), polls);
}

TEST_F(SSOStandIn, SignInFailures)
{
    Fixture fixture;
    const auto run = [&](const QString& startURL) {
        return failure([&] {
            const auto signIn = AWSSSOSignIn::start(settings(startURL), fixture.store);
            auto waiting = std::async(std::launch::async, [&] { signIn.waitForApproval(); });
            while (waiting.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
                fixture.clock->advanceSeconds(1);
            waiting.get();
        });
    };
    EXPECT_EQ(run("https://corp.example/start?script=denied"),
              "AWS sign-in failed: The sign-in was denied in the browser.");
    EXPECT_EQ(run("https://corp.example/start?script=pending&expiresIn=3"),
              "AWS sign-in failed: The sign-in code expired before it was approved.");
    EXPECT_EQ(run("https://corp.example/start?script=expired"),
              "AWS sign-in failed: The device code has expired.");
    EXPECT_EQ(run("https://corp.example/start?page=http&complete=no"),
              "AWS sign-in failed: AWS sent a sign-in page Pallesk couldn’t open.");
    EXPECT_EQ(failure([&] { (void)fixture.store.roleCredentials(settings("https://nobody.example/start")); }),
              "Sign in to AWS to use this profile.");
    EXPECT_FALSE(QFile::exists(fixture.store.cache().filePath(settings("https://corp.example/start"))));
}

TEST_F(SSOStandIn, TokensAreRefreshedWithSixtySecondsOrLessLeft)
{
    Fixture fixture;
    const auto profile = settings("https://corp.example/start");
    seed(fixture, profile, 61, "seeded-refresh");
    (void)fixture.store.roleCredentials(profile);
    EXPECT_EQ(fixture.store.cache().read(profile)->accessToken, "seeded-access");

    seed(fixture, profile, 60, "keep-refresh");
    const QString registrationEnd = *fixture.store.cache().read(profile)->registrationExpiresAt;
    EXPECT_EQ(fixture.store.roleCredentials(profile).sessionToken, "sso-session-token");
    const auto refreshed = fixture.store.cache().read(profile);
    EXPECT_TRUE(refreshed->accessToken.startsWith("access-"));
    EXPECT_EQ(refreshed->refreshToken, "keep-refresh");
    EXPECT_EQ(refreshed->registrationExpiresAt, registrationEnd);
    EXPECT_EQ(parseSSOCacheDate(refreshed->expiresAt), fixture.clock->currentDate().addSecs(28800));

    seed(fixture, profile, -5, "unknown-refresh");
    EXPECT_EQ(failure([&] { (void)fixture.store.roleCredentials(profile); }),
              "Sign in to AWS to use this profile.");
    EXPECT_EQ(fixture.store.cache().read(profile)->refreshToken, "unknown-refresh");
}

TEST_F(SSOStandIn, PortalAnswers)
{
    Fixture fixture;
    const auto with = [&](const QString& role) {
        const auto profile = settings("https://corp.example/start", role);
        seed(fixture, profile, 3600, "seeded-refresh");
        return failure([&] { (void)fixture.store.roleCredentials(profile); });
    };
    EXPECT_EQ(with("Broken"), "AWS sign-in failed: The portal is having a bad day.");
    EXPECT_EQ(with("Garbage"),
              "AWS sign-in failed: The SSO portal didn’t give keys for role “Garbage” (HTTP 200).");

    const auto revoked = settings("https://corp.example/start");
    seed(fixture, revoked, 3600, "seeded-refresh");
    AWSSSOCachedToken token = *fixture.store.cache().read(revoked);
    token.accessToken = "revoked-access";
    fixture.store.save(token, revoked);
    EXPECT_EQ(failure([&] { (void)fixture.store.roleCredentials(revoked); }),
              "Sign in to AWS to use this profile.");

    // The credential provider draws its keys from the same store.
    const auto profile = settings("https://corp.example/start");
    seed(fixture, profile, 3600, "seeded-refresh");
    AWSCredentialProvider::Services services;
    services.clock = fixture.clock;
    services.ssoTokenStore = fixture.store;
    AWSCredentialProvider provider(AWSCredentialSource::fromSSO(profile), services);
    EXPECT_EQ(provider.credentials().accessKeyID, "ASIASSOEXAMPLE");
}

TEST_F(SSOStandIn, AStandInKilledMidRequestLeavesTheCacheWhole)
{
    Fixture fixture;
    const auto profile = settings("https://corp.example/start", "Hang");
    seed(fixture, profile, 3600, "seeded-refresh");
    QFile before(fixture.store.cache().filePath(profile));
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray contents = before.readAll();

    auto fetch = std::async(std::launch::async,
                            [&] { return failure([&] { (void)fixture.store.roleCredentials(profile); }); });
    for (int i = 0; i < 3000 && !standInLog("requests.log").contains("GET /federation/credentials"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    sso->server().stop();
    const QString message = fetch.get();
    EXPECT_TRUE(message.startsWith("transport: ")) << message.toStdString();
    QFile after(fixture.store.cache().filePath(profile));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), contents);
}

TEST_F(SSOStandIn, ATokenWithoutRefreshTokenIsSavedWithoutOne)
{
    Fixture fixture;
    const auto profile =
        settings("https://corp.example/start?script=ok-without-refresh", "Admin", std::nullopt);
    const auto signIn = AWSSSOSignIn::start(profile, fixture.store);
    auto waiting = std::async(std::launch::async, [&] { signIn.waitForApproval(); });
    while (waiting.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        fixture.clock->advanceSeconds(1);
    waiting.get();
    // Named after the start URL, as the profile has no sso-session.
    const auto token = fixture.store.cache().read(profile);
    ASSERT_TRUE(token);
    EXPECT_FALSE(token->refreshToken);
    EXPECT_EQ(token->startUrl, profile.startURL);
    EXPECT_EQ(fixture.store.roleCredentials(profile).accessKeyID, "ASIASSOEXAMPLE");
}
