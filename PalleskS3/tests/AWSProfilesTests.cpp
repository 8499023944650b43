#include "AWSProfiles.h"
#include "TemporaryFolder.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

struct Files {
    Testing::TemporaryFolder folder;
    QString config;
    QString credentials;

    Files(const QByteArray& configText, const QByteArray& credentialsText)
    {
        config = configText.isNull() ? folder.filePath("missing-config") : folder.write("config", configText);
        credentials = credentialsText.isNull() ? folder.filePath("missing-credentials")
                                               : folder.write("credentials", credentialsText);
    }
    std::optional<AWSProfile> profile(const QString& name) const
    {
        return AWSProfiles::profile(name, config, credentials);
    }
};

const QByteArray keys = "aws_access_key_id = AKID\naws_secret_access_key = SECRET\n";

} // namespace

TEST(AWSProfiles, ProfileNamesInTheirOrder)
{
    const Files files("[profile zeta]\n[profile beta]\n[default]\n[sso-session s]\n[Profile up]\n",
                      "[work]\n[default]\n[alpha]\n[work]\n");
    EXPECT_EQ(AWSProfiles::profileNames(files.config, files.credentials),
              QStringList({"default", "work", "alpha", "beta", "zeta"}));

    const Files upper("[profile b]\n[profile Z]\n[profile a]\n", QByteArray());
    EXPECT_EQ(AWSProfiles::profileNames(upper.config, upper.credentials), QStringList({"Z", "a", "b"}));

    const Files none{QByteArray(), QByteArray()};
    EXPECT_TRUE(AWSProfiles::profileNames(none.config, none.credentials).isEmpty());
    EXPECT_FALSE(none.profile("default"));
}

TEST(AWSProfiles, FileDialect)
{
    const auto file = AWSProfiles::parseSections(
        "stray = before\r\n[ work ]\r\nAWS_Access_Key_ID = K\r\n  region = eu-west-1 # home\nfoo\n; c\n# c\n"
        "s3 =\n  addressing_style = path\n[work]\nregion=us-east-2\u2028[Default]\nx=\u00a0y\u00a0\n");
    EXPECT_EQ(file.order, QStringList({"work", "Default"}));
    const auto work = file.sections.value("work");
    EXPECT_EQ(work.value("aws_access_key_id"), "K");
    EXPECT_EQ(work.value("region"), "us-east-2");
    EXPECT_EQ(work.value("s3"), "");
    EXPECT_EQ(work.value("addressing_style"), "path");
    EXPECT_FALSE(work.contains("foo"));
    EXPECT_FALSE(work.contains("stray"));
    EXPECT_EQ(file.sections.value("Default").value("x"), "y");
    EXPECT_EQ(
        AWSProfiles::parseSections("[a]\nregion = eu-west-1 # home\n").sections.value("a").value("region"),
        "eu-west-1 # home");

    // A file that is not UTF-8 reads as empty.
    const Files invalid("[default]\nregion = \xff\n", QByteArray());
    EXPECT_FALSE(invalid.profile("default"));
}

TEST(AWSProfiles, ProfilesAndTheirSources)
{
    const Files files(
        "[default]\nregion = eu-west-1\naws_access_key_id = CONFIG\naws_secret_access_key = S\n"
        "[prod]\nregion = x\n"
        "[profile both]\n" +
            keys +
            "credential_process = run-me\n"
            "[profile proc]\ncredential_process = run-me --json\n"
            "[profile mfa]\nrole_arn = arn:r\nmfa_serial = arn:mfa\nsource_profile = base\n"
            "[profile env]\nrole_arn = arn:r\ncredential_source = Environment\n"
            "[profile nosource]\nrole_arn = arn:r\n"
            "[profile a]\nrole_arn = arn:a\nsource_profile = b\n"
            "[profile b]\nrole_arn = arn:b\nsource_profile = a\n"
            "[profile self]\nrole_arn = arn:self\nsource_profile = self\n" +
            keys +
            "[profile selfless]\nrole_arn = arn:self\nsource_profile = selfless\ncredential_process = x\n"
            "[profile halfsso]\nsso_start_url = https://start\nsso_region = eu-west-1\n"
            "[profile ssorole]\nrole_arn = arn:r\nsource_profile = halfsso\n"
            "[profile ghost]\nrole_arn = arn:r\nsource_profile = nobody\n"
            "[profile base]\nregion = ap-south-1\n" +
            keys +
            "[profile role]\nrole_arn = arn:aws:iam::1:role/R\nsource_profile = base\nduration_seconds = "
            "900\n"
            "external_id = ext\nrole_session_name = me\n"
            "[profile badduration]\nrole_arn = arn:r\nsource_profile = base\nduration_seconds = 1h\n"
            "[profile outer]\nrole_arn = arn:outer\nsource_profile = role\nregion = us-west-2\n"
            "[profile sso-new]\nsso_session = corp\nsso_account_id = 111\nsso_role_name = Admin\n"
            "sso_start_url = https://ignored\n"
            "[sso-session corp]\nsso_start_url = https://corp.example/start\nsso_region = eu-north-1\n"
            "sso_registration_scopes = a, ,b\n"
            "[profile sso-plain]\nsso_session = plain\nsso_account_id = 1\nsso_role_name = R\n"
            "[sso-session plain]\nsso_start_url = https://p\nsso_region = r\n"
            "[profile sso-old]\nsso_start_url = https://old\nsso_region = us-east-1\nsso_account_id = 2\n"
            "sso_role_name = Dev\n",
        "[default]\naws_access_key_id = CREDS\naws_secret_access_key = S\n[profile prod]\n" + keys +
            "[Default]\n" + keys);

    const auto source = [&](const QString& name) { return files.profile(name)->credentialSource; };
    const auto phrase = [&](const QString& name) { return files.profile(name)->unsupportedCredentialSource; };

    EXPECT_EQ(source("default")->keys()->accessKeyID, "CREDS");
    EXPECT_EQ(files.profile("default")->region, "eu-west-1");
    EXPECT_FALSE(files.profile("prod"));
    EXPECT_TRUE(files.profile("profile prod"));
    EXPECT_EQ(source("Default")->keys()->accessKeyID, "AKID");
    EXPECT_EQ(source("both")->kind(), AWSCredentialSource::Kind::keys);
    EXPECT_EQ(*source("proc"), AWSCredentialSource::fromProcess("run-me --json"));
    EXPECT_EQ(phrase("mfa"), "assuming a role with MFA");
    EXPECT_EQ(phrase("env"), "assuming a role with keys from Environment");
    EXPECT_EQ(phrase("nosource"), "assuming a role without a source profile");
    EXPECT_EQ(phrase("a"), "assuming a role from a profile that can’t be used");
    EXPECT_EQ(phrase("ghost"), "assuming a role from a profile that can’t be used");
    EXPECT_EQ(phrase("selfless"), "assuming a role from a profile without keys");
    EXPECT_EQ(phrase("halfsso"), "AWS SSO without an account ID and role name");
    EXPECT_EQ(phrase("ssorole"), "AWS SSO without an account ID and role name");
    EXPECT_EQ(*source("self")->baseSource(), AWSCredentialSource::fromKeys({"AKID", "SECRET", {}, {}}));

    const auto role = files.profile("role");
    EXPECT_FALSE(role->region);
    EXPECT_FALSE(role->unsupportedCredentialSource);
    EXPECT_EQ(*role->credentialSource->roleSettings(),
              (AWSRoleSettings{"arn:aws:iam::1:role/R", "me", "ext", 900, "ap-south-1"}));
    EXPECT_FALSE(source("badduration")->roleSettings()->durationInSeconds);
    const QString session = source("badduration")->roleSettings()->sessionName;
    ASSERT_TRUE(session.startsWith("pallesk-"));
    EXPECT_LE(std::abs(session.mid(8).toLongLong() - QDateTime::currentSecsSinceEpoch()), 5);

    const auto outer = source("outer");
    EXPECT_EQ(outer->roleSettings()->region, "us-west-2");
    EXPECT_EQ(outer->baseSource()->roleSettings()->roleARN, "arn:aws:iam::1:role/R");
    EXPECT_EQ(outer->baseSource()->baseSource()->kind(), AWSCredentialSource::Kind::keys);

    EXPECT_EQ(
        *source("sso-new")->ssoSettings(),
        (AWSSSOSettings{"https://corp.example/start", "eu-north-1", "corp", {"a", "b"}, "111", "Admin"}));
    EXPECT_EQ(source("sso-plain")->ssoSettings()->registrationScopes, QStringList({"sso:account:access"}));
    EXPECT_EQ(*source("sso-old")->ssoSettings(),
              (AWSSSOSettings{"https://old", "us-east-1", std::nullopt, {}, "2", "Dev"}));
}

TEST(AWSProfiles, DefaultPathsFollowHome)
{
    EXPECT_EQ(AWSProfiles::configFilePath(), qEnvironmentVariable("HOME") + "/.aws/config");
    EXPECT_EQ(AWSProfiles::credentialsFilePath(), qEnvironmentVariable("HOME") + "/.aws/credentials");
}
