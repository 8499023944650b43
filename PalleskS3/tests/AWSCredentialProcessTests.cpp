#include "AWSCredentialProcess.h"
#include "S3Error.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

std::variant<AWSCredentials, QString> outcome(int status, const QByteArray& out, const QByteArray& err = {})
{
    try {
        return AWSCredentialProcess::credentialsFromOutput(status, out, err);
    } catch (const S3Error& error) {
        EXPECT_EQ(error.kind(), S3Error::Kind::credentialProcessFailed);
        return error.message().value_or(QString());
    }
}

const QString formatMessage = "It didn’t print keys in the format the AWS CLI expects.";

} // namespace

TEST(AWSCredentialProcess, OutputsAndFailures)
{
    const QByteArray keys = R"({"Version": 1, "AccessKeyId": "AKID", "SecretAccessKey": "S")";
    struct Case {
        const char* name;
        int status;
        QByteArray out;
        QByteArray err;
        std::variant<AWSCredentials, QString> expected;
    };
    const Case cases[] = {
        {"blank error output", 3, {}, "  \n", QString("It exited with status 3.")},
        {"error output", 1, keys + "}", "token expired\n", QString("token expired")},
        {"version 2", 0, R"({"Version": 2, "AccessKeyId": "A", "SecretAccessKey": "S"})", {}, formatMessage},
        {"not JSON", 0, "AKID S", {}, formatMessage},
        {"nothing printed", 0, {}, {}, formatMessage},
        {"missing secret", 0, R"({"Version": 1, "AccessKeyId": "A"})", {}, formatMessage},
        {"warnings on stderr", 0, keys + "}", "warning: old\n", AWSCredentials{"AKID", "S", {}, {}}},
        {"null token and expiry",
         0,
         keys + R"(, "SessionToken": null, "Expiration": null})",
         {},
         AWSCredentials{"AKID", "S", {}, {}}},
        {"temporary keys",
         0,
         keys + R"(, "SessionToken": "T", "Expiration": "2030-01-02T03:04:05+01:00"})",
         {},
         AWSCredentials{"AKID", "S", "T", QDateTime(QDate(2030, 1, 2), QTime(2, 4, 5), QTimeZone::utc())}},
        {"unreadable expiry", 0, keys + R"(, "Expiration": "next tuesday"})", {}, formatMessage},
        {"expiry of another type", 0, keys + R"(, "Expiration": 12})", {}, formatMessage},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcome(c.status, c.out, c.err), c.expected) << c.name;
}
