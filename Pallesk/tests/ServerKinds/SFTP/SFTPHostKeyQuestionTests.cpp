// The question about an unknown host key, shown by the dialogs' presenter offscreen.
#include "DialogServerQuestionPresenter.h"
#include "DialogTestSupport.h"
#include "SFTPServerKind.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

TEST(ServerQuestionDialogTest, TheHostKeyQuestionDefaultsToTrustAndConnect)
{
    DialogServerQuestionPresenter presenter;
    // Empty means not answered yet. A plain int starting at 0 would look like the first button.
    std::optional<int> answer;
    presenter.ask(SFTPServerKind::hostKeyQuestion(QStringLiteral("ED25519"), QStringLiteral("SHA256:x"),
                                                  QStringLiteral("box")),
                  nullptr, [&](int button) { answer = button; });
    // ask() has already returned while the dialog is open, so the answer can only come through the
    // callback, after the click.
    auto* alert = openDialog<QMessageBox>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->defaultButton()->text(), "Trust and Connect");
    buttonNamed(alert, QStringLiteral("Trust and Connect"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 30000));
    // The callback gets the position of the button in the question, and "Trust and Connect" is 0.
    EXPECT_EQ(*answer, 0);
}

} // namespace
