#include "AWSAssumeRole.h"
#include "IndependentSigner.h"
#include "S3Error.h"

#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

QByteArray dataFile(const QString& name)
{
    QFile file(QStringLiteral(PALLESK_S3_TEST_DATA "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

using Outcome = std::variant<AWSCredentials, QString>;

Outcome outcome(int status, const QByteArray& body)
{
    try {
        return AWSAssumeRole::credentialsFromAnswer("arn:r", status, body);
    } catch (const S3Error& error) {
        EXPECT_EQ(error.kind(), S3Error::Kind::assumeRoleFailed);
        EXPECT_EQ(error.subject(), "arn:r");
        return error.message().value_or(QString());
    }
}

} // namespace

TEST(AWSAssumeRole, FormBodyAndAddress)
{
    AWSRoleSettings settings{"arn:aws:iam::123456789012:role/demo", "pallesk-1", {}, {}, "eu-west-1"};
    EXPECT_EQ(AWSAssumeRole::formBody(settings),
              "Action=AssumeRole&Version=2011-06-15&RoleArn=arn%3Aaws%3Aiam%3A%3A"
              "123456789012%3Arole%2Fdemo&RoleSessionName=pallesk-1");
    settings.externalID = "ext id";
    settings.durationInSeconds = 900;
    EXPECT_TRUE(AWSAssumeRole::formBody(settings).endsWith("&ExternalId=ext%20id&DurationSeconds=900"));

    const auto request = AWSAssumeRole::request(settings, {"AKID", "S", {}, {}}, {},
                                                QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc()));
    EXPECT_EQ(request.request.url.toString(), "https://sts.eu-west-1.amazonaws.com/");
    EXPECT_EQ(request.request.method, "POST");
    EXPECT_TRUE(request.request.header("Authorization")->contains("/eu-west-1/sts/aws4_request"));

    EXPECT_EQ(AWSServiceEndpoints{"example.com"}.url("oidc.", "eu-west-1", "/token")->toString(),
              "https://oidc.eu-west-1.example.com/token");
    EXPECT_FALSE(AWSServiceEndpoints().url("sts.", "eu-west-1.evil", "/"));
    EXPECT_FALSE(AWSServiceEndpoints().url("sts.", "", "/"));

    settings.region = "eu-west-1/../x";
    try {
        (void)AWSAssumeRole::request(settings, {"AKID", "S", {}, {}}, {}, QDateTime::currentDateTimeUtc());
        ADD_FAILURE() << "an invalid region formed an address";
    } catch (const S3Error& error) {
        EXPECT_EQ(error.message(), "The region “eu-west-1/../x” isn’t valid.");
    }
}

TEST(AWSAssumeRole, Answers)
{
    const QByteArray published = dataFile("sts-assume-role-response.xml");
    const auto keys = std::get<AWSCredentials>(outcome(200, published));
    EXPECT_EQ(keys.accessKeyID, "ASIAIOSFODNN7EXAMPLE");
    EXPECT_EQ(keys.secretAccessKey, "wJalrXUtnFEMI/K7MDENG/bPxRfiCYzEXAMPLEKEY");
    EXPECT_TRUE(keys.sessionToken->startsWith("AQoDYXdzEPT//////////wEXAMPLE"));
    EXPECT_EQ(keys.expiresAt, QDateTime(QDate(2019, 11, 9), QTime(13, 34, 41), QTimeZone::utc()));

    QByteArray withoutToken = published;
    withoutToken.replace("SessionToken>", "Other>");
    QByteArray badExpiry = published;
    badExpiry.replace("2019-11-09T13:34:41Z", "soon");
    const QString refused =
        "User: arn:aws:iam::123456789012:user/test is not authorized to perform: sts:AssumeRole "
        "on resource: arn:aws:iam::123456789012:role/demo";
    EXPECT_EQ(outcome(403, dataFile("sts-error-response.xml")), Outcome(refused));
    EXPECT_EQ(outcome(200, dataFile("sts-error-response.xml")), Outcome(refused));
    EXPECT_EQ(outcome(503, "<html><body>Service Unavailable</body>"),
              Outcome(QString("STS answered with HTTP 503.")));
    EXPECT_EQ(outcome(0, ""), Outcome(QString("STS answered with HTTP 0.")));
    EXPECT_EQ(outcome(200, withoutToken), Outcome(QString("STS sent keys Pallesk couldn’t read.")));
    EXPECT_EQ(outcome(403, published), Outcome(QString("STS answered with HTTP 403.")));
    EXPECT_FALSE(std::get<AWSCredentials>(outcome(200, badExpiry)).expiresAt);
}
