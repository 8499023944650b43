#include "AWSCredentialProvider.h"
#include "Defaults.h"
#include "HttpSession.h"
#include "ManualClock.h"
#include "S3Error.h"
#include "SecretsInLogs.h"
#include "TestServer.h"

#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

const TestServerEnvironment* const sts = addTestServerEnvironment(PALLESK_S3_TEST_SERVERS "/sts-standin.sh");

const AWSCredentials baseKeys{"STANDIN-BASE", "standin-base-secret", {}, {}};

AWSCredentialProvider::Services standInServices()
{
    AWSCredentialProvider::Services services;
    // The STS addresses reach the stand-in through the HTTP client's address overrides.
    const QString standIn = QStringLiteral("http://127.0.0.1:%1").arg(sts->server().port());
    Defaults::standard().setDictionary(
        HttpSession::addressOverridesKey,
        {{"https://sts.us-east-1.amazonaws.com", standIn}, {"https://sts.eu-west-1.amazonaws.com", standIn}});
    services.session = std::make_shared<HttpSession>();
    services.clock = std::make_shared<ManualClock>(QDateTime::currentDateTimeUtc());
    return services;
}

AWSRoleSettings role(const QString& name, const QString& region = "us-east-1")
{
    return {"arn:aws:iam::123456789012:role/" + name, "pallesk-test", {}, {}, region};
}

QStringList logLines(const QString& name)
{
    QFile file(sts->server().filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

QString failure(AWSCredentialProvider& provider)
{
    try {
        (void)provider.credentials();
    } catch (const S3Error& error) {
        return error.description();
    }
    return "no S3Error";
}

class STSStandIn : public ::testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_TRUE(logLines("unexpected.log").isEmpty())
            << logLines("unexpected.log").join('\n').toStdString();
        m_logs.expectNoneOf(
            {"standin-base-secret", "wJalrXUtnFEMI/K7MDENG/bPxRfiCYzEXAMPLEKEY", "AQoDYXdzEPT", "Signature="},
            sts->server().folder());
    }

private:
    SecretsInLogs m_logs;
};

} // namespace

TEST_F(STSStandIn, ARoleChainAssumesTheInnerRoleFirst)
{
    const auto inner =
        AWSCredentialSource::fromAssumedRole(role("inner"), AWSCredentialSource::fromKeys(baseKeys));
    AWSCredentialProvider provider(AWSCredentialSource::fromAssumedRole(role("outer", "eu-west-1"), inner),
                                   standInServices());
    const AWSCredentials keys = provider.credentials();
    EXPECT_EQ(keys.accessKeyID, "ASIAIOSFODNN7EXAMPLE");
    EXPECT_EQ(keys.expiresAt, QDateTime(QDate(2019, 11, 9), QTime(13, 34, 41), QTimeZone::utc()));
    // Each call was verified by the stand-in; the outer one was signed with the keys the inner one gave.
    EXPECT_EQ(logLines("calls.log"),
              QStringList({"arn:aws:iam::123456789012:role/inner STANDIN-BASE 4",
                           "arn:aws:iam::123456789012:role/outer ASIAIOSFODNN7EXAMPLE 4"}));
}

TEST_F(STSStandIn, RefusalsBecomeAssumeRoleFailures)
{
    AWSCredentialProvider denied(
        AWSCredentialSource::fromAssumedRole(role("denied"), AWSCredentialSource::fromKeys(baseKeys)),
        standInServices());
    EXPECT_EQ(failure(denied),
              "Couldn’t assume the role “arn:aws:iam::123456789012:role/denied”: User: "
              "arn:aws:iam::123456789012:user/test is not authorized to perform: sts:AssumeRole on "
              "resource: arn:aws:iam::123456789012:role/demo");
    AWSCredentialProvider unavailable(
        AWSCredentialSource::fromAssumedRole(role("unavailable"), AWSCredentialSource::fromKeys(baseKeys)),
        standInServices());
    EXPECT_EQ(
        failure(unavailable),
        "Couldn’t assume the role “arn:aws:iam::123456789012:role/unavailable”: STS answered with HTTP 503.");

    // The stand-in computes the signature itself: one made with the wrong secret is refused as STS refuses
    // it.
    AWSCredentialProvider wrongSecret(
        AWSCredentialSource::fromAssumedRole(
            role("inner"), AWSCredentialSource::fromKeys({"STANDIN-BASE", "wrong", {}, {}})),
        standInServices());
    EXPECT_EQ(
        failure(wrongSecret),
        "Couldn’t assume the role “arn:aws:iam::123456789012:role/inner”: The request signature we "
        "calculated "
        "does not match the signature you provided. Check your AWS Secret Access Key and signing method. "
        "Consult the service documentation for details.");

    AWSRoleSettings withExtras = role("extras");
    withExtras.externalID = "ext";
    withExtras.durationInSeconds = 900;
    AWSCredentialProvider extras(
        AWSCredentialSource::fromAssumedRole(withExtras, AWSCredentialSource::fromKeys(baseKeys)),
        standInServices());
    (void)extras.credentials();
    EXPECT_TRUE(logLines("calls.log").contains("arn:aws:iam::123456789012:role/extras STANDIN-BASE 6"));
}
