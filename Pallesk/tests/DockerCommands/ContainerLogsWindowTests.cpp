// The logs window offscreen against a real engine: the tail and then only new lines, standard error in red,
// the timestamps toggle, Clear, the 10,000-line cap, and an engine that goes away mid-loop.
#include "CommandsTestSupport.h"
#include "ContainerLogsWindowController.h"
#include "Defaults.h"
#include "DockerCommandsTestSupport.h"
#include "SystemColors.h"
#include "TemporaryFolder.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// Follows the count in the status line for several lines. A single line has its own wording,
// spelled out where it is expected.
const QString everyFewSeconds = QStringLiteral(" lines, updated every few seconds");

class ContainerLogsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected texts are in English with a comma between thousands, as in "10,000", so the
        // machine's own locale must not decide them.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The timestamps choice is kept between windows, so a value left by an earlier test would
        // change what the first lines look like.
        Defaults::standard().remove(ContainerLogsWindowController::showTimestampsKey);
    }
    void TearDown() override
    {
        // The pointer becomes null when the window is destroyed, so a test that ended before
        // opening one skips the close.
        if (window)
            window->close();
        QLocale::setDefault(QLocale::system());
    }

    // The container's item as the provider lists it.
    static FileItem container(DockerFileSystemProvider& provider, const QString& name)
    {
        // Lists the folder anew on each call. A name that is not there records a failure without
        // stopping the test, and the caller gets an empty item.
        for (const auto& item : provider.contentsOfFolder(QStringLiteral("/Containers")))
            if (item.name == name)
                return item;
        ADD_FAILURE() << "no container " << name.toStdString();
        return {};
    }

    [[nodiscard]] QStringList shownLines() const
    {
        // Skipping empty parts makes an empty text give an empty list instead of one empty string,
        // so the size is the number of lines that show something.
        return window->textView()->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    }

    [[nodiscard]] bool statusIs(const QString& text) const { return window->statusLabel()->text() == text; }

    QPointer<ContainerLogsWindowController> window;
};

QList<DockerLogLine> numberedLines(int first, int count)
{
    QList<DockerLogLine> lines;
    for (int number = first; number < first + count; ++number)
        lines.append({QStringLiteral("line %1").arg(number), false, std::nullopt});
    return lines;
}

} // namespace

TEST_F(ContainerLogsWindowTest, ShowsTheTailThenOnlyNewLinesWithStandardErrorRedTimestampsAndClear)
{
    // The container has to exist before the provider lists it, and it prints 11 numbered lines,
    // then oops on standard error, 12 in all. The TERM trap lets it exit when told to stop, since
    // a container's first process ignores that signal without a handler. The USR1 trap only sets a
    // variable, which the loop looks at once a second, so "later" follows the signal by about a
    // second.
    makeDockerFixture();
    // The error line comes a second later: the engine copies the two streams apart, so only time orders them.
    // "later" waits for a signal, which reaches the container through the engine alone (what docker exec
    // sees of the container's files depends on the machine: in a chroot it is the machine's own).
    docker({QStringLiteral("run"), QStringLiteral("-d"), QStringLiteral("--network"), QStringLiteral("none"),
            QStringLiteral("--name"), QStringLiteral("talker"), QStringLiteral("pallesk/tiny:1"),
            QStringLiteral("sh"), QStringLiteral("-c"),
            QStringLiteral(
                "trap 'exit 0' TERM; trap 'go=1' USR1; go=; "
                "i=1; while [ $i -le 11 ]; do echo \"line $i\"; i=$((i+1)); done; sleep 1; echo oops >&2; "
                "while [ -z \"$go\" ]; do sleep 1; done; echo later; while true; do sleep 1; done")});
    auto provider = testDockerProvider();
    ASSERT_TRUE(provider);
    window = ContainerLogsWindowController::show(container(*provider, QStringLiteral("talker")), provider);
    // Nothing is waited for between opening the window and this check, so it sees the text from
    // before the first read is done.
    EXPECT_EQ(window->statusLabel()->text(), QStringLiteral("Reading the logs…"));
    ASSERT_TRUE(waitUntil([&] { return statusIs(QStringLiteral("12") + everyFewSeconds); }, 20000))
        << window->statusLabel()->text().toStdString();
    // Counting from the reads already made guarantees two further ones, whose overlap with the
    // first would show as more than 12 lines.
    const int reads = window->readCount();
    ASSERT_TRUE(waitUntil([&] { return window->readCount() >= reads + 2; }, 30000));
    EXPECT_EQ(window->lines().size(), 12) << "later reads bring nothing twice";
    EXPECT_EQ(shownLines().first(), QStringLiteral("line 1"));
    EXPECT_EQ(shownLines().last(), QStringLiteral("oops"));

    // Without timestamps a line has one format throughout, so the first fragment of its block
    // gives the colour of the whole line.
    const QTextBlock last = window->textView()->document()->lastBlock();
    EXPECT_EQ(last.begin().fragment().charFormat().foreground().color(), QColor(SystemColors::red));
    const QTextBlock first = window->textView()->document()->firstBlock();
    EXPECT_NE(first.begin().fragment().charFormat().foreground().color(), QColor(SystemColors::red));

    window->timestampsCheckbox()->click();
    EXPECT_EQ(Defaults::standard().boolean(ContainerLogsWindowController::showTimestampsKey), true);
    // The stamp ends in three digits of milliseconds and is set off from the text by two spaces.
    const QRegularExpression stamped(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}  line 1$"));
    EXPECT_TRUE(stamped.match(shownLines().first()).hasMatch()) << shownLines().first().toStdString();
    EXPECT_EQ(shownLines().size(), 12);
    // Neighbouring text of the same format forms one fragment, so exactly two colours mean that
    // the stamp and the message are formatted apart.
    QList<QColor> colours;
    const QTextBlock stampedLast = window->textView()->document()->lastBlock();
    for (auto fragment = stampedLast.begin(); !fragment.atEnd(); ++fragment)
        colours.append(fragment.fragment().charFormat().foreground().color());
    ASSERT_EQ(colours.size(), 2);
    EXPECT_NE(colours.first(), QColor(SystemColors::red)) << "the stamp is secondary";
    EXPECT_EQ(colours.last(), QColor(SystemColors::red)) << "the error text stays red after its stamp";

    window->clearButton()->click();
    EXPECT_TRUE(window->lines().isEmpty());
    EXPECT_TRUE(window->textView()->toPlainText().isEmpty());
    EXPECT_TRUE(statusIs(QStringLiteral("No output yet.")));
    // Sent only after Clear has been checked, so the line it releases cannot be among those
    // cleared.
    docker({QStringLiteral("kill"), QStringLiteral("--signal"), QStringLiteral("USR1"),
            QStringLiteral("talker")});
    ASSERT_TRUE(
        waitUntil([&] { return statusIs(QStringLiteral("1 line, updated every few seconds")); }, 30000))
        << window->statusLabel()->text().toStdString();
    // The timestamps are still on, hence the two spaces before the word.
    EXPECT_TRUE(shownLines().first().endsWith(QStringLiteral("  later"))) << "only what came after Clear";
    // The 13 newlines are the 11 numbered lines, oops and later: the engine still has what the
    // window dropped.
    EXPECT_EQ(docker({QStringLiteral("logs"), QStringLiteral("talker")}).count('\n'), 13)
        << "Clear leaves the container's logs";
}

// The window of a container the engine does not list shows why in its status line and reads no more; its
// text then takes lines as a read hands them over.
TEST_F(ContainerLogsWindowTest, KeepsTheNewestTenThousandLines)
{
    auto provider = testDockerProvider();
    ASSERT_TRUE(provider);
    FileItem gone;
    gone.path = QStringLiteral("/Containers/gone");
    gone.name = QStringLiteral("gone");
    struct Case {
        const char* name;
        QList<int> batches;
    };
    // The batches add up to 10001, 10001 and 11000 lines. They cover a single batch larger than
    // the cap, a batch that crosses it and one that arrives when the window is already full.
    const Case cases[] = {
        {"one read past the cap", {10001}},
        {"a read just past the cap", {9999, 2}},
        {"a thousand lines into a full window", {10000, 1000}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        window = new ContainerLogsWindowController(gone, provider);
        // The failed first read has to be over before lines are added, or its message could
        // replace the status checked below.
        ASSERT_TRUE(waitUntil([&] { return !window->isRefreshing(); }));
        EXPECT_TRUE(window->statusLabel()->text().contains(QStringLiteral("gone")))
            << window->statusLabel()->text().toStdString();
        int total = 0;
        for (const int count : test.batches) {
            window->appendLines(numberedLines(total + 1, count));
            total += count;
        }
        // The number of the oldest line kept: 10001 lines leave 2 as the first, and 11000 leave
        // 1001.
        const int first = total - ContainerLogsWindowController::maximumLineCount + 1;
        ASSERT_EQ(window->lines().size(), 10000);
        EXPECT_EQ(window->lines().first().text, QStringLiteral("line %1").arg(first));
        // The document holds one block for each line, so an equal count shows that the text was
        // trimmed along with the list and has no empty block at its end.
        EXPECT_EQ(window->textView()->document()->blockCount(), 10000);
        EXPECT_EQ(window->textView()->document()->firstBlock().text(), QStringLiteral("line %1").arg(first));
        EXPECT_EQ(window->textView()->document()->lastBlock().text(), QStringLiteral("line %1").arg(total));
        EXPECT_TRUE(statusIs(QStringLiteral("10,000") + everyFewSeconds))
            << window->statusLabel()->text().toStdString();
        // Each case opens its own window, so this one is closed and its pending events are handled
        // before the pointer is given the next.
        window->close();
        QCoreApplication::processEvents();
    }
}

TEST_F(ContainerLogsWindowTest, ScrolledUpItKeepsItsPlaceAndAtTheBottomItFollows)
{
    auto provider = testDockerProvider();
    ASSERT_TRUE(provider);
    FileItem gone;
    gone.path = QStringLiteral("/Containers/gone");
    gone.name = QStringLiteral("gone");
    window = ContainerLogsWindowController::show(gone, provider);
    ASSERT_TRUE(waitUntil([&] { return !window->isRefreshing(); }));
    // Fills the window exactly to the cap, so each line added later pushes out an old one.
    window->appendLines(numberedLines(1, 10000));
    QCoreApplication::processEvents();
    auto* text = window->textView();
    // The text of the line under a point just inside the top left corner of the view, which is the
    // first line the reader sees.
    const auto topLine = [&] { return text->cursorForPosition(QPoint(4, 4)).block().text(); };
    EXPECT_EQ(text->verticalScrollBar()->value(), text->verticalScrollBar()->maximum()) << "follows the end";

    // The scroll bar of a plain text edit counts lines, not pixels, so this puts the view about
    // halfway down, far from both ends.
    text->verticalScrollBar()->setValue(5000);
    QCoreApplication::processEvents();
    const QString shown = topLine();
    // A hundred new lines push out the hundred oldest, so the line at the top moves up by 100
    // places in the document. The scroll value has to fall by as much for the same text to stay in
    // view.
    window->appendLines(numberedLines(10001, 100));
    QCoreApplication::processEvents();
    EXPECT_EQ(topLine(), shown) << "the oldest lines went, the shown ones stay";

    text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum());
    // Back at the bottom, five more lines must move the view along. The numbering goes on from
    // 10100, so the last one is 10105.
    window->appendLines(numberedLines(10101, 5));
    QCoreApplication::processEvents();
    EXPECT_EQ(text->verticalScrollBar()->value(), text->verticalScrollBar()->maximum());
    EXPECT_EQ(text->document()->lastBlock().text(), QStringLiteral("line 10105"));
}

TEST_F(ContainerLogsWindowTest, AnEngineThatGoesAwayEndsTheReadsWithItsSentence)
{
    makeDockerFixture();
    const TemporaryFolder folder;
    // This provider reaches the engine through a link to the socket. Removing the link cuts off
    // this provider alone, while the engine keeps running for the others.
    const QString link = folder.filePath(QStringLiteral("engine.sock"));
    ASSERT_TRUE(QFile::link(dockerSocketPath(), link));
    auto provider = testDockerProvider(link);
    ASSERT_TRUE(provider);
    window = ContainerLogsWindowController::show(container(*provider, QStringLiteral("web")), provider);
    // Two reads that succeed show that the window is in its regular loop before the engine is
    // taken away.
    ASSERT_TRUE(waitUntil([&] { return window->readCount() >= 2; }, 30000));
    EXPECT_TRUE(statusIs(QStringLiteral("No output yet.")));
    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(waitUntil(
        [&] { return statusIs(QStringLiteral("Docker isn’t running. Start Docker Desktop and try again.")); },
        30000))
        << window->statusLabel()->text().toStdString();
    // Taken once the error is showing, so the failed read is already behind this count and any
    // increase would be a new attempt.
    const int reads = window->readCount();
    // A window on an engine that answers reads again at each interval: two of its reads later, this one
    // would have read again too.
    const auto answering = testDockerProvider();
    ASSERT_TRUE(answering);
    const QPointer<ContainerLogsWindowController> witness =
        ContainerLogsWindowController::show(container(*answering, QStringLiteral("user")), answering);
    ASSERT_TRUE(waitUntil([&] { return witness->readCount() >= 1; }, 30000));
    // Counting starts after the witness's first read, so the two that follow span whole intervals
    // and not the opening read.
    const int witnessed = witness->readCount();
    ASSERT_TRUE(waitUntil([&] { return witness->readCount() >= witnessed + 2; }, 30000));
    witness->close();
    EXPECT_EQ(window->readCount(), reads) << "no read after a failed one";
    EXPECT_FALSE(window->isRefreshing());
}
