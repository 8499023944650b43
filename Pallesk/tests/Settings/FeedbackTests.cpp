#include "ElidingLabel.h"
#include "FeedbackModel.h"
#include "FeedbackView.h"
#include "FeedbackWindowController.h"

#include "ServiceStandIn.h"
#include "SettingsIcon.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Pallesk;
using Phase = FeedbackModel::Phase;
using Testing::ServiceStandIn;

namespace {

class FeedbackTest : public ::testing::Test {
protected:
    ServiceStandIn service;
    std::unique_ptr<FeedbackWindowController> window;

    void SetUp() override
    {
        // The model gets a function that makes a client, not a client. Its timeout of 2 seconds
        // turns a silent service into a failure well within the 15 seconds that waitForPhase
        // allows.
        auto model = std::make_unique<FeedbackModel>(
            [this] { return ServiceApiClient(QUrl(service.baseURL()), std::chrono::seconds(2)); });
        window = std::make_unique<FeedbackWindowController>(std::move(model));
        window->showWindow();
        // Key presses and focus checks need an active window, so a test does not start without
        // one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    FeedbackModel& model() const { return window->model(); }
    FeedbackView* view() const { return window->view(); }

    // Replaces both fields, so leaving out the address clears one typed earlier.
    void type(const QString& message, const QString& email = {})
    {
        view()->messageField()->setPlainText(message);
        view()->emailField()->setText(email);
    }

    // Returns at once if the phase already holds. Waiting for editing after a click on Send
    // therefore relies on the click having moved the model to sending before it returned.
    bool waitForPhase(Phase phase) const
    {
        return QTest::qWaitFor([&] { return model().phase() == phase; }, 15000);
    }
};

} // namespace

TEST(FeedbackModel, WhatCanBeSent)
{
    struct Case {
        const char* name;
        QString message;
        bool canSend;
    };
    // Each letter is an e followed by a combining accent, so 5,000 of them are 10,000 code points.
    // They may still be sent, which shows that the limit counts letters as a reader sees them, not
    // code points or QString's length.
    const QString accented = QString("e\u0301").repeated(5000);
    const Case cases[] = {
        {"empty", "", false},
        {"blanks and line breaks", " \n\t \n", false},
        {"surrounded", "  Hi  \n", true},
        {"5,000 characters", QString(5000, u'x'), true},
        {"5,000 with blanks around", "  " + QString(5000, u'x') + "\n", true},
        {"5,001 characters", QString(5001, u'x'), false},
        {"5,000 accented letters of two code points", accented, true},
        {"5,001 accented letters", accented + "e\u0301", false},
    };
    // One model serves all the cases, as each setMessage replaces the message before. Blanks
    // around a text do not count towards the limit: 5,000 characters plus three blanks pass, while
    // 5,001 characters do not.
    FeedbackModel model;
    for (const auto& c : cases) {
        model.setMessage(c.message);
        EXPECT_EQ(model.canSend(), c.canSend) << c.name;
    }
    // An address of blanks alone counts as none.
    model.setEmail("   ");
    EXPECT_FALSE(model.hasEmail());
}

TEST_F(FeedbackTest, ASentMessageThanksAndStartsOverOnTheNextShow)
{
    EXPECT_EQ(window->windowTitle(), "Send Feedback");
    EXPECT_EQ(view()->width(), 480);
    EXPECT_FALSE(view()->sendButton()->isEnabled());
    EXPECT_EQ(view()->sendButton()->toolTip(), "Send (Ctrl+Return)");
    EXPECT_TRUE(view()->footnote()->text().startsWith("Optional, so we can write back. Pallesk "));

    // The blanks around both texts show what is trimmed: the message arrives exactly as typed, the
    // address without its blanks.
    type("  It crashed.\n", "  me@example.org  ");
    ASSERT_TRUE(view()->sendButton()->isEnabled());
    // Ctrl+Return in the message field sends, while Return alone types a line break there.
    QTest::keyClick(view()->messageField(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitForPhase(Phase::sent));
    const auto bodies = service.bodies();
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_EQ(bodies.first().value("message").toString(), "  It crashed.\n");
    EXPECT_EQ(bodies.first().value("email").toString(), "me@example.org");
    EXPECT_EQ(bodies.first().value("kind").toString(), "bug");
    EXPECT_FALSE(view()->formPart()->isVisibleTo(window.get()));
    EXPECT_TRUE(view()->doneButton()->isVisibleTo(window.get()));
    EXPECT_EQ(view()->thanksLabel()->text(),
              "We read every message, and we’ll write back if we have a question or an answer.");

    view()->doneButton()->click();
    EXPECT_FALSE(window->isVisible());
    // The kind is changed while the window is hidden after a sent message, so finding bug again
    // proves that showing the window resets it. The message is emptied too, but the address stays,
    // with its blanks, for the next message.
    model().setKind(FeedbackKind::other);
    window->showWindow();
    EXPECT_EQ(model().phase(), Phase::editing);
    EXPECT_EQ(model().kind(), FeedbackKind::bug);
    EXPECT_TRUE(view()->messageField()->toPlainText().isEmpty());
    EXPECT_EQ(view()->emailField()->text(), "  me@example.org  ");

    // A blank address sends none and thanks briefly.
    type("Thanks.", "   ");
    view()->sendButton()->click();
    ASSERT_TRUE(waitForPhase(Phase::sent));
    EXPECT_FALSE(service.bodies().last().contains("email"));
    EXPECT_EQ(view()->thanksLabel()->text(), "We read every message.");
}

TEST_F(FeedbackTest, AFailureKeepsEverythingTyped)
{
    // The text of the service's error is what the form shows as its failure.
    service.answer("/v1/feedback", 422, R"({"errors":[{"code":"spam","message":"This looks like spam."}]})");
    view()->kindButton(FeedbackKind::featureRequest)->click();
    type("Tabs, please.", "me@example.org");
    view()->sendButton()->click();
    // A failure leads back to editing, not to a phase of its own, so the form and its Send button
    // are there for another try.
    ASSERT_TRUE(waitForPhase(Phase::editing));
    EXPECT_EQ(view()->failureLabel()->text(), "This looks like spam.");
    EXPECT_TRUE(view()->failureLabel()->isVisibleTo(window.get()));
    EXPECT_TRUE(view()->sendButton()->isVisibleTo(window.get()));

    // Closing and showing again changes nothing.
    window->close();
    // A sent message starts the form over on the next show; a failed one must not, or the user
    // would lose the text.
    window->showWindow();
    EXPECT_EQ(view()->messageField()->toPlainText(), "Tabs, please.");
    EXPECT_EQ(model().kind(), FeedbackKind::featureRequest);
    EXPECT_EQ(view()->failureLabel()->text(), "This looks like spam.");

    // While sending, nothing can be changed and neither button is offered.
    service.staySilent("/v1/feedback");
    // The silent service keeps the request open, so the checks below see the sending phase before
    // any answer. The earlier failure is cleared as sending starts, and the client's timeout later
    // brings the form back to editing with a message about the connection.
    view()->sendButton()->click();
    EXPECT_EQ(model().phase(), Phase::sending);
    EXPECT_FALSE(model().failureMessage());
    EXPECT_FALSE(view()->kindButton(FeedbackKind::bug)->isEnabled());
    EXPECT_FALSE(view()->messageField()->isEnabled());
    EXPECT_FALSE(view()->sendButton()->isVisibleTo(window.get()));
    EXPECT_FALSE(view()->cancelButton()->isVisibleTo(window.get()));
    EXPECT_TRUE(view()->sendingRow()->isVisibleTo(window.get()));
    ASSERT_TRUE(waitForPhase(Phase::editing));
    EXPECT_EQ(view()->failureLabel()->text(),
              "Pallesk couldn’t reach its web service. Check your internet connection and try again.");
    EXPECT_TRUE(view()->messageField()->isEnabled());
}

TEST_F(FeedbackTest, TheKindChangesTheTileAndThePrompt)
{
    EXPECT_EQ(view()->kindIcon()->symbolName(), "ladybug.fill");
    EXPECT_EQ(view()->kindIcon()->sideInPoints(), 40);
    EXPECT_EQ(view()->messageField()->placeholderText(),
              "What happened, and what did you expect? Steps to make it happen again help most.");
    view()->kindButton(FeedbackKind::featureRequest)->click();
    EXPECT_EQ(view()->kindIcon()->symbolName(), "lightbulb.fill");
    EXPECT_EQ(view()->messageField()->placeholderText(),
              "What would you like Pallesk to do, and what would you use it for?");
    view()->kindButton(FeedbackKind::other)->click();
    EXPECT_EQ(view()->kindIcon()->symbolName(), "bubble.left.fill");
    EXPECT_EQ(view()->messageField()->placeholderText(), "What would you like to tell us?");
    // Choosing a kind changes the form alone and sends nothing.
    EXPECT_TRUE(service.requests().isEmpty());
}

// What the screen shows of a widget of the window: the offscreen platform keeps the window's painted pixels.
QImage shownPixels(QWidget* window, QWidget* widget)
{
    // grabWindow expects coordinates within the window, so the widget's corner is mapped there
    // first.
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return window->screen()
        ->grabWindow(window->winId(), area.x(), area.y(), area.width(), area.height())
        .toImage();
}

// What the screen shows of the widget once it no longer shows before (a repaint lands in the event loop's
// own time), or after a generous wait, what it still shows.
QImage shownPixelsOtherThan(QWidget* window, QWidget* widget, const QImage& before)
{
    // Keeps the last grab even when the wait runs out. The result then equals before, and the
    // caller's comparison fails instead of the wait.
    QImage shown;
    (void)QTest::qWaitFor(
        [&] {
            shown = shownPixels(window, widget);
            return shown != before;
        },
        30000);
    return shown;
}

TEST_F(FeedbackTest, AnotherKindRepaintsTheEmptyMessagesPrompt)
{
    // A text edit paints its text and prompt on its viewport, so that is the widget to grab.
    // Handling events first lets pending paints land before the picture that the others are
    // compared with.
    QWidget* field = view()->messageField()->viewport();
    QApplication::processEvents();
    const QImage bug = shownPixels(window.get(), field);
    view()->kindButton(FeedbackKind::featureRequest)->click();
    const QImage feature = shownPixelsOtherThan(window.get(), field, bug);
    EXPECT_NE(bug, feature) << "the bug's prompt stayed on screen";
    view()->kindButton(FeedbackKind::other)->click();
    // Compared with the feature prompt, the picture just before, so that each switch has to
    // repaint by itself.
    EXPECT_NE(shownPixelsOtherThan(window.get(), field, feature), feature);
}

TEST_F(FeedbackTest, ReturnTypesALineBreakWhileEditingAndPressesDoneOnceSent)
{
    view()->messageField()->setFocus();
    QTest::keyClicks(view()->messageField(), "First");
    QTest::keyClick(view()->messageField(), Qt::Key_Return);
    QTest::keyClicks(view()->messageField(), "second");
    EXPECT_EQ(model().message(), "First\nsecond");
    EXPECT_TRUE(window->isVisible());

    view()->sendButton()->click();
    ASSERT_TRUE(waitForPhase(Phase::sent));
    // The key goes to whichever widget has the focus, not to Done directly. This proves that focus
    // has moved to a place where Return closes the window, although the form that had it is now
    // hidden.
    ASSERT_TRUE(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(FeedbackTest, ALongFailureShowsTwoWholeLinesAndItsWholeTextAsToolTip)
{
    const QString message = QStringLiteral(
        "The feedback service is down for maintenance tonight, and messages sent now would be lost, so "
        "please try again tomorrow morning or write to the address on the website instead.");
    service.answer("/v1/feedback", 422,
                   QJsonDocument(QJsonObject{{"errors", QJsonArray{QJsonObject{{"code", "down"},
                                                                               {"message", message}}}}})
                       .toJson());
    type("Hello.");
    view()->sendButton()->click();
    ASSERT_TRUE(waitForPhase(Phase::editing));
    QLabel* label = view()->failureLabel();
    // The view hands out a plain QLabel, and shownLines belongs to ElidingLabel, hence the cast.
    const auto* eliding = dynamic_cast<ElidingLabel*>(label);
    ASSERT_TRUE(eliding);
    // The layout follows in the event loop's own time.
    (void)QTest::qWaitFor(
        [&] {
            // The result of the wait is dropped on purpose: if the layout never settles, the
            // checks below say which condition was missed.
            return label->height() >= label->heightForWidth(label->width()) &&
                   eliding->shownLines().size() == 2;
        },
        30000);
    EXPECT_EQ(label->toolTip(), message);
    // The label is as high as the lines it draws, and they are two, the second cut at its end.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    // Two line spacings are the least height at which neither line is cut off.
    EXPECT_GE(label->height(), 2 * label->fontMetrics().lineSpacing());
    const QStringList lines = eliding->shownLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(message.startsWith(lines.first()));
    EXPECT_TRUE(lines.last().endsWith(u'\u2026'));
    // The label must also lie within its parent, which would clip whatever sticks out.
    EXPECT_TRUE(label->parentWidget()->rect().contains(label->geometry()));
}
