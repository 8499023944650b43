/*
 * Drives the terminal view and its controller with key and mouse events, in some tests with a real
 * program behind the session. Input goes from the view through the session to the program, and
 * output comes back into the emulator, whose screen text the tests read. Tests that write to the
 * emulator directly call flushChanges before they use the scroll bar or the selection. Process
 * output arrives through the event loop, so it is awaited with qWaitFor.
 */
#include "TerminalSession.h"
#include "TerminalShell.h"
#include "TerminalView.h"
#include "TerminalViewController.h"

#include "TemporaryFolder.h"
#include "TerminalTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

constexpr int timeoutMilliseconds = 30000;

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // False lets the event go on to the widget, which still paints; true would swallow it.
        return false;
    }
};

// The middle of a cell in viewport pixels, for a grid that starts at the corner with cells as wide
// as an M and as high as a rounded-up line. With cells of 8 by 17, row 1 and column 9 give (76,
// 25). If the view's layout changes, this and cellLeftEdge must follow.
QPoint cellCenter(const TerminalView& view, int row, int column)
{
    const QFontMetricsF metrics(view.terminalFont());
    const qreal width = metrics.horizontalAdvance(QLatin1Char('M'));
    const int height = int(std::ceil(metrics.lineSpacing()));
    return QPoint(int(column * width + width / 2), row * height + height / 2);
}

// One pixel inside the left edge, so that a drag starts or ends before the cell's character:
// column 6 with a width of 8 gives x = 49.
QPoint cellLeftEdge(const TerminalView& view, int row, int column)
{
    const QFontMetricsF metrics(view.terminalFont());
    const qreal width = metrics.horizontalAdvance(QLatin1Char('M'));
    const int height = int(std::ceil(metrics.lineSpacing()));
    return QPoint(int(column * width + 1), row * height + height / 2);
}

} // namespace

TEST(TerminalView, TypedKeysReachTheProgramAndItsOutputIsShown)
{
    // Declared before the view, which is given a pointer to it, so that the session is destroyed
    // last.
    TerminalSession session;
    TerminalView view(&session);
    view.resize(600, 300);
    view.show();
    ASSERT_TRUE(session.startProcess(QStringLiteral("/bin/cat"), {}, {QStringLiteral("TERM=xterm-256color")},
                                     QStringLiteral("/")));
    view.setFocus();
    QTest::keyClicks(&view, QStringLiteral("h"));
    // Qt::Key_unknown leaves the text as the only source for the bytes; sendEvent delivers at
    // once, so the é lands between h and llo.
    QKeyEvent accented(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("é"));
    QApplication::sendEvent(&view, &accented);
    QTest::keyClicks(&view, QStringLiteral("llo"));
    QTest::keyClick(&view, Qt::Key_Return);
    // The line discipline echoes it, then cat writes it back.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return session.emulator().screenText() == QStringLiteral("héllo\nhéllo"); },
                        timeoutMilliseconds))
        << session.emulator().screenText().toStdString();

    QSignalSpy ended(&session, &TerminalSession::processEnded);
    // Return has left the input line empty, which Control-D needs to make cat's read return
    // nothing; after unsent text it would only pass that text on.
    QTest::keyClick(&view, Qt::Key_D, Qt::ControlModifier); // end of input
    EXPECT_TRUE(ended.wait(timeoutMilliseconds));
}

TEST(TerminalView, TheWindowSizeFollowsTheWidget)
{
    TerminalSession session;
    TerminalView view(&session);
    view.resize(500, 240);
    view.show();
    const int rows = session.emulator().rows();
    const int columns = session.emulator().columns();
    // The 0.3 second pause lets the resize below happen before stty reads the size; the last sleep
    // keeps the process alive afterwards.
    ASSERT_TRUE(session.startProcess(QStringLiteral("/bin/sh"),
                                     {QStringLiteral("-c"), QStringLiteral("sleep 0.3; stty size; sleep 5")},
                                     {QStringLiteral("PATH=/usr/bin:/bin")}, QStringLiteral("/")));
    view.resize(800, 400);
    QApplication::processEvents();
    EXPECT_GT(session.emulator().columns(), columns);
    EXPECT_GT(session.emulator().rows(), rows);
    const QString expected =
        QStringLiteral("%1 %2").arg(session.emulator().rows()).arg(session.emulator().columns());
    EXPECT_TRUE(QTest::qWaitFor([&] { return session.emulator().screenText().contains(expected); },
                                timeoutMilliseconds))
        << session.emulator().screenText().toStdString();
}

TEST(TerminalView, SelectsWithTheMouseAndCopies)
{
    TerminalSession session;
    TerminalView view(&session);
    view.resize(600, 300);
    view.show();
    session.emulator().write("first line\r\nsecond line here");
    view.flushChanges();

    QWidget* viewport = view.viewport();
    // The drag runs from before the l in column 6 of the first line to before the space in column
    // 6 of the second, so neither neighbouring space is selected.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, cellLeftEdge(view, 0, 6));
    QTest::mouseMove(viewport, cellLeftEdge(view, 1, 6));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, cellLeftEdge(view, 1, 6));
    EXPECT_EQ(view.selectedText(), QStringLiteral("line\nsecond"));

    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("line\nsecond"));

    // Column 9 is the n of "line" (columns 7 to 10); the double click takes the whole word and
    // replaces the earlier selection.
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, cellCenter(view, 1, 9));
    EXPECT_EQ(view.selectedText(), QStringLiteral("line"));
}

TEST(TerminalView, ScrollbackStaysPutWhileOutputGoesOn)
{
    TerminalSession session;
    TerminalView view(&session);
    view.resize(600, 200);
    view.show();
    const int rows = session.emulator().rows();
    for (int line = 1; line <= 100; ++line)
        session.emulator().write(QByteArray::number(line) + "\r\n");
    view.flushChanges();
    QScrollBar* bar = view.verticalScrollBar();
    // The bar counts lines: its value is the index of the top visible line, so the scrollback
    // count is the bottom position.
    EXPECT_EQ(bar->maximum(), session.emulator().screen().scrollbackCount());
    EXPECT_EQ(bar->value(), bar->maximum());

    QTest::keyClick(&view, Qt::Key_PageUp, Qt::ShiftModifier);
    const int scrolled = bar->value();
    // A page is a full screen: with 10 rows and a maximum of 91 the value becomes 81.
    EXPECT_EQ(scrolled, bar->maximum() - rows);
    const QString topLine = session.emulator().screen().lineText(scrolled);
    for (int line = 101; line <= 110; ++line)
        session.emulator().write(QByteArray::number(line) + "\r\n");
    view.flushChanges();
    // The text is compared, not the bar's value, since what has to stay is the line the reader
    // sees.
    EXPECT_EQ(session.emulator().screen().lineText(bar->value()), topLine);

    // Typing goes back to the bottom.
    QTest::keyClick(&view, Qt::Key_X);
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST(TerminalView, ManyChangesBetweenFramesArePaintedOnce)
{
    TerminalSession session;
    TerminalView view(&session);
    view.resize(600, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Uses up the paints caused by showing the window before counting starts.
    QApplication::processEvents();
    PaintCounter paints(view.viewport());
    // This does not go back to the event loop between writes, so no queued paint event is
    // delivered until all 2000 lines are written.
    for (int line = 0; line < 2000; ++line)
        session.emulator().write("some output\r\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints.count > 0; }, timeoutMilliseconds));
    // Further paints would come by the view's frame timer, which marks nothing when it paints nothing: a
    // few frames pass.
    QTest::qWait(100);
    EXPECT_LE(paints.count, 2);
}

TEST(TerminalView, ColoursFollowThePalette)
{
    TerminalSession session;
    TerminalView view(&session);
    QPalette palette = view.palette();
    palette.setColor(QPalette::Text, QColor(10, 20, 30));
    palette.setColor(QPalette::Base, QColor(240, 241, 242));
    view.setPalette(palette);
    // A default TerminalColor resolves to the terminal's own colours: true asks for the text
    // colour, false for the background.
    EXPECT_EQ(session.emulator().resolve({}, true), qRgb(10, 20, 30));
    EXPECT_EQ(session.emulator().resolve({}, false), qRgb(240, 241, 242));
}

TEST(TerminalViewController, HeaderEndedStateAndNewShell)
{
    Testing::TemporaryFolder folder;
    const QString home = folder.makeFolder(QStringLiteral("home"));
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home));
    {
        // The inner block destroys the controller before HOME is put back.
        TerminalViewController controller;
        controller.resize(600, 300);
        controller.show();
        EXPECT_EQ(controller.titleLabel()->text(), QStringLiteral("Terminal"));
        EXPECT_EQ(controller.followButton()->text(), QStringLiteral("Follow Tab"));
        EXPECT_TRUE(controller.followButton()->isChecked());
        EXPECT_EQ(controller.hideButton()->toolTip(), QStringLiteral("Hide Terminal (keeps running)"));
        EXPECT_EQ(controller.closeButton()->toolTip(), QStringLiteral("Close Terminal (ends the shell)"));
        EXPECT_EQ(controller.endedLabel()->text(), QStringLiteral("The shell has ended."));
        EXPECT_EQ(controller.startButton()->text(), QStringLiteral("Start New Shell"));
        EXPECT_FALSE(controller.endedStack()->isVisible());

        int hides = 0;
        int closes = 0;
        int focuses = 0;
        controller.onHide = [&] { ++hides; };
        controller.onClose = [&] { ++closes; };
        controller.onFocus = [&] { ++focuses; };
        controller.hideButton()->click();
        controller.closeButton()->click();
        EXPECT_EQ(hides, 1);
        EXPECT_EQ(closes, 1);

        const QString documents = folder.makeFolder(QStringLiteral("home/Documents"));
        controller.paneDidChangeFolder(documents, true);
        EXPECT_TRUE(controller.isShellRunning());
        EXPECT_EQ(controller.folderLabel()->text(), QStringLiteral("~/Documents"));
        EXPECT_EQ(controller.folderLabel()->toolTip(), documents);

        controller.followButton()->click();
        EXPECT_FALSE(controller.shell().followsTab());

        QTest::mouseClick(controller.terminalView()->viewport(), Qt::LeftButton);
        // Starting the shell by a folder report has not called onFocus; the click on the terminal
        // does.
        EXPECT_EQ(focuses, 1);

        controller.shell().session().send("exit\r");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isShellRunning(); }, timeoutMilliseconds));
        EXPECT_TRUE(controller.endedStack()->isVisible());
        EXPECT_FALSE(controller.terminalView()->isVisible());
        EXPECT_EQ(controller.folderLabel()->text(), QString());

        controller.startButton()->click();
        EXPECT_TRUE(controller.isShellRunning());
        EXPECT_TRUE(controller.terminalView()->isVisible());
        EXPECT_FALSE(controller.endedStack()->isVisible());
        // The start button calls onFocus as well, on top of the earlier click.
        EXPECT_EQ(focuses, 2);
    }
    qputenv("HOME", savedHome);
}
