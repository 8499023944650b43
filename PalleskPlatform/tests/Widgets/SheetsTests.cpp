/*
 * Shows alerts, errors and dialogs as sheets: modal to their window, or to the application when
 * there is none, and answered later through a handler that gets the button's index or the dialog's
 * result. The tests drive them with real key presses and clicks, then wait for the handler. Others
 * check the layout, as overlong texts must wrap or be shortened until the box and its buttons fit
 * the screen. Message boxes built elsewhere get the same treatment through presentDialog.
 */
#include "Sheets.h"

#include "Error.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

// A closed box can remain a child of the window until it is deleted, so visibility and not mere
// presence tells the open one.
QMessageBox* openBox(QWidget& window)
{
    const auto boxes = window.findChildren<QMessageBox*>();
    for (auto* box : boxes) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

} // namespace

TEST(Sheets, AlertsAreWindowModalAndAnswerWithTheChosenButton)
{
    QWidget window;
    window.show();
    // No button has the index -1, so it stands for "not answered yet" in the waits.
    int chosen = -1;
    Sheets::showAlert(&window, {"Delete “a”?", "It cannot be undone.", {"Delete", "Cancel"}},
                      [&](int button) { chosen = button; });
    auto* box = openBox(window);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->text(), QStringLiteral("Delete “a”?"));
    EXPECT_EQ(box->informativeText(), QStringLiteral("It cannot be undone."));
    // The alert names no cancel button, yet Escape must choose "Cancel", index 1, and not the
    // first button.
    QTest::keyClick(box, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen != -1; }, 30000));
    EXPECT_EQ(chosen, 1);

    chosen = -1;
    // Without any buttons an alert gets a single OK, and the handler may be left out.
    Sheets::showAlert(&window, {"Done."});
    box = openBox(window);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->buttons().first()->text(), QStringLiteral("OK"));
    box->buttons().first()->click();
}

TEST(Sheets, ReturnChoosesTheDefaultButton)
{
    QWidget window;
    window.show();
    // With no default given Return chooses button 0, "Delete"; with 1 it chooses "Cancel", so a
    // caller can keep Return away from a destructive button.
    for (const std::optional<int> defaultButton : {std::optional<int>(), std::optional<int>(1)}) {
        Sheets::Alert alert{"Delete “a”?", {}, {"Delete", "Cancel"}};
        alert.defaultButton = defaultButton;
        int chosen = -1;
        auto* box = Sheets::showAlert(&window, alert, [&](int button) { chosen = button; });
        QTest::keyClick(box, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return chosen != -1; }, 30000));
        EXPECT_EQ(chosen, defaultButton.value_or(0));
    }
}

// A long name wraps inside a box of usual width, in our alerts and in message boxes of others shown as
// sheets (a transfer's failure): no line runs past the box's edge, and the whole text is there.
TEST(Sheets, ALongNameWrapsInABoxOfUsualWidth)
{
    QWidget window;
    window.resize(1400, 900);
    window.show();
    for (const auto& [length, ownAlert] :
         {std::pair{255, true}, std::pair{300, true}, std::pair{300, false}}) {
        SCOPED_TRACE(std::to_string(length) + (ownAlert ? " alert" : " message box"));
        // One unbroken run of letters gives the label no place to wrap. Zero-width spaces, U+200B,
        // provide such places in the shown text, so they are removed before it is compared with
        // the message.
        const QString name(length, u'n');
        const QString message = QStringLiteral("“%1” couldn’t be renamed.").arg(name);
        QMessageBox* box = nullptr;
        if (ownAlert) {
            box = Sheets::showAlert(&window, {message, "The name is too long."});
        } else {
            box = new QMessageBox(QMessageBox::Warning, QString(), message, QMessageBox::Ok, &window);
            box->setInformativeText("The name is too long.");
            Sheets::presentDialog(box, &window);
        }
        // Sizes are final only once the box has been laid out and shown, so the geometry isn't
        // looked at before this.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        EXPECT_LE(box->width(), 640);
        // This is the object name that QMessageBox itself gives to the label holding its main
        // text.
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        // The whole name is there, over as many lines as it needs, none wider than the label.
        EXPECT_EQ(box->text().remove(QChar(0x200B)), message);
        // A label lower than the height its text needs at this width would cut off the last lines.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        EXPECT_LE(label->minimumSizeHint().width(), label->width());
        EXPECT_LE(label->geometry().right(), box->contentsRect().right());
        EXPECT_EQ(box->informativeText(), QStringLiteral("The name is too long."));
        box->buttons().first()->click();
        // Lets the closing of this box be handled before the next round opens another on the same
        // window.
        QApplication::processEvents();
    }
}

// A tool's whole output as an error (170,000 characters of repeated prompts) keeps every box on the screen
// with its buttons in reach: alerts, alerts with an accessory, and message boxes of others shown as sheets.
TEST(Sheets, EveryAlertFitsTheScreenWhateverItsTexts)
{
    QWidget window;
    window.resize(700, 500);
    window.show();
    // 17 characters repeated 10,000 times make 170,000, with a space in each repeat to wrap at.
    // The other text is one run of 20,000 without any, so both kinds of overflow are tried.
    const QString flood = QStringLiteral("Enter passphrase:").repeated(10000);
    const QString run(20000, u'x');
    const QRect screen = window.screen()->availableGeometry();
    // A failed ASSERT in here returns from the lambda alone; the caller goes on to close the
    // dialog.
    const auto fitsWithItsButtons = [&](QDialog* dialog) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QApplication::processEvents();
        // The frame's height counts the title bar too, which the dialog's own height leaves out.
        EXPECT_LE(dialog->frameGeometry().height(), screen.height());
        const auto buttons = dialog->findChildren<QPushButton*>();
        ASSERT_FALSE(buttons.isEmpty());
        for (auto* button : buttons) {
            // Button positions are relative to their parent, so they are mapped to global
            // coordinates before being compared with the screen.
            const QRect place(button->mapToGlobal(QPoint(0, 0)), button->size());
            EXPECT_TRUE(screen.contains(place.center()))
                << "a button at " << place.y() << " on a screen " << screen.height() << " high";
        }
    };
    for (const auto& [message, informative] : {std::pair{flood, QString()}, std::pair{run, flood}}) {
        auto* box = Sheets::showAlert(&window, {message, informative});
        fitsWithItsButtons(box);
        // Wrapping can't be enough for such lengths: the shown texts must have been shortened,
        // from 190,000 characters together in the second round to fewer than 5,000.
        EXPECT_LT(box->text().size() + box->informativeText().size(), 5000);
        box->buttons().first()->click();

        auto* accessoryAlert =
            Sheets::showAccessoryAlert(&window, {message, informative, {"OK", "Cancel"}}, new QLineEdit);
        fitsWithItsButtons(accessoryAlert);
        accessoryAlert->reject();

        auto* plain = new QMessageBox(QMessageBox::Warning, QString(), message, QMessageBox::Ok, &window);
        plain->setInformativeText(informative);
        Sheets::presentDialog(plain, &window);
        fitsWithItsButtons(plain);
        plain->buttons().first()->click();
    }
}

TEST(Sheets, ErrorsShowTheirSentencesAndCancellationsNothing)
{
    QWidget window;
    window.show();
    // A cancellation is the user's own doing, so no box appears and the result is null; callers
    // must allow for that.
    EXPECT_EQ(Sheets::presentError(&window, std::make_exception_ptr(CancellationError())), nullptr);
    auto* box = Sheets::presentError(&window, std::make_exception_ptr(GenericError(
                                                  "The folder can’t be read.", "Check its permissions.")));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("The folder can’t be read."));
    EXPECT_EQ(box->informativeText(), QStringLiteral("Check its permissions."));
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(box->detailedText().isEmpty());
    box->buttons().first()->click();

    // A server's own words behind Show Details.
    struct ServerRefusal final : GenericError {
        using GenericError::GenericError;
        // An error that has details puts them in the box's detailed text; the plain GenericError
        // above gives none and leaves it empty.
        [[nodiscard]] std::optional<QString> details() const override
        {
            return QStringLiteral("open /srv/data/up: read-only file system");
        }
    };
    auto* detailed = Sheets::presentError(
        &window, std::make_exception_ptr(ServerRefusal("“up” couldn’t be accessed. The server couldn’t "
                                                       "complete the request.")));
    ASSERT_NE(detailed, nullptr);
    EXPECT_EQ(detailed->detailedText(), QStringLiteral("open /srv/data/up: read-only file system"));
    detailed->done(0);
}

TEST(Sheets, SheetsReportTheDialogResult)
{
    QWidget window;
    window.show();
    // Made without a parent: beginSheet has to attach it to the window, as being modal to a window
    // depends on that.
    auto* dialog = new QDialog;
    int result = -1;
    Sheets::beginSheet(&window, dialog, [&](int code) { result = code; });
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    dialog->accept();
    // Read without waiting, so the handler has to run within accept itself.
    EXPECT_EQ(result, QDialog::Accepted);
}

TEST(Sheets, AlertsWithAnAccessoryAnswerTheirButtonsAndKeepTheAccessory)
{
    QWidget window;
    window.show();
    for (const auto key : {Qt::Key_Return, Qt::Key_Escape}) {
        Sheets::Alert alert{"Enter the code", "The server asks for it.", {"Log In", "Other", "Cancel"}};
        // Escape must give index 2 here, past the "Other" button, while Return falls back to
        // button 0 as no default is set.
        alert.cancelButton = 2;
        auto* field = new QLineEdit;
        int chosen = -1;
        QString typed;
        // The handler reads the field, so the accessory has to live at least until the handler has
        // returned, even though the dialog is closing.
        QDialog* dialog = Sheets::showAccessoryAlert(&window, alert, field, [&](int button) {
            chosen = button;
            typed = field->text();
        });
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(field->window(), dialog);
        EXPECT_EQ(dialog->findChild<QLabel*>("informativeText")->text(), "The server asks for it.");
        field->setText("1234");
        // The key goes to the accessory and not to the dialog, as it does for someone typing; the
        // field must not keep Return or Escape to itself.
        QTest::keyClick(field, key);
        ASSERT_TRUE(QTest::qWaitFor([&] { return chosen != -1; }, 30000));
        EXPECT_EQ(chosen, key == Qt::Key_Return ? 0 : 2);
        EXPECT_EQ(typed, "1234");
    }
}

TEST(Sheets, WithoutAWindowAlertsAreModalToTheApplication)
{
    // With no window to attach to, being modal to the application is what still blocks the rest
    // until the alert is answered.
    auto* box = Sheets::showApplicationAlert(Sheets::Alert::Style::warning, "No window.", {});
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    box->buttons().first()->click();
    QDialog* dialog = Sheets::showAccessoryAlert(nullptr, {"No window either."}, new QLabel("accessory"));
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    dialog->reject();
}
