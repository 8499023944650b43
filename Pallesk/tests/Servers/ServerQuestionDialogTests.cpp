/*
 * Operates the password dialog as a user would and checks what reaches the callback. askPassword()
 * returns while the dialog is still open, so the test finds the dialog, types and clicks in it,
 * then turns the event loop until the answer is there. Each prompt is answered before the next is
 * asked.
 */
#include "DialogServerQuestionPresenter.h"
#include "DialogTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

TEST(ServerQuestionDialogTest, ThePasswordPromptAnswersWhatWasTypedAndTheRememberChoice)
{
    DialogServerQuestionPresenter presenter;
    QMainWindow window;
    window.show();
    // The outer optional tells whether the callback has run, the inner one whether a password was
    // given; Cancel sets the outer and leaves the inner empty.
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
    // The spaces must come back unchanged: a password is not trimmed.
    QTest::keyClicks(dialog->passwordField(), QStringLiteral(" sec ret"));
    // The box starts checked, so this click clears it and the answer carries false.
    dialog->rememberBox()->click();
    buttonNamed(dialog, QStringLiteral("Connect"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 30000));
    EXPECT_EQ(*answer, (PasswordAnswer{QStringLiteral(" sec ret"), false}));

    // Without a window it is application-modal; Cancel answers none; an empty field is an empty password.
    answer.reset();
    presenter.askPassword({}, nullptr, [&](std::optional<PasswordAnswer> given) { answer = given; });
    dialog = openDialog<PasswordPromptDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    buttonNamed(dialog, QStringLiteral("Cancel"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 30000));
    EXPECT_EQ(*answer, std::nullopt);
    // Without the reset the next wait would end at once on the previous answer.
    answer.reset();
    presenter.askPassword({}, nullptr, [&](std::optional<PasswordAnswer> given) { answer = given; });
    dialog = openDialog<PasswordPromptDialog>();
    ASSERT_TRUE(dialog);
    // Return presses the default button, Connect. The box is checked again in this new dialog,
    // hence true below.
    QTest::keyClick(dialog->passwordField(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 30000));
    EXPECT_EQ(*answer, (PasswordAnswer{QString(), true}));
}

} // namespace
