#include "PaneProgressView.h"

#include "ProgressSpinner.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

// A pane's part beneath the overlay that counts the clicks reaching it.
class ClickCounter : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class PaneProgressViewTest : public ::testing::Test {
protected:
    ClickCounter pane;
    PaneProgressView* overlay = new PaneProgressView(&pane);
    int hides = 0;

    void SetUp() override
    {
        pane.resize(400, 300);
        overlay->setGeometry(pane.rect());
        pane.show();
        // As a pane does: hidden first, then told of hiding.
        overlay->hide();
        overlay->onHide = [this] { ++hides; };
    }
};

} // namespace

TEST_F(PaneProgressViewTest, ProgressFace)
{
    bool cancelled = false;
    overlay->showProgress(QStringLiteral("Connecting to me@host…"), [&] { cancelled = true; });
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(overlay->spinner()->isSpinning());
    EXPECT_EQ(overlay->cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(overlay->retryButton()->isVisible());
    EXPECT_FALSE(overlay->failureImageView()->isVisible());
    EXPECT_FALSE(overlay->detailLabel()->isVisible());
    EXPECT_EQ(overlay->announcement(), QStringLiteral("Connecting to me@host…"));

    overlay->cancelButton()->click();
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_FALSE(overlay->spinner()->isSpinning());
    EXPECT_EQ(hides, 1);
}

TEST_F(PaneProgressViewTest, FailureFace)
{
    overlay->showProgress(QStringLiteral("Connecting to me@host…"), [] {});
    int retries = 0;
    overlay->showFailure(QStringLiteral("Couldn’t connect to me@host"), QStringLiteral("The host is down."),
                         [&] { ++retries; });
    EXPECT_FALSE(overlay->spinner()->isSpinning());
    EXPECT_EQ(overlay->cancelButton()->text(), QStringLiteral("OK"));
    EXPECT_TRUE(overlay->retryButton()->isVisible());
    EXPECT_TRUE(overlay->failureImageView()->isVisible());
    EXPECT_TRUE(overlay->detailLabel()->isVisible());
    EXPECT_FALSE(overlay->onCancel);
    EXPECT_EQ(overlay->announcement(), QStringLiteral("Couldn’t connect to me@host The host is down."));

    // OK only dismisses.
    overlay->cancelButton()->click();
    EXPECT_EQ(retries, 0);
    EXPECT_EQ(hides, 1);

    overlay->showFailure(QStringLiteral("Couldn’t connect to me@host"), std::nullopt, [&] { ++retries; });
    EXPECT_FALSE(overlay->detailLabel()->isVisible());
    EXPECT_EQ(overlay->announcement(), QStringLiteral("Couldn’t connect to me@host"));
    overlay->retryButton()->click();
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(hides, 2);
}

TEST_F(PaneProgressViewTest, HidingAHiddenOverlayRunsNoOwnerCode)
{
    overlay->onRetry = [] {};
    overlay->hide();
    EXPECT_EQ(hides, 0);
    EXPECT_FALSE(overlay->onRetry);
}

TEST_F(PaneProgressViewTest, AnActionSeesTheOverlayAlreadyHidden)
{
    bool sawHidden = false;
    bool sawCleared = false;
    overlay->showProgress(QStringLiteral("Loading “a”…"), [&] {
        sawHidden = overlay->isHidden();
        sawCleared = !overlay->onCancel && !overlay->onRetry;
        overlay->showFailure(QStringLiteral("again"), std::nullopt, [] {});
    });
    overlay->cancelButton()->click();
    EXPECT_TRUE(sawHidden);
    EXPECT_TRUE(sawCleared);
    EXPECT_TRUE(overlay->isVisible());
}

TEST_F(PaneProgressViewTest, ClicksNeverReachThePaneBeneath)
{
    overlay->showProgress(QStringLiteral("Loading “a”…"), [] {});
    QTest::mouseClick(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseDClick(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(pane.presses, 0);
    overlay->hide();
    QTest::mouseClick(&pane, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(pane.presses, 1);
}

TEST_F(PaneProgressViewTest, MessagesShowWholeShortOnOneLineLongWrapped)
{
    const QStringList messages = {
        QStringLiteral("Loading “Many”…"),
        QStringLiteral("Connecting to a-server-with-a-rather-long-name.example.org as "
                       "someone with a long account name…")};
    for (const auto& message : messages) {
        SCOPED_TRACE(message.toStdString());
        overlay->showProgress(message, [] {});
        QApplication::processEvents();
        QLabel* label = overlay->messageLabel();
        const QFontMetrics metrics(label->font());
        const int oneLine = metrics.horizontalAdvance(message);
        // The label is as tall as its text needs at its width, and a text that fits on one line keeps one.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        if (oneLine <= 320)
            EXPECT_GE(label->contentsRect().width(), oneLine);
        else
            EXPECT_LE(label->width(), 320);
    }
}
