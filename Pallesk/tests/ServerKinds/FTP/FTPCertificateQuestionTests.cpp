// The FTP certificate question through the dialog presenter.
#include "DialogServerQuestionPresenter.h"
#include "DialogTestSupport.h"
#include "FTPServerKind.h"

#include <QMainWindow>
#include <QMessageBox>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

TEST(FTPCertificateQuestionTest, TheCriticalCertificateQuestionDefaultsToCancel)
{
    DialogServerQuestionPresenter presenter;
    QMainWindow window;
    window.show();
    FTPCertificate certificate{QStringLiteral("box"), QStringLiteral("box.local"), QStringLiteral("AB:CD"),
                               std::nullopt, QStringLiteral("pin")};
    // The second argument asks for the critical form, for a certificate that differs from the one
    // trusted before.
    const auto question = FTPServerKind::certificateQuestion(certificate, true);
    EXPECT_EQ(
        question.informativeText,
        "It’s not the certificate you trusted before. Someone may be pretending to be the server, so only "
        "trust the new one if you know why it changed. It’s issued to “box.local”. Its SHA-256 "
        "fingerprint is:\n\nAB:CD");
    std::optional<int> answer;
    // The answer comes through the callback, not from the call, so the dialog can be looked up and
    // given a key press while it is open.
    presenter.ask(question, &window, [&](int button) { answer = button; });
    auto* alert = openDialog<QMessageBox>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->icon(), QMessageBox::Critical);
    EXPECT_EQ(alert->text(), "The certificate of “box” has changed");
    EXPECT_EQ(alert->defaultButton()->text(), "Cancel");
    QTest::keyClick(alert, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 30000));
    // The button index means something only together with the critical flag: Cancel is button 0 in
    // this form, but button 1 in the plain question. Both calls therefore have to pass the same
    // flag.
    EXPECT_FALSE(FTPServerKind::trustsCertificate(*answer, true));
}

} // namespace
