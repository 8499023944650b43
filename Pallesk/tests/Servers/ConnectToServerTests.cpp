// The Connect to Server sheet offscreen: its form per kind, its checks, and connecting and saving against
// apache2 with a real keyring (gnome-keyring in a private D-Bus session, read back with secret-tool).
#include "BrowserSplitViewController.h"
#include "ConnectToServerTest.h"
#include "ConnectToServerViewController.h"
#include "Defaults.h"
#include "DualPaneViewController.h"
#include "HttpSession.h"
#include "KeychainPasswords.h"
#include "PaneViewController.h"
#include "PlatformWords.h"
#include "PresentModules.h"
#include "S3Destination.h"
#include "S3ServerForm.h"
#include "S3ServerKind.h"
#include "SSHDestination.h"
#include "SSHTestSupport.h"
#include "SavedServerStore.h"
#include "ScriptedQuestions.h"
#include "ServerConnections.h"
#include "ServerPasswordStore.h"
#include "SymbolIcons.h"
#include "TestServer.h"
#include "TransferJobTexts.h"
#include "WebDAVDestination.h"
#include "WebDAVServerKind.h"
#include "WindowCommands.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

using namespace Pallesk;
namespace W = Pallesk::WindowCommands;
using namespace Pallesk::Testing;

// MARK: The form

TEST_F(ConnectToServerTest, TheS3RowsAndPlaceholdersFollowTheService)
{
    writeAWSFiles(
        QStringLiteral("[profile work]\nregion = eu-west-2\n"),
        QStringLiteral("[work]\naws_access_key_id = AKIAIOSFODNN7EXAMPLE\naws_secret_access_key = x\n"));
    open();
    chooseKind(1);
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
    // S3 hides only the web folder; SMB hides the speed limits and the web address.
    EXPECT_TRUE(shows("webAddressField"));
    EXPECT_FALSE(shows("webFolderField"));
    chooseKind(2);
    EXPECT_FALSE(shows("downloadLimitPopUp"));
    EXPECT_FALSE(shows("webAddressField"));
    EXPECT_EQ(sheet->focusWidget(), field("smbServerField"));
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
    // Every icon the sheet offers has its picture (an unknown symbol would draw nothing).
    EXPECT_EQ(ConnectToServerViewController::iconChoices().size(), 18);
    for (const auto& [symbol, title] : ConnectToServerViewController::iconChoices()) {
        EXPECT_FALSE(SymbolIcons::icon(symbol).isNull()) << symbol.toStdString();
        EXPECT_FALSE((ServerIcon{symbol, ServerIcon::Color::red}.image(16).isNull())) << symbol.toStdString();
    }
    EXPECT_EQ(ConnectToServerViewController::optionalText(QStringLiteral(" \t host \t")), "host");
    EXPECT_EQ(ConnectToServerViewController::optionalText(QStringLiteral(" \t ")), std::nullopt);
}

TEST_F(ConnectToServerTest, EditingAndDuplicatingFillTheForm)
{
    SavedServer server;
    server.id = QUuid::createUuid();
    server.name = QStringLiteral("Build box");
    server.destination = SSHDestination{QStringLiteral("build.lan"), QStringLiteral("me"), 2222, {}};
    server.icon = ServerIcon{QStringLiteral("cpu"), ServerIcon::Color::teal};
    server.downloadLimitInBytesPerSecond = 300000;
    server.webAddress = QStringLiteral("https://files.example.com");
    SavedServerStore::shared().addIfNew(server);

    for (const bool duplicate : {false, true}) {
        open(server, duplicate);
        EXPECT_EQ(child<QLabel>("titleLabel")->text(),
                  duplicate ? "Duplicate “Build box”" : "Edit “Build box”");
        EXPECT_EQ(child<QPushButton>("connectButton")->text(), "Save");
        EXPECT_FALSE(shows("addToSidebarCheckbox"));
        EXPECT_EQ(field("nameField")->text(), duplicate ? "Build box copy" : "Build box");
        EXPECT_EQ(sheet->focusWidget(), field("nameField"));
        EXPECT_EQ(popUp("serverField")->currentText(), "build.lan");
        EXPECT_EQ(field("portField")->text(), "2222");
        EXPECT_EQ(sheet->selectedIcon(), server.icon);
        EXPECT_TRUE(popUp("iconColorPopUp")->isEnabled());
        // Ten choices, "No Limit" and a separator, and the saved 300000 B/s added and selected.
        auto* download = popUp("downloadLimitPopUp");
        EXPECT_EQ(popUp("uploadLimitPopUp")->count(), 12);
        EXPECT_EQ(download->count(), 13);
        EXPECT_EQ(download->currentData().toLongLong(), 300000);
        EXPECT_EQ(download->currentText(), formatBytesPerSecond(300000));
        EXPECT_EQ(field("webAddressField")->text(), "https://files.example.com");
        // The kind changes while editing, but the new-server kind stays.
        chooseKind(3);
        EXPECT_FALSE(Defaults::standard().integer(ConnectToServerViewController::kindDefaultsKey));
        delete sheet.data();
    }

    // A saved copy of an unchanged destination is refused and the sheet stays.
    open(server, true);
    press();
    EXPECT_EQ(error(),
              "A saved server already connects this way. Change the server, user, folder or bucket to "
              "save the copy.");
    ASSERT_TRUE(sheet);
    type("usernameField", QStringLiteral("other"));
    press();
    EXPECT_FALSE(sheet);
    ASSERT_EQ(SavedServerStore::shared().servers().size(), 2);
    const SavedServer copy = SavedServerStore::shared().servers()[1];
    EXPECT_EQ(copy.name, "Build box copy");
    EXPECT_EQ(copy.downloadLimitInBytesPerSecond, 300000);
    EXPECT_EQ(copy.icon, server.icon);
}

TEST_F(ConnectToServerTest, TheSFTPPreviewRunsOnceAfterTyping)
{
    open();
    chooseKind(0);

    auto* label = child<QLabel>("resolvedLabel");
    QTest::keyClicks(popUp("serverField")->lineEdit(), QStringLiteral("nas"));
    QTest::keyClicks(field("usernameField"), QStringLiteral("me"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !label->text().isEmpty(); }, 5000));
    EXPECT_EQ(label->text(), "Connects as resolved@nas.lan:22");
    QTest::qWait(300);
    EXPECT_EQ(evaluations, 1);
    // A host that ssh would take for an option empties the preview and runs nothing.
    popUp("serverField")->lineEdit()->clear();
    QTest::keyClicks(popUp("serverField")->lineEdit(), QStringLiteral("-oProxyCommand"));
    QTest::qWait(300);
    EXPECT_EQ(label->text(), QString());
    EXPECT_EQ(evaluations, 1);
}

// MARK: Checks

TEST_F(ConnectToServerTest, ChecksShowTheirTextAndKeepTheForm)
{
    struct Case {
        int kind;
        std::function<void(ConnectToServerTest&)> fill;
        const char* message;
    };
    const Case cases[]{
        {0, [](auto& t) { t.type("portField", "0"); }, "The port must be a number between 1 and 65535."},
        {0, [](auto& t) { t.type("portField", "65536"); }, "The port must be a number between 1 and 65535."},
        {0, [](auto& t) { t.type("portField", "22a"); }, "The port must be a number between 1 and 65535."},
        {0,
         [](auto& t) {
             t.popUp("serverField")->setEditText("-oProxyCommand=x");
             t.type("portField", "");
         },
         "Enter a server name, address, or ~/.ssh/config alias."},
        {1, [](auto& t) { t.chooseItem("servicePopUp", "Backblaze B2"); },
         "Enter the region your Backblaze B2 account is in, such as us-west-004."},
        {1, [](auto& t) { t.chooseItem("servicePopUp", "Cloudflare R2"); },
         "Enter your account’s S3 API address, from the R2 page in Cloudflare’s dashboard."},
        {1,
         [](auto& t) {
             t.chooseItem("servicePopUp", "Amazon S3");
             t.type("accessKeyIDField", "AKIAIOSFODNN7EXAMPLE");
         },
         "Enter both the access key ID and the secret access key."},
        {3, [](auto& t) { t.type("webdavAddressField", ""); },
         "Enter the server’s WebDAV address, such as cloud.example.com/remote.php/dav/files/you."},
        {2, [](auto& t) { t.type("webAddressField", "ftp://files.example.com"); },
         "The web address should look like https://files.example.com."},
    };
    open();
    for (const auto& c : cases) {
        chooseKind(c.kind);
        if (c.kind == 0 && popUp("serverField")->currentText().isEmpty())
            popUp("serverField")->setEditText("nas.lan");
        c.fill(*this);
        press();
        EXPECT_EQ(error(), QString::fromUtf8(c.message)) << c.message;
        ASSERT_TRUE(sheet);
        EXPECT_FALSE(sheet->isConnecting());
    }
    EXPECT_EQ(field("accessKeyIDField")->text(), "AKIAIOSFODNN7EXAMPLE");
    EXPECT_TRUE(SavedServerStore::shared().servers().isEmpty());
    // Changing the kind hides the line; Return in any field is Connect, also after the key-file button had
    // the focus.
    chooseKind(0);
    EXPECT_EQ(error(), QString());
    child<QPushButton>("chooseIdentityButton")->setFocus();
    QTest::keyClick(field("portField"), Qt::Key_Return);
    EXPECT_EQ(error(), "The web address should look like https://files.example.com.");
}

// MARK: Connecting and saving against apache2

class ConnectToWebDAVTest : public ConnectToServerTest {
protected:
    std::unique_ptr<Testing::TestServer> apache = Testing::TestServer::start(QStringLiteral("apache2"));
    QString address = QStringLiteral("http://127.0.0.1:%1/basic/").arg(apache->port(0));
    QString account = "palleskpw@" + address;

    void fillWebDAV(const QString& password)
    {
        chooseKind(3);
        type("webdavAddressField", address);
        type("webdavUsernameField", user);
        type("webdavPasswordField", password);
    }
};

TEST_F(ConnectToWebDAVTest, ConnectingHandsOverTheProviderSavesTheServerAndKeepsThePassword)
{
    open();
    std::optional<ServerConnection> connected;
    sheet->onConnect = [&](const ServerConnection& connection) { connected = connection; };
    fillWebDAV(rightPassword);
    type("nameField", QStringLiteral(" Files "));
    press();
    EXPECT_TRUE(sheet->isConnecting());
    EXPECT_FALSE(child<QPushButton>("connectButton")->isEnabled());
    waitWhileConnecting();
    ASSERT_TRUE(connected);
    EXPECT_EQ(connected->provider->id(), "webdav:" + account);
    EXPECT_FALSE(sheet);
    ASSERT_EQ(SavedServerStore::shared().servers().size(), 1);
    EXPECT_EQ(SavedServerStore::shared().servers()[0].name, " Files ");
    EXPECT_EQ(storedSecret(WebDAVDestination::keyringService, account), rightPassword);

    // Again with the same destination: it connects, and is not saved twice.
    open();
    fillWebDAV(rightPassword);
    press();
    waitWhileConnecting();
    EXPECT_EQ(SavedServerStore::shared().servers().size(), 1);
}

TEST_F(ConnectToWebDAVTest, WithoutAddToSidebarNothingIsKept)
{
    open();
    bool connected = false;
    sheet->onConnect = [&](const ServerConnection&) { connected = true; };
    fillWebDAV(rightPassword);
    child<QCheckBox>("addToSidebarCheckbox")->setChecked(false);
    press();
    waitWhileConnecting();
    EXPECT_TRUE(connected);
    EXPECT_TRUE(SavedServerStore::shared().servers().isEmpty());
    EXPECT_EQ(storedSecret(WebDAVDestination::keyringService, account), std::nullopt);
}

TEST_F(ConnectToWebDAVTest, AWrongPasswordShowsTheRefusalAndStoresNothing)
{
    open();
    fillWebDAV(QStringLiteral("wrong"));
    press();
    waitWhileConnecting();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(error().isEmpty());
    EXPECT_TRUE(child<QPushButton>("connectButton")->isEnabled());
    EXPECT_EQ(field("webdavPasswordField")->text(), "wrong");
    EXPECT_EQ(field("webdavAddressField")->text(), address);
    EXPECT_TRUE(SavedServerStore::shared().servers().isEmpty());
    EXPECT_EQ(itemsOf(WebDAVDestination::keyringService), QString());
}

TEST_F(ConnectToWebDAVTest, APeerKilledWhileConnectingShowsItsErrorAndTheSheetStaysEditable)
{
    open();
    fillWebDAV(rightPassword);
    apache.reset();
    press();
    waitWhileConnecting();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(error().isEmpty());
    EXPECT_TRUE(child<QPushButton>("connectButton")->isEnabled());
    EXPECT_TRUE(child<QTabBar>("kindControl")->isEnabled());
}

TEST_F(ConnectToWebDAVTest, CancelWhileConnectingClosesAtOnceAndKeepsNothing)
{
    // The server asks for a password that the script leaves open, so the connection is still running.
    scope.questions->leaveOpen = true;
    open();
    bool connected = false;
    sheet->onConnect = [&](const ServerConnection&) { connected = true; };
    fillWebDAV(QString());
    press();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scope.questions->passwordsAsked.isEmpty(); }, 30000));
    child<QPushButton>("cancelButton")->click();
    settle();
    EXPECT_FALSE(sheet);
    QTest::qWait(500);
    EXPECT_FALSE(connected);
    EXPECT_TRUE(SavedServerStore::shared().servers().isEmpty());
    EXPECT_EQ(itemsOf(WebDAVDestination::keyringService), QString());
}

TEST_F(ConnectToWebDAVTest, SavingAnEditCarriesThePasswordOnlyToTheSameServer)
{
    SavedServer server;
    server.id = QUuid::createUuid();
    server.destination = *WebDAVDestination::parse(address, user);
    SavedServerStore::shared().addIfNew(server);
    WebDAVServerKind::passwordStore().save(rightPassword, account, QStringLiteral("x"));

    open(server);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return field("webdavPasswordField")->placeholderText() ==
                   "Saved in your " + PlatformWords::keyring() + " — type to replace";
        },
        10000));
    type("webdavUsernameField", QStringLiteral("other"));
    press();
    EXPECT_FALSE(sheet);
    EXPECT_EQ(storedSecret(WebDAVDestination::keyringService, "other@" + address), rightPassword);
    // Save connects nothing.
    EXPECT_FALSE(ServerConnections::shared().provider("webdav:other@" + address));

    server = SavedServerStore::shared().servers()[0];
    open(server);
    const QString elsewhere = QStringLiteral("http://localhost:%1/basic/").arg(apache->port(0));
    type("webdavAddressField", elsewhere);
    press();
    EXPECT_FALSE(sheet);
    EXPECT_EQ(storedSecret(WebDAVDestination::keyringService, "other@" + elsewhere), std::nullopt);
}

TEST_F(ConnectToWebDAVTest, TheConnectToServerCommandOpensWhatTheSheetConnectsInTheActivePane)
{
    auto* browser = new BrowserSplitViewController(&window);
    browser->show();
    CommandItem item;
    item.id = W::connectToServer;
    EXPECT_TRUE(browser->validateCommand(item));
    browser->performCommand({W::connectToServer});
    sheet = window.findChild<ConnectToServerViewController*>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    fillWebDAV(rightPassword);
    press();
    waitWhileConnecting();
    EXPECT_FALSE(sheet);
    auto* pane = browser->dualPaneViewController()->activePane();
    // The pane takes the provider once its first listing arrives.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return pane->provider() && pane->provider()->id() == "webdav:" + account; }, 30000));

    // Edit and Duplicate of a saved server open the sheet filled from it.
    const SavedServer saved = SavedServerStore::shared().servers().at(0);
    browser->performCommand({W::duplicateSavedServer, QVariant::fromValue(saved.id)});
    sheet = window.findChild<ConnectToServerViewController*>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isDuplicating());
    EXPECT_EQ(sheet->editedServer(), saved);
}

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
        chooseKind(1);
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

// MARK: SFTP through the sheet, against sshd

TEST_F(ConnectToServerTest, AnSFTPServerConnectsWithItsHostTrimmedAndIsSavedAsTyped)
{
    Testing::trustTestServer();
    const SSHDestination destination = Testing::keyDestination();
    open();
    std::optional<ServerConnection> connected;
    sheet->onConnect = [&](const ServerConnection& connection) { connected = connection; };
    chooseKind(0);
    popUp("serverField")->setEditText(" \t" + destination.host + "  ");
    type("usernameField", *destination.username);
    type("portField", QString::number(*destination.port));
    type("identityFileField", *destination.identityFile);
    chooseItem("downloadLimitPopUp", formatBytesPerSecond(1000000));
    type("webFolderField", QStringLiteral("/srv/www/"));
    press();
    waitWhileConnecting();
    ASSERT_TRUE(connected) << (sheet ? error().toStdString() : std::string());
    EXPECT_EQ(connected->provider->id(), destination.providerID());
    EXPECT_EQ(connected->path, connected->provider->homePath());
    ASSERT_EQ(SavedServerStore::shared().servers().size(), 1);
    const SavedServer saved = SavedServerStore::shared().servers()[0];
    EXPECT_EQ(saved.destination, ServerDestination(destination));
    EXPECT_EQ(saved.downloadLimitInBytesPerSecond, 1000000);
    EXPECT_EQ(saved.uploadLimitInBytesPerSecond, std::nullopt);
    EXPECT_EQ(saved.webFolderPath, "/srv/www");
    EXPECT_EQ(saved.icon, std::nullopt);
}
