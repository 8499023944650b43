#include "AWSCredentialSource.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Pallesk;

TEST(AWSCredentialSource, ComparesCaseAndPayloadDownTheChain)
{
    const AWSCredentials keys{"AKID", "secret", {}, {}};
    AWSCredentials expiring = keys;
    expiring.expiresAt = QDateTime(QDate(2030, 1, 1), QTime(0, 0), QTimeZone::utc());
    const AWSRoleSettings role{"arn:r", "s", {}, {}, "us-east-1"};
    const auto base = AWSCredentialSource::fromKeys(keys);
    const auto otherBase = AWSCredentialSource::fromProcess("cmd");

    EXPECT_EQ(AWSCredentialSource::fromKeys(keys), base);
    EXPECT_NE(AWSCredentialSource::fromKeys(expiring), base);
    EXPECT_NE(AWSCredentialSource::fromProcess("AKID"), base);
    EXPECT_EQ(AWSCredentialSource::fromAssumedRole(role, base),
              AWSCredentialSource::fromAssumedRole(role, base));
    EXPECT_NE(AWSCredentialSource::fromAssumedRole(role, base),
              AWSCredentialSource::fromAssumedRole(role, otherBase));
    const auto nested = [&](const AWSCredentialSource& inner) {
        return AWSCredentialSource::fromAssumedRole(role, AWSCredentialSource::fromAssumedRole(role, inner));
    };
    EXPECT_EQ(nested(base), nested(AWSCredentialSource::fromKeys(keys)));
    EXPECT_NE(nested(base), nested(otherBase));

    AWSRoleSettings withDuration = role;
    withDuration.durationInSeconds = 3600;
    EXPECT_NE(withDuration, role);
    EXPECT_NE(AWSCredentialSource::fromProcess("Cmd"), otherBase);

    const AWSSSOSettings sso{"https://s", "r", {}, {"a", "b"}, "1", "R"};
    AWSSSOSettings reordered = sso;
    reordered.registrationScopes = {"b", "a"};
    EXPECT_NE(AWSCredentialSource::fromSSO(sso), AWSCredentialSource::fromSSO(reordered));
    EXPECT_EQ(AWSCredentialSource::fromSSO(sso).ssoSettings()->roleName, "R");
    EXPECT_EQ(base.command(), nullptr);
}
