#include "DialogServerQuestionPresenter.h"
#include "FTPServerKind.h"
#include "SFTPServerKind.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

template <class T> T* openDialog()
{
    T* found = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (auto* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<T*>(widget); dialog && dialog->isVisible())
                    found = dialog;
            }
            return found != nullptr;
        },
        5000));
    return found;
}

QPushButton* buttonNamed(QWidget* dialog, const QString& text)
{
    for (auto* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

TEST(ServerQuestionDialogTest, ThePasswordPromptAnswersWhatWasTypedAndTheRememberChoice)
{
    DialogServerQuestionPresenter presenter;
    QMainWindow window;
    window.show();
    std::optional<std::optional<PasswordAnswer>> answer;
    presenter.askPassword({QStringLiteral("Enter the password for “u@box”"), QStringLiteral("Why")}, &window,
                          [&](std::optional<PasswordAnswer> given) { answer = given; });
    auto* dialog = openDialog<PasswordPromptDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->passwordField()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dialog->rememberBox()->isChecked());
    EXPECT_EQ(dialog->rememberBox()->text(), "Remember in Keyring");
    EXPECT_TRUE(buttonNamed(dialog, QStringLiteral("Connect"))->isDefault());
    QTest::keyClicks(dialog->passwordField(), QStringLiteral(" sec ret"));
    dialog->rememberBox()->click();
    buttonNamed(dialog, QStringLiteral("Connect"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    EXPECT_EQ(*answer, (PasswordAnswer{QStringLiteral(" sec ret"), false}));

    // Without a window it is application-modal; Cancel answers none; an empty field is an empty password.
    answer.reset();
    presenter.askPassword({}, nullptr, [&](std::optional<PasswordAnswer> given) { answer = given; });
    dialog = openDialog<PasswordPromptDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    buttonNamed(dialog, QStringLiteral("Cancel"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    EXPECT_EQ(*answer, std::nullopt);
    answer.reset();
    presenter.askPassword({}, nullptr, [&](std::optional<PasswordAnswer> given) { answer = given; });
    dialog = openDialog<PasswordPromptDialog>();
    ASSERT_TRUE(dialog);
    QTest::keyClick(dialog->passwordField(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    EXPECT_EQ(*answer, (PasswordAnswer{QString(), true}));
}

TEST(ServerQuestionDialogTest, TheCriticalCertificateQuestionDefaultsToCancel)
{
    DialogServerQuestionPresenter presenter;
    QMainWindow window;
    window.show();
    FTPCertificate certificate{QStringLiteral("box"), QStringLiteral("box.local"), QStringLiteral("AB:CD"),
                               std::nullopt, QStringLiteral("pin")};
    const auto question = FTPServerKind::certificateQuestion(certificate, true);
    EXPECT_EQ(
        question.informativeText,
        "It’s not the certificate you trusted before. Someone may be pretending to be the server, so only "
        "trust the new one if you know why it changed. It’s issued to “box.local”. Its SHA-256 "
        "fingerprint is:\n\nAB:CD");
    std::optional<int> answer;
    presenter.ask(question, &window, [&](int button) { answer = button; });
    auto* alert = openDialog<QMessageBox>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->icon(), QMessageBox::Critical);
    EXPECT_EQ(alert->text(), "The certificate of “box” has changed");
    EXPECT_EQ(alert->defaultButton()->text(), "Cancel");
    QTest::keyClick(alert, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    EXPECT_FALSE(FTPServerKind::trustsCertificate(*answer, true));

    answer.reset();
    presenter.ask(SFTPServerKind::hostKeyQuestion(QStringLiteral("ED25519"), QStringLiteral("SHA256:x"),
                                                  QStringLiteral("box")),
                  nullptr, [&](int button) { answer = button; });
    alert = openDialog<QMessageBox>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->defaultButton()->text(), "Trust and Connect");
    buttonNamed(alert, QStringLiteral("Trust and Connect"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    EXPECT_EQ(*answer, 0);
}

} // namespace
