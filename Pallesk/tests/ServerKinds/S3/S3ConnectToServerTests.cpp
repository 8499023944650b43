// The Connect to Server sheet offscreen with S3 servers: the rows that follow the service, the credential
// summaries, the form's checks, saving in key mode with a keyring of its own, and single sign-on against the
// sign-on stand-in and s3rver.
#include "ConnectToServerTest.h"
#include "Defaults.h"
#include "HttpSession.h"
#include "PlatformWords.h"
#include "S3Destination.h"
#include "S3ServerForm.h"
#include "S3ServerKind.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// MARK: The form

TEST_F(ConnectToServerTest, TheS3RowsAndPlaceholdersFollowTheService)
{
    writeAWSFiles(
        QStringLiteral("[profile work]\nregion = eu-west-2\n"),
        QStringLiteral("[work]\naws_access_key_id = AKIAIOSFODNN7EXAMPLE\naws_secret_access_key = x\n"));
    open();
    chooseKind("s3");
    EXPECT_EQ(popUp("accountPopUp")->currentText(), "work");
    EXPECT_EQ(child<QLabel>("accountInfoLabel")->text(), "Uses access key AKIA…MPLE");
    EXPECT_EQ(sheet->focusWidget(), field("bucketField"));
    struct Case {
        const char* service;
        bool region;
        bool endpoint;
        const char* regionPlaceholder;
    };
    const Case cases[]{
        {"Amazon S3", true, false, "eu-west-2 (from profile)"},
        {"Cloudflare R2", false, true, nullptr},
        {"Backblaze B2", true, false, "us-west-004"},
        {"Wasabi", true, false, "Optional — us-east-1"},
        {"DigitalOcean Spaces", true, false, "nyc3"},
        {"Other S3-Compatible", true, true, "eu-west-2 (from profile)"},
    };
    for (const auto& c : cases) {
        chooseItem("servicePopUp", QString::fromUtf8(c.service));
        EXPECT_EQ(shows("regionField"), c.region) << c.service;
        EXPECT_EQ(shows("endpointField"), c.endpoint) << c.service;
        EXPECT_FALSE(shows("accessKeyIDField")) << c.service;
        if (c.regionPlaceholder) {
            EXPECT_EQ(field("regionField")->placeholderText(), QString::fromUtf8(c.regionPlaceholder))
                << c.service;
        }
    }
    EXPECT_TRUE(field("endpointField")->placeholderText().startsWith("Optional — "));
    chooseItem("accountPopUp", QStringLiteral("Enter an Access Key…"));
    EXPECT_TRUE(shows("accessKeyIDField"));
    EXPECT_TRUE(shows("secretAccessKeyField"));
    EXPECT_FALSE(shows("accountInfoLabel"));
    // S3 hides only the web folder.
    EXPECT_TRUE(shows("webAddressField"));
    EXPECT_FALSE(shows("webFolderField"));
}

TEST(ConnectToServerTexts, CredentialSummaries)
{
    AWSSSOSettings sso;
    sso.roleName = QStringLiteral("Reader");
    sso.accountID = QStringLiteral("123456789012");
    AWSRoleSettings role;
    role.roleARN = QStringLiteral("arn:aws:iam::123456789012:role/team/Deployer");
    const auto keys = [](const char* id) {
        return AWSCredentialSource::fromKeys({QString::fromLatin1(id), QStringLiteral("secret"), {}, {}});
    };
    const std::pair<AWSCredentialSource, const char*> cases[]{
        {keys("AKIAIOSFODNN7EXAMPLE"), "Uses access key AKIA…MPLE"},
        {keys("AKIA1234"), "Uses access key AKIA1234"},
        {AWSCredentialSource::fromProcess(QStringLiteral("get-keys")),
         "Gets temporary keys from the profile’s credential process"},
        {AWSCredentialSource::fromAssumedRole(role, keys("AKIA1234")), "Assumes the role Deployer"},
        {AWSCredentialSource::fromSSO(sso), "Signs in with AWS SSO as Reader in account 123456789012"},
    };
    for (const auto& [source, text] : cases)
        EXPECT_EQ(S3ServerForm::credentialSummary(source), QString::fromUtf8(text));
}

// MARK: Checks

TEST_F(ConnectToServerTest, ChecksOfTheS3FormShowTheirTextAndKeepTheForm)
{
    expectEachCheckRefuses({
        {"s3", [](auto& t) { t.chooseItem("servicePopUp", "Backblaze B2"); },
         "Enter the region your Backblaze B2 account is in, such as us-west-004."},
        {"s3", [](auto& t) { t.chooseItem("servicePopUp", "Cloudflare R2"); },
         "Enter your account’s S3 API address, from the R2 page in Cloudflare’s dashboard."},
        {"s3",
         [](auto& t) {
             t.chooseItem("servicePopUp", "Amazon S3");
             t.type("accessKeyIDField", "AKIAIOSFODNN7EXAMPLE");
         },
         "Enter both the access key ID and the secret access key."},
    });
    EXPECT_EQ(field("accessKeyIDField")->text(), "AKIAIOSFODNN7EXAMPLE");
}

// MARK: Saving

TEST_F(ConnectToServerTest, SavingAnS3ServerInKeyModeKeepsOrAsksForTheSecret)
{
    SavedServer server;
    server.id = QUuid::createUuid();
    server.destination =
        S3Destination{{}, QStringLiteral("AKIAIOSFODNN7EXAMPLE"), {}, {}, QStringLiteral("photos")};
    SavedServerStore::shared().addIfNew(server);

    open(server);
    EXPECT_EQ(field("secretAccessKeyField")->placeholderText(),
              "Saved in your " + PlatformWords::keyring() + " — type to replace");
    EXPECT_EQ(field("accessKeyIDField")->text(), "AKIAIOSFODNN7EXAMPLE");
    press();
    EXPECT_EQ(error(), "Enter the secret access key for AKIA…MPLE.");
    type("accessKeyIDField", QString());
    press();
    EXPECT_EQ(error(), "Enter the access key ID.");
    type("accessKeyIDField", QStringLiteral("AKIAIOSFODNN7EXAMPLE"));
    type("secretAccessKeyField", QStringLiteral(" typed-secret "));
    press();
    EXPECT_FALSE(sheet);
    EXPECT_EQ(storedSecret(S3Destination::keyringService, QStringLiteral("AKIAIOSFODNN7EXAMPLE")),
              "typed-secret");

    // The stored secret stays when the field is left empty.
    open(SavedServerStore::shared().servers().at(0));
    type("bucketField", QStringLiteral("other"));
    press();
    EXPECT_FALSE(sheet);
    EXPECT_EQ(SavedServerStore::shared().servers().at(0).destination.as<S3Destination>()->bucket, "other");
}

// MARK: Single sign-on through the sheet, against the sign-on stand-in and s3rver

class ConnectToS3WithSignOnTest : public ConnectToServerTest {
public:
    std::unique_ptr<Testing::TestServer> standIn =
        Testing::TestServer::start(QStringLiteral(PALLESK_S3_TEST_SERVERS "/sso-standin.sh"));
    std::unique_ptr<Testing::TestServer> s3rver = Testing::TestServer::start(QStringLiteral("s3rver"));
    QList<QUrl> opened;
    S3ServerKind::SignIn before = S3ServerKind::signIn();

    void SetUp() override
    {
        ConnectToServerTest::SetUp();
        const QString address = QStringLiteral("http://127.0.0.1:%1").arg(standIn->port());
        Defaults::standard().setDictionary(HttpSession::addressOverridesKey,
                                           {{"https://oidc.eu-west-1.amazonaws.com", address},
                                            {"https://portal.sso.eu-west-1.amazonaws.com", address}});
        AWSSignInServices signIn;
        signIn.openURL = [this](const QUrl& page) { opened.append(page); };
        signIn.tokenStore =
            AWSSSOTokenStore(AWSSSOTokenCache(), std::make_shared<HttpSession>(), AWSServiceEndpoints());
        S3ServerKind::installSignIn(signIn);
    }
    void TearDown() override
    {
        S3ServerKind::signIn() = before;
        ConnectToServerTest::TearDown();
    }

    void fillProfile(const QString& script)
    {
        writeAWSFiles(
            QStringLiteral("[profile corp]\nsso_session = corp\nsso_account_id = 123456789012\n"
                           "sso_role_name = Admin\nregion = eu-west-1\n"
                           "[sso-session corp]\nsso_start_url = https://corp.example/start?script=%1"
                           "&interval=1\nsso_region = eu-west-1\n"
                           "sso_registration_scopes = sso:account:access\n")
                .arg(script),
            QString());
        open();
        chooseKind("s3");
        chooseItem("servicePopUp", QStringLiteral("Other S3-Compatible"));
        chooseItem("accountPopUp", QStringLiteral("corp"));
        type("endpointField", QStringLiteral("http://127.0.0.1:%1").arg(s3rver->port()));
    }

    static QDialog* signInSheet()
    {
        for (auto* dialog : QApplication::allWidgets()) {
            auto* sheet = qobject_cast<QDialog*>(dialog);
            if (sheet && sheet->isVisible() && !qobject_cast<ConnectToServerViewController*>(sheet))
                return sheet;
        }
        return nullptr;
    }
};

TEST_F(ConnectToS3WithSignOnTest, AnExpiredSignOnOpensTheSignInAndConnectsAgainOnceApproved)
{
    fillProfile(QStringLiteral("pending,ok"));
    EXPECT_EQ(child<QLabel>("accountInfoLabel")->text(),
              "Signs in with AWS SSO as Admin in account 123456789012");
    press();
    ASSERT_TRUE(QTest::qWaitFor([] { return signInSheet() != nullptr; }, 20000));
    auto* code = signInSheet()->findChild<QLabel*>(QStringLiteral("signInCode"));
    ASSERT_TRUE(code);
    EXPECT_EQ(code->text(), "ABCD-EFGH");
    EXPECT_EQ(opened.size(), 1);
    // Approved in the browser: the sign-in sheet closes by itself and the connect runs again, with the
    // role's keys, which s3rver (knowing only its own key) refuses.
    EXPECT_TRUE(QTest::qWaitFor([] { return signInSheet() == nullptr; }, 20000));
    waitWhileConnecting();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(error().isEmpty());
    EXPECT_FALSE(error().contains("sign", Qt::CaseInsensitive)) << error().toStdString();
    EXPECT_TRUE(QDir(QDir::homePath() + "/.aws/sso/cache").entryList(QDir::Files).size() >= 1);
}

TEST_F(ConnectToS3WithSignOnTest, CancelInTheSignInEndsTheAttemptSilently)
{
    fillProfile(QStringLiteral("pending,pending,pending,pending"));
    press();
    ASSERT_TRUE(QTest::qWaitFor([] { return signInSheet() != nullptr; }, 20000));
    for (auto* button : signInSheet()->findChildren<QPushButton*>()) {
        if (button->text() == "Cancel") {
            button->click();
            break;
        }
    }
    waitWhileConnecting();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(error(), QString());
    EXPECT_TRUE(child<QPushButton>("connectButton")->isEnabled());
    EXPECT_TRUE(SavedServerStore::shared().servers().isEmpty());
}

} // namespace
