// The AWS sign-in sheet against the single sign-on stand-in, whose start URL scripts the answers to the
// polls (the approval in the browser).
#include "AWSSignInDialog.h"
#include "Defaults.h"
#include "Error.h"
#include "HttpSession.h"
#include "S3ServerKind.h"
#include "TemporaryFolder.h"
#include "TestServer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

TestServerEnvironment* const sso = addTestServerEnvironment(PALLESK_S3_TEST_SERVERS "/sso-standin.sh");

QDialog* shownSheet()
{
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
        for (auto* dialog : widget->findChildren<QDialog*>()) {
            if (dialog->isVisible())
                return dialog;
        }
    }
    return nullptr;
}

QAbstractButton* button(QDialog* sheet, const QString& title)
{
    for (auto* candidate : sheet->findChildren<QAbstractButton*>()) {
        if (candidate->text() == title)
            return candidate;
    }
    return nullptr;
}

int pollCount()
{
    QFile log(sso->server().filePath(QStringLiteral("polls.log")));
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    return int(log.readAll().count('\n'));
}

template <typename Condition> bool waitFor(Condition condition, int milliseconds = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class AWSSignInTest : public ::testing::Test {
protected:
    TemporaryFolder cache;
    QWidget window;
    QObject receiver;
    QList<QUrl> opened;
    std::optional<JobResult<bool>> outcome;

    void SetUp() override { window.show(); }

    // The sign-on service's address reaches the stand-in through the HTTP client's address overrides.
    AWSSignInServices services()
    {
        const QString standIn = QStringLiteral("http://127.0.0.1:%1").arg(sso->server().port());
        Defaults::standard().setDictionary(HttpSession::addressOverridesKey,
                                           {{"https://oidc.eu-west-1.amazonaws.com", standIn}});
        AWSSignInServices services;
        services.openURL = [this](const QUrl& page) { opened.append(page); };
        services.tokenStore = AWSSSOTokenStore(AWSSSOTokenCache(cache.path()),
                                               std::make_shared<HttpSession>(), AWSServiceEndpoints());
        return services;
    }

    static AWSSSOSettings settings(const QString& startURL)
    {
        return {startURL, "eu-west-1", QString("corp"), {"sso:account:access"}, "123456789012", "Admin"};
    }

    JobHandle signIn(const QString& startURL, QWidget* on)
    {
        return signInWithAWSSSO(
            on, settings(startURL), &receiver, [this](JobResult<bool>& result) { outcome = result; },
            services());
    }

    // The sign-in as connecting runs it: the installed hook, blocking on a connection's thread.
    JobHandle signInFromConnection(const QString& startURL)
    {
        const auto before = S3ServerKind::signIn();
        S3ServerKind::installSignIn(services());
        const auto installed = S3ServerKind::signIn();
        S3ServerKind::signIn() = before;
        return Jobs::runOnThread(
            &receiver,
            [hook = installed, window = QPointer<QWidget>(&window), startURL] {
                return hook(window, settings(startURL));
            },
            [this](JobResult<bool>& result) { outcome = result; });
    }

    QString outcomeText()
    {
        if (!outcome)
            return QStringLiteral("no outcome");
        if (outcome->hasValue())
            return outcome->get() ? QStringLiteral("signed in") : QStringLiteral("cancelled by the user");
        if (outcome->isCancelled())
            return QStringLiteral("cancellation");
        return outcome->errorText();
    }
};

} // namespace

TEST_F(AWSSignInTest, TheSheetShowsTheCodeAndClosesByItselfOnApproval)
{
    signIn(QStringLiteral("https://corp.awsapps.example/start?script=pending,pending,ok&interval=1"),
           &window);
    ASSERT_TRUE(waitFor([] { return shownSheet() != nullptr; }));
    QDialog* sheet = shownSheet();
    QDir().mkpath(QStringLiteral(PALLESK_ARTEFACTS_DIR));
    sheet->grab().save(QStringLiteral(PALLESK_ARTEFACTS_DIR "/aws-sign-in-sheet.png"));
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->findChild<QLabel*>("messageText")->text(), "Sign in to AWS");
    EXPECT_EQ(
        sheet->findChild<QLabel*>("informativeText")->text(),
        "Pallesk opened corp.awsapps.example in your browser. Approve the sign-in there, and check that the "
        "page shows this code:");
    auto* code = sheet->findChild<QLabel*>("signInCode");
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->text(), "ABCD-EFGH");
    EXPECT_EQ(code->accessibleName(), "Sign-in code ABCD-EFGH");
    EXPECT_TRUE(code->textInteractionFlags() & Qt::TextSelectableByMouse);
    const QUrl page(QStringLiteral("https://device.sso.example/?user_code=ABCD-EFGH"));
    EXPECT_EQ(opened, QList<QUrl>{page});

    auto* again = button(sheet, QStringLiteral("Open the sign-in page again"));
    ASSERT_NE(again, nullptr);
    again->click();
    again->click();
    EXPECT_EQ(opened, (QList<QUrl>{page, page, page}));
    EXPECT_FALSE(outcome);

    ASSERT_TRUE(waitFor([this] { return outcome.has_value(); })) << "never approved";
    EXPECT_EQ(outcomeText(), "signed in");
    EXPECT_EQ(shownSheet(), nullptr);
    EXPECT_EQ(QDir(cache.path()).entryList({"*.json"}).size(), 1) << "no token was kept";
}

TEST_F(AWSSignInTest, ADenialClosesTheSheetAndIsTheError)
{
    signIn(QStringLiteral("https://corp.example/start?script=pending,denied&interval=1"), &window);
    ASSERT_TRUE(waitFor([] { return shownSheet() != nullptr; }));
    ASSERT_TRUE(waitFor([this] { return outcome.has_value(); }));
    EXPECT_EQ(outcomeText(), "AWS sign-in failed: The sign-in was denied in the browser.");
    EXPECT_EQ(shownSheet(), nullptr);
}

TEST_F(AWSSignInTest, CancelStopsThePollingAndEndsWithoutError)
{
    signIn(QStringLiteral("https://corp.example/start?script=pending&interval=1"), &window);
    ASSERT_TRUE(waitFor([] { return shownSheet() != nullptr; }));
    ASSERT_TRUE(waitFor([] { return pollCount() >= 1; }));
    button(shownSheet(), QStringLiteral("Cancel"))->click();
    EXPECT_EQ(outcomeText(), "cancelled by the user");
    EXPECT_EQ(shownSheet(), nullptr);
    const int polls = pollCount();
    // The sign-in polls every second by its timer; a poll that must not come marks nothing, so two and a
    // half of its intervals pass.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 2500)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    // At most the poll that was already on its way.
    EXPECT_LE(pollCount(), polls + 1);
    EXPECT_TRUE(QDir(cache.path()).entryList({"*.json"}).isEmpty());
}

TEST_F(AWSSignInTest, CancellingTheHandleClosesTheSheet)
{
    const JobHandle handle =
        signIn(QStringLiteral("https://corp.example/start?script=pending&interval=1"), &window);
    ASSERT_TRUE(waitFor([] { return shownSheet() != nullptr; }));
    handle.cancel();
    ASSERT_TRUE(waitFor([this] { return outcome.has_value(); }));
    EXPECT_EQ(outcomeText(), "cancellation");
    EXPECT_EQ(shownSheet(), nullptr);
}

TEST_F(AWSSignInTest, APageThatIsNotHttpsIsNeverOpened)
{
    signIn(QStringLiteral("https://corp.example/start?page=http"), &window);
    ASSERT_TRUE(waitFor([this] { return outcome.has_value(); }));
    EXPECT_FALSE(outcome->hasValue());
    EXPECT_FALSE(outcome->isCancelled());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(shownSheet(), nullptr);
}

TEST_F(AWSSignInTest, WithoutAnyWindowTheBrowserOpensAndTheApprovalIsAwaited)
{
    window.hide();
    signIn(QStringLiteral("https://corp.example/start?script=pending,ok&interval=1"), nullptr);
    ASSERT_TRUE(waitFor([this] { return outcome.has_value(); }));
    EXPECT_EQ(outcomeText(), "signed in");
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(pollCount(), 2);
}

TEST(AWSSignInTexts, TheStartURLsHostOrTheWholeText)
{
    EXPECT_EQ(
        awsSignInInformativeText("https://my-sso-portal.awsapps.com/start"),
        "Pallesk opened my-sso-portal.awsapps.com in your browser. Approve the sign-in there, and check that "
        "the page shows this code:");
    EXPECT_EQ(
        awsSignInInformativeText("my portal"),
        "Pallesk opened my portal in your browser. Approve the sign-in there, and check that the page shows "
        "this code:");
}

TEST_F(AWSSignInTest, ConnectingWaitsForTheInstalledSignIn)
{
    // Approved: the sheet closes by itself and the connection goes on.
    (void)signInFromConnection(QStringLiteral("https://corp.example/start?script=pending,ok&interval=1"));
    ASSERT_TRUE(waitFor([] { return shownSheet() != nullptr; }));
    EXPECT_EQ(shownSheet()->parentWidget(), &window);
    ASSERT_TRUE(waitFor([this] { return outcome.has_value(); }));
    EXPECT_EQ(outcomeText(), "signed in");
    EXPECT_EQ(shownSheet(), nullptr);

    // Cancel in the sheet: the connection hears that the user gave up.
    outcome.reset();
    (void)signInFromConnection(QStringLiteral("https://corp.example/start?script=pending&interval=1"));
    ASSERT_TRUE(waitFor([] { return shownSheet() != nullptr; }));
    button(shownSheet(), QStringLiteral("Cancel"))->click();
    ASSERT_TRUE(waitFor([this] { return outcome.has_value(); }));
    EXPECT_EQ(outcomeText(), "cancelled by the user");

    // The connection cancelled: the sheet goes away and the wait ends with a cancellation.
    outcome.reset();
    const JobHandle connection =
        signInFromConnection(QStringLiteral("https://corp.example/start?script=pending&interval=1"));
    ASSERT_TRUE(waitFor([] { return shownSheet() != nullptr; }));
    connection.cancel();
    ASSERT_TRUE(waitFor([this] { return outcome.has_value(); }));
    EXPECT_EQ(outcomeText(), "cancellation");
    EXPECT_TRUE(waitFor([] { return shownSheet() == nullptr; }));
}
