/*
 * Clicks, types and closes its way through the conflict dialog and checks the response code each
 * way gives, then opens the dialog through its presenter. The presenter returns at once and
 * reports through a callback, so those tests look for the open dialog among the application's
 * top-level widgets. After an answer or a withdrawal they process events until the conflict dialog
 * is gone.
 */
#include "DialogTransferAlertPresenter.h"
#include "TransferConflictDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {
const TransferConflictQuestion question{
    QStringLiteral("An item named “a.txt” already exists in this location."),
    QStringLiteral("Do you want to replace it with the one you’re copying?")};

// Only visible dialogs count, so one that is closed but not yet deleted is passed over. Null means
// that none of this type is open.
template <class T> T* openDialog()
{
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<T*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}
} // namespace

TEST(TransferConflictDialog, ShowsTheQuestionAndItsButtonsInOrder)
{
    TransferConflictDialog dialog(question);
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("messageText"))->text(), question.messageText);
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("informativeText"))->text(), question.informativeText);
    EXPECT_EQ(dialog.applyToAllBox()->text(), QStringLiteral("Apply to all"));
    const QStringList titles{QStringLiteral("Keep Both"), QStringLiteral("Replace"), QStringLiteral("Skip"),
                             QStringLiteral("Stop")};
    // The codes follow the buttons' order: firstButton + 2, for example, must be Skip.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dialog.button(TransferAlertResponse::firstButton + i)->text(), titles[i]);
    EXPECT_TRUE(dialog.button(TransferAlertResponse::keepBoth)->isDefault());
}

TEST(TransferConflictDialog, EachWayOfAnsweringGivesItsResponse)
{
    // The expected codes are written as numbers, so a change in the constants shows up here.
    // Escape and closing the window must count as Stop (1003), which leaves the existing item
    // alone, and Return as the default button, Keep Both (1000).
    struct Case {
        const char* what;
        std::function<void(TransferConflictDialog&)> act;
        int response;
    };
    const Case cases[] = {
        {"Keep Both",
         [](auto& d) { QTest::mouseClick(d.button(TransferAlertResponse::keepBoth), Qt::LeftButton); }, 1000},
        {"Replace",
         [](auto& d) { QTest::mouseClick(d.button(TransferAlertResponse::replace), Qt::LeftButton); }, 1001},
        {"Skip", [](auto& d) { QTest::mouseClick(d.button(TransferAlertResponse::skip), Qt::LeftButton); },
         1002},
        {"Stop", [](auto& d) { QTest::mouseClick(d.button(TransferAlertResponse::stop), Qt::LeftButton); },
         1003},
        {"Escape", [](auto& d) { QTest::keyClick(&d, Qt::Key_Escape); }, 1003},
        {"Return", [](auto& d) { QTest::keyClick(&d, Qt::Key_Return); }, 1000},
        {"closing the window", [](auto& d) { d.close(); }, 1003},
    };
    for (const auto& c : cases) {
        TransferConflictDialog dialog(question);
        // No button has the code -1, so a dialog that never finishes fails the check below.
        int response = -1;
        QObject::connect(&dialog, &QDialog::finished, [&](int result) { response = result; });
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        c.act(dialog);
        EXPECT_EQ(response, c.response) << c.what;
    }
}

TEST(DialogTransferAlertPresenter, AsksWindowModallyOnTheFrontWindow)
{
    QMainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    DialogTransferAlertPresenter presenter;
    // The presenter should attach its dialog to this window, so the test stops here if another
    // one, or none, is in front.
    ASSERT_EQ(DialogTransferAlertPresenter::frontWindow(), &window);
    int response = -1;
    bool appliesToAll = false;
    // The lambda writes to the test's own variables, so they have to outlive the open dialog.
    presenter.askConflict(question, [&](int code, bool all) {
        response = code;
        appliesToAll = all;
    });
    auto* dialog = openDialog<TransferConflictDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    // Ticked before the click, because the answer carries the state of the box at that moment.
    dialog->applyToAllBox()->setChecked(true);
    QTest::mouseClick(dialog->button(TransferAlertResponse::skip), Qt::LeftButton);
    EXPECT_EQ(response, TransferAlertResponse::skip);
    EXPECT_TRUE(appliesToAll);
    // The dialog needn't vanish within the click; qWaitFor processes events, which lets a deferred
    // deletion happen.
    EXPECT_TRUE(QTest::qWaitFor([] { return !openDialog<TransferConflictDialog>(); }, 30000))
        << "closed and deleted";

    presenter.showFailure(QStringLiteral("The disk is full."), QStringLiteral("Free some space."),
                          QStringLiteral("FFmpeg error -28: No space left on device."));
    auto* alert = openDialog<QMessageBox>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), QStringLiteral("The disk is full."));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("Free some space."));
    // The library's code only behind Show Details.
    EXPECT_EQ(alert->detailedText(), QStringLiteral("FFmpeg error -28: No space left on device."));
    // Blocks only the window it belongs to, so others stay usable.
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    alert->close();
}

TEST(DialogTransferAlertPresenter, WithoutAWindowTheQuestionIsApplicationModalAndCanBeWithdrawn)
{
    DialogTransferAlertPresenter presenter;
    // With no window there is no parent to be modal to, hence the application-wide modality
    // expected below.
    ASSERT_EQ(DialogTransferAlertPresenter::frontWindow(), nullptr);
    bool answered = false;
    // askConflict() hands back a function that takes the question away again.
    const auto withdraw = presenter.askConflict(question, [&](int, bool) { answered = true; });
    auto* dialog = openDialog<TransferConflictDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    withdraw();
    EXPECT_TRUE(QTest::qWaitFor([] { return !openDialog<TransferConflictDialog>(); }, 30000));
    // Checked only once the dialog is gone, so an answer sent while it closes would be noticed
    // too.
    EXPECT_FALSE(answered);
}
