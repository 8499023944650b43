/*
 * Checks the transfer list against a real queue: what each row shows, what its buttons do to the
 * job, and how the list follows jobs being added, cleared and reordered. Most tests fill the queue
 * with held jobs, act through a row or the queue, and then read both the job's state and the
 * widgets. The list is mostly never put on screen, so visibility is read from the hidden flag;
 * only the title width test needs a window with a real layout. The command router is shared by the
 * process, so the test that sets a responder also takes it away.
 */
#include "TransferViewsTesting.h"

#include "CommandRouter.h"
#include "ElidingLabel.h"
#include "FlippedStackView.h"
#include "SymbolIcons.h"
#include "SystemColors.h"
#include "TransferRowView.h"
#include "TransferViewStyle.h"
#include "TransfersViewController.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

using namespace Pallesk;
using namespace Pallesk::Testing;
using Kind = TransferJob::State::Kind;

namespace {

class TransfersListTest : public TransferViewsTest {
protected:
    // Finds a row by the identity of its job, not by position, and gives null when the list has no
    // row for it.
    TransferRowView* rowOf(TransfersViewController& list, const TransferJobPtr& job)
    {
        for (auto* row : list.rows()) {
            if (row->job() == job)
                return row;
        }
        return nullptr;
    }
    // isVisible() would be false for every child of a list that was never shown; isHidden() tells
    // whether the widget itself was hidden.
    static bool shows(const QWidget* widget) { return !widget->isHidden(); }
    // QImage compares formats as well as pixels, so both sides are brought to one format first.
    static QImage image(const QPixmap& pixmap)
    {
        return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    }
};

// Stands in for the application at the end of the command chain: it answers the history command
// alone and counts how often it is performed.
class HistoryResponder final : public Responder {
public:
    [[nodiscard]] bool respondsToCommand(const QString& id) const override
    {
        return id == TransfersViewController::showTransferHistoryCommand;
    }
    void performCommand(const Command&) override { ++shown; }
    int shown = 0;
};

} // namespace

TEST_F(TransfersListTest, RowsShowEveryStateOfTheQueue)
{
    const auto jobs = addJobsInEveryState();
    // The list is made after the queue is filled, so these rows come from the queue as it stands
    // and not from later changes.
    TransfersViewController list(*queue);
    struct Case {
        const char* name;
        TransferJobPtr job;
        const char* symbol;
        bool red, pause, cancel, bar, busy;
        const char* pauseName;
    };
    const Case cases[] = {
        {"finished", jobs.finished, "checkmark.circle.fill", false, false, false, false, false, ""},
        {"failed", jobs.failed, "exclamationmark.triangle.fill", true, false, false, false, false, ""},
        {"running", jobs.running, "doc.on.doc", false, true, true, true, false, "Pause transfer"},
        {"paused", jobs.paused, "pause.circle", false, true, true, true, false, "Resume transfer"},
        {"paused until", jobs.pausedUntil, "pause.circle", false, true, true, true, false, "Resume transfer"},
        {"custom", jobs.custom, "archivebox", false, false, true, true, false, ""},
        {"cancelling", jobs.cancelling, "nosign", false, false, false, true, true, ""},
        {"waiting", jobs.waiting, "clock", false, false, true, true, true, ""},
        {"scheduled", jobs.scheduled, "calendar.badge.clock", false, false, true, true, true, ""},
        {"cancelled", jobs.cancelled, "nosign", false, false, false, false, false, ""},
    };
    ASSERT_EQ(list.rows().size(), std::size(cases));
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto* row = rowOf(list, test.job);
        ASSERT_TRUE(row);
        // The tint comes from the job itself, so the picture check fixes the symbol's name only;
        // the table's red column is about the detail text.
        const auto tint = test.job->statusSymbol().tint;
        EXPECT_EQ(image(row->statusImageView()->pixmap()),
                  image(TransferViewStyle::statusPixmap({QString::fromLatin1(test.symbol), tint},
                                                        row->palette(), 16)));
        EXPECT_EQ(row->titleLabel()->fullText(), test.job->title());
        EXPECT_EQ(row->detailLabel()->fullText(), test.job->stateText(clock->currentDate()));
        // Compared with the flag instead of simply expected, so a red text on a row that did not
        // fail is caught too.
        EXPECT_EQ(row->detailLabel()->palette().color(QPalette::WindowText) == QColor(SystemColors::red),
                  test.red);
        EXPECT_EQ(shows(row->pauseButton()), test.pause);
        // The empty names in the table belong to rows without a pause button and are not read.
        if (test.pause) {
            EXPECT_EQ(row->pauseButton()->accessibleName(), QLatin1String(test.pauseName));
        }
        EXPECT_EQ(shows(row->cancelButton()), test.cancel);
        EXPECT_EQ(shows(row->progressIndicator()), test.bar);
        // A QProgressBar whose minimum and maximum are both 0 shows itself as busy, so a maximum
        // of 0 stands for progress of unknown length.
        EXPECT_EQ(row->progressIndicator()->maximum() == 0, test.busy);
    }
    EXPECT_EQ(rowOf(list, jobs.failed)->detailLabel()->fullText(), QStringLiteral("The disk is full."));
    EXPECT_EQ(rowOf(list, jobs.cancelled)->detailLabel()->fullText(), QStringLiteral("Cancelled"));
    // The finished copy of a known size shows a full bar, kept for when it is shown.
    EXPECT_EQ(rowOf(list, jobs.finished)->progressIndicator()->value(),
              rowOf(list, jobs.finished)->progressIndicator()->maximum());
}

TEST_F(TransfersListTest, ButtonsActThroughTheQueue)
{
    const auto jobs = addJobsInEveryState();
    TransfersViewController list(*queue);
    // The row is looked up again for each step, so the test does not rely on a row object
    // outliving the change its own click caused.
    rowOf(list, jobs.running)->pauseButton()->click();
    EXPECT_EQ(jobs.running->state.kind(), Kind::paused);
    EXPECT_EQ(rowOf(list, jobs.running)->pauseButton()->accessibleName(), QStringLiteral("Resume transfer"));
    rowOf(list, jobs.running)->pauseButton()->click();
    EXPECT_EQ(jobs.running->state.kind(), Kind::running);

    // Resuming a job paused until its time resumes it now and drops the time.
    rowOf(list, jobs.pausedUntil)->pauseButton()->click();
    EXPECT_EQ(jobs.pausedUntil->state.kind(), Kind::running);
    EXPECT_FALSE(jobs.pausedUntil->scheduledStartAt);

    // A job that cannot pause ignores the (hidden) button.
    rowOf(list, jobs.custom)->togglePause();
    EXPECT_EQ(jobs.custom->state.kind(), Kind::running);

    rowOf(list, jobs.waiting)->cancelButton()->click();
    EXPECT_EQ(jobs.waiting->state.kind(), Kind::cancelled);
    rowOf(list, jobs.running)->cancelButton()->click();
    // The job may still be stopping or may already have ended when the click returns, so both
    // kinds pass; the file check has to wait for the end.
    EXPECT_TRUE(jobs.running->state.isOneOf({Kind::cancelling, Kind::cancelled}));
    ASSERT_TRUE(waitUntilEnded(jobs.running));
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("dst/running.txt"))));
}

TEST_F(TransfersListTest, ClearAndTheEmptyState)
{
    // Starts from an empty queue, so everything after this reaches the list through changes to the
    // queue.
    TransfersViewController list(*queue);
    EXPECT_TRUE(shows(list.emptyStateView()));
    EXPECT_FALSE(shows(list.listScrollView()));
    EXPECT_FALSE(shows(list.clearButton()));

    const auto running = heldJob(QStringLiteral("a.txt"));
    queue->add(running);
    EXPECT_FALSE(shows(list.emptyStateView()));
    EXPECT_TRUE(shows(list.listScrollView()));
    EXPECT_FALSE(shows(list.clearButton())); // only active jobs

    const auto done = transferJob(QStringLiteral("b.txt"));
    queue->add(done);
    // The clear button needs an ended job, and the one that is held never ends here, so it takes a
    // second job that runs to its end.
    ASSERT_TRUE(waitUntilEnded(done));
    EXPECT_TRUE(shows(list.clearButton()));

    list.clearButton()->click();
    // Clearing drops the ended job from the queue and leaves the running one, whose row stays
    // first when another job is added after it.
    EXPECT_EQ(queue->jobs(), QList<TransferJobPtr>{running});
    EXPECT_FALSE(shows(list.clearButton()));
    const auto later = heldJob(QStringLiteral("c.txt"));
    queue->add(later);
    ASSERT_EQ(list.rows().size(), 2);
    EXPECT_EQ(list.rows()[0]->job(), running);
    EXPECT_EQ(list.rows()[1]->job(), later);
}

TEST_F(TransfersListTest, TheListGrowsWithItsRowsUpToItsLimit)
{
    // With one slot the first job runs and the others wait, so thirty held jobs do not all start
    // at once.
    defaults->setInteger(QStringLiteral("MaximumConcurrentTransfers"), 1);
    TransfersViewController list(*queue);
    for (int index = 0; index < 2; ++index)
        queue->add(heldJob(QStringLiteral("%1.txt").arg(index)));
    // With few rows the scroll area may be just as tall as the rows need, which leaves no empty
    // space below them.
    const int two = list.listScrollView()->maximumHeight();
    EXPECT_EQ(two, list.rowsStack()->fittingHeight());
    EXPECT_GT(two, 0);
    EXPECT_LT(two, TransfersViewController::maximumListHeight);
    // Brings the count to thirty: the rows then need more than the limit, and the scroll area
    // stops at the limit while the stack inside it goes on growing.
    for (int index = 2; index < 30; ++index)
        queue->add(heldJob(QStringLiteral("%1.txt").arg(index)));
    EXPECT_GT(list.rowsStack()->fittingHeight(), TransfersViewController::maximumListHeight);
    EXPECT_EQ(list.listScrollView()->maximumHeight(), TransfersViewController::maximumListHeight);
    EXPECT_EQ(list.sizeHint().width(), TransfersViewController::width);
}

TEST_F(TransfersListTest, RowsKeepTheirPlaceWhenTheQueueIsReordered)
{
    defaults->setInteger(QStringLiteral("MaximumConcurrentTransfers"), 1);
    TransfersViewController list(*queue);
    const auto first = heldJob(QStringLiteral("1.txt"));
    const auto second = heldJob(QStringLiteral("2.txt"));
    const auto third = heldJob(QStringLiteral("3.txt"));
    for (const auto& job : {first, second, third})
        queue->add(job);
    // One place up turns first, second, third into first, third, second in the queue, while the
    // list goes on showing the order in which the jobs were added.
    queue->move(third, -1);
    ASSERT_EQ(queue->jobs(), (QList<TransferJobPtr>{first, third, second}));
    QList<TransferJobPtr> shown;
    for (auto* row : list.rows())
        shown.append(row->job());
    EXPECT_EQ(shown, (QList<TransferJobPtr>{first, second, third}));
}

TEST_F(TransfersListTest, HistoryAndShowDetailsGoToTheirOwners)
{
    TransfersViewController list(*queue);
    list.showDetails(); // without an owner: nothing
    int details = 0;
    list.onShowDetails = [&] { ++details; };
    list.showDetailsButton()->click();
    EXPECT_EQ(details, 1);

    // Nothing answers the history command: the button is disabled until the application does.
    queue->reschedule();
    EXPECT_FALSE(list.historyButton()->isEnabled());
    HistoryResponder application;
    CommandRouter::shared().setApplicationResponder(&application);
    queue->reschedule();
    EXPECT_TRUE(list.historyButton()->isEnabled());
    list.historyButton()->click();
    EXPECT_EQ(application.shown, 1);
    // The router outlives this test but the responder is a local, so the pointer is taken back
    // before it dangles.
    CommandRouter::shared().setApplicationResponder(nullptr);
}

TEST_F(TransfersListTest, OutsideTextShowsAsWritten)
{
    const auto job = heldJob(QStringLiteral("<b>x.txt"));
    queue->add(job);
    TransfersViewController list(*queue);
    auto* row = list.rows().value(0);
    ASSERT_TRUE(row);
    // "/" cannot be part of a name here, so the tag stays open: Qt would still read it as rich text.
    EXPECT_TRUE(row->titleLabel()->fullText().contains(QStringLiteral("“<b>x.txt”")));
    // A label left to detect the format by itself could take the name for markup. The tooltip has
    // no such setting, so there the name must arrive escaped.
    EXPECT_EQ(row->titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(row->titleLabel()->toolTip().contains(QStringLiteral("&lt;b&gt;x.txt")));
    EXPECT_FALSE(row->titleLabel()->toolTip().contains(QStringLiteral("<b>")));
}

// A name that is known could still fail to draw, so the test asks for the picture too; the colour
// and size are only sample values.
TEST(TransferViewSymbols, EverySymbolTheViewsShowHasAnImage)
{
    // The list's and the cards' own symbols; the job states' symbols are checked with the job texts.
    for (const char* name : {"arrow.up.arrow.down.circle", "pause.circle.fill", "play.circle.fill",
                             "xmark.circle.fill", "ellipsis.circle"}) {
        EXPECT_TRUE(SymbolIcons::hasSymbol(QString::fromLatin1(name))) << name;
        EXPECT_FALSE(SymbolIcons::tintedIcon(QString::fromLatin1(name), Qt::black, 16).pixmap(16).isNull())
            << name;
    }
}

// The pause and cancel buttons of a running row take no room from its title: a title that fits the row once
// the job ended is shown whole while it runs.
TEST_F(TransfersListTest, ARunningRowShowsTheWholeTitleThatFitsItsEndedRow)
{
    // One slot means the probe must end before the job under test can run, which is why it is
    // released and awaited first.
    defaults->setInteger(QStringLiteral("MaximumConcurrentTransfers"), 1);
    TransfersViewController list(*queue);
    // Widths and elided text are only meaningful after a real layout, so this list is put on
    // screen.
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // Laying out a child can post a new request to its parent, so one pass may not settle the
    // nested layouts; three passes let the change travel upwards.
    const auto laidOut = [] {
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    };
    // A name whose title is a little wider than the text column beside the buttons once was.
    const auto probe = heldJob(QStringLiteral("p.bin"));
    queue->add(probe);
    // Measured with the label's own font, so the name comes out right whatever font the platform
    // uses.
    const QFontMetrics metrics = rowOf(list, probe)->titleLabel()->fontMetrics();
    QString name = QStringLiteral("payload");
    // Starts at "payload" and adds one x at a time, so the title ends at 240 pixels or more, over
    // by less than the width of one x.
    while (metrics.horizontalAdvance(probe->title().replace(QStringLiteral("p.bin"), name + ".bin")) < 240)
        name += u'x';
    release(QStringLiteral("p.bin"));
    ASSERT_TRUE(waitUntilEnded(probe));

    const auto job = heldJob(name + ".bin");
    queue->add(job);
    auto* row = rowOf(list, job);
    ASSERT_TRUE(row);
    // The width counts only once the buttons are really there, since they are what could take room
    // from the title.
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->isVisible() && row->pauseButton()->isVisible(); }, 30000));
    laidOut();
    EXPECT_EQ(row->titleLabel()->shownText(), row->titleLabel()->fullText());
    // Kept for the comparison at the end: the column must be equally wide with the buttons and
    // without them, so the text does not shift when the job ends.
    const int runningWidth = row->titleLabel()->width();

    release(name + ".bin");
    ASSERT_TRUE(waitUntilEnded(job));
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->cancelButton()->isHidden(); }, 30000));
    laidOut();
    EXPECT_EQ(row->titleLabel()->shownText(), row->titleLabel()->fullText());
    EXPECT_EQ(row->titleLabel()->width(), runningWidth);
}
