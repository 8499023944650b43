#include "UsageReporter.h"

#include "AppSettings.h"
#include "ServiceStandIn.h"
#include "SettledJobs.h"

#include "TemporaryFolder.h"

#include <QSignalSpy>
#include <QTimeZone>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

using namespace Pallesk;
using Testing::ServiceStandIn;
using Testing::settleJobs;

namespace {

class UsageReporterTest : public ::testing::Test {
protected:
    ServiceStandIn service;
    Testing::TemporaryFolder folder;
    Defaults defaults{QStringLiteral("usage"), folder.path()};
    QDateTime now = QDateTime(QDate(2027, 3, 1), QTime(12, 0), Qt::UTC);
    std::unique_ptr<UsageReporter> reporter;

    void SetUp() override
    {
        UsageReporter::Services services;
        services.defaults = &defaults;
        services.now = [this] { return now; };
        services.client = [this] { return ServiceApiClient(QUrl(service.baseURL())); };
        reporter = std::make_unique<UsageReporter>(services);
    }

    // Runs one check and answers whether it sent a report. A report goes out on the pool, so once the pool
    // has settled, a report the check sent has ended and the service has it (it logs before it answers).
    bool check()
    {
        const auto before = service.requests().size();
        QSignalSpy ended(reporter.get(), &UsageReporter::reportEnded);
        reporter->reportIfDue();
        EXPECT_TRUE(settleJobs());
        const bool sent = !ended.isEmpty();
        EXPECT_EQ(service.requests().size(), before + (sent ? 1 : 0));
        return sent;
    }

    void stored(const QDateTime& date)
    {
        defaults.setString(UsageReporter::lastReportKey, date.toString(Qt::ISODate));
    }
};

} // namespace

TEST_F(UsageReporterTest, AFirstLaunchSendsALowerCaseIDAndKeepsItUpperCase)
{
    QSignalSpy ended(reporter.get(), &UsageReporter::reportEnded);
    reporter->start();
    ASSERT_TRUE(ended.wait(30000));
    EXPECT_TRUE(ended.first().first().toBool());
    ASSERT_TRUE(reporter->reportTimer());
    EXPECT_EQ(reporter->reportTimer()->interval(), 3600 * 1000);

    const QString stored = defaults.string(UsageReporter::installIDKey).value_or(QString());
    EXPECT_FALSE(QUuid(stored).isNull());
    EXPECT_EQ(stored, stored.toUpper());
    const auto bodies = service.bodies();
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_EQ(service.requests().first().value("path").toString(), "/v1/usage");
    EXPECT_EQ(bodies.first(), (QJsonObject{{"install_id", stored.toLower()},
                                           {"app_version", AppInfo::appVersion()},
                                           {"os_version", AppInfo::osVersion()}}));
    EXPECT_EQ(QDateTime::fromString(defaults.string(UsageReporter::lastReportKey).value_or(""), Qt::ISODate),
              now);
    // Within the day, nothing more; the same id next time.
    now = now.addSecs(86399);
    EXPECT_FALSE(check());
    now = now.addSecs(1);
    EXPECT_TRUE(check());
    EXPECT_EQ(service.bodies().last().value("install_id").toString(), stored.toLower());
}

TEST_F(UsageReporterTest, WhenAReportIsDue)
{
    // A report 23 hours old waits for the hourly check an hour later.
    stored(now.addSecs(-23 * 3600));
    EXPECT_FALSE(check());
    now = now.addSecs(3600);
    EXPECT_TRUE(check());

    // A date in the future (the clock set back) waits a whole day after it.
    stored(now.addSecs(3600));
    now = now.addSecs(86399);
    EXPECT_FALSE(check());
    now = now.addSecs(3601);
    EXPECT_TRUE(check());

    // Unreadable dates and ids count as never reported and are replaced.
    defaults.setInteger(UsageReporter::lastReportKey, 5);
    defaults.setString(UsageReporter::installIDKey, "not an id");
    EXPECT_TRUE(check());
    EXPECT_FALSE(QUuid(defaults.string(UsageReporter::installIDKey).value_or("")).isNull());
}

TEST_F(UsageReporterTest, AFailedReportIsDueAgainAtTheNextCheck)
{
    service.answer("/v1/usage", 500, "<html>down</html>", "text/html");
    QSignalSpy ended(reporter.get(), &UsageReporter::reportEnded);
    reporter->reportIfDue();
    ASSERT_TRUE(ended.wait(30000));
    EXPECT_FALSE(ended.first().first().toBool());
    EXPECT_FALSE(defaults.contains(UsageReporter::lastReportKey));
    service.answer("/v1/usage", 201);
    EXPECT_TRUE(check());
    EXPECT_TRUE(defaults.contains(UsageReporter::lastReportKey));
    EXPECT_EQ(service.requests().size(), 2);
}

TEST_F(UsageReporterTest, NothingIsSentWhenSharingIsOffOrThereIsNoService)
{
    defaults.setBoolean(UsageReporter::sharesKey, false);
    EXPECT_FALSE(check());
    EXPECT_FALSE(defaults.contains(UsageReporter::installIDKey));

    defaults.remove(UsageReporter::sharesKey);
    UsageReporter::Services services;
    services.defaults = &defaults;
    services.client = [] { return ServiceApiClient(QUrl()); };
    UsageReporter withoutService(services);
    withoutService.reportIfDue();
    EXPECT_FALSE(defaults.contains(UsageReporter::installIDKey));
    EXPECT_TRUE(service.requests().isEmpty());
}
