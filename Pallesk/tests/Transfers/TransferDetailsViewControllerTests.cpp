/*
 * Runs the transfer panel against a real queue and reads back what its cards show: state,
 * progress, speed, buttons, order and separators. Some tests fill the queue before they build the
 * panel and others afterwards, so both the first load and later updates are covered. A card is
 * found through its job, because the position of a card changes with the queue. Buttons and menu
 * items are triggered on the cards, and their effect is read from the job or the queue. The
 * summary line is tested apart from the panel, on plain lists of jobs.
 */
#include "TransferViewsTesting.h"

#include "ElidingLabel.h"
#include "SpeedGraphView.h"
#include "SystemColors.h"
#include "TitlebarStrip.h"
#include "TransferCardView.h"
#include "TransferDetailsViewController.h"
#include "TransferViewStyle.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

using namespace Pallesk;
using namespace Pallesk::Testing;
using Kind = TransferJob::State::Kind;
using Row = TransferCardView::DetailRow;

namespace {

class TransferDetailsTest : public TransferViewsTest {
protected:
    // Compares job pointers, so two jobs with equal contents are still told apart. The result is
    // null when the job has no card, and many callers use it at once. The tests look a card up
    // again after a change to the queue instead of keeping the pointer.
    static TransferCardView* cardOf(TransferDetailsViewController& panel, const TransferJobPtr& job)
    {
        for (auto* card : panel.cards()) {
            if (card->job() == job)
                return card;
        }
        return nullptr;
    }
    // isVisible() would be false for the whole panel while it is not on screen, and most tests
    // never show it. isHidden() tells whether the widget itself is hidden, whatever the state of
    // its parents.
    static bool shows(const QWidget* widget) { return !widget->isHidden(); }
    // The jobs come in the order of the cards, so comparing this list checks the order as well as
    // the membership.
    static QList<TransferJobPtr> shownJobs(TransferDetailsViewController& panel)
    {
        QList<TransferJobPtr> jobs;
        for (auto* card : panel.cards())
            jobs.append(card->job());
        return jobs;
    }
    // A job that is only a record of its state, for the summary.
    TransferJobPtr jobIn(TransferJob::State state, bool scheduled = false)
    {
        // The job is not put into the queue, so the state written here is exactly what the summary
        // counts.
        auto job = std::make_shared<TransferJob>(customTransfer({}));
        job->state = state;
        // The date is the present moment of the test clock and not a later one. The expected
        // summaries still count such a job as scheduled, so having a date is what matters there.
        if (scheduled)
            job->scheduledStartAt = clock->currentDate();
        return job;
    }
    // Separators are skipped and the texts keep the menu's order, so a comparison also fails when
    // items change places.
    static QStringList enabledItems(QMenu& menu)
    {
        QStringList enabled;
        for (auto* action : menu.actions()) {
            if (!action->isSeparator() && action->isEnabled())
                enabled.append(action->text());
        }
        return enabled;
    }
};

} // namespace

// Puts one job of each state into the queue and compares its card with a row of the table. A row
// lists which parts are shown and the titles of the two buttons whose text depends on the state.
TEST_F(TransferDetailsTest, CardsShowEveryStateOfTheQueue)
{
    const auto jobs = addJobsInEveryState();
    // The samples are written straight into the jobs, so this comes before the panel is built and
    // its first cards already have them. Their mean is (1000 + 3000 + 2000) / 3 = 2000, shown as 2
    // KB/s, and their peak is 3000, shown as 3 KB/s.
    for (const auto& job : {jobs.running, jobs.paused})
        job->speedSamplesInBytesPerSecond = {1000, 3000, 2000};
    TransferDetailsViewController panel(*queue);
    struct Case {
        const char* name;
        TransferJobPtr job;
        const char* state;
        // The flag busy stands for a bar without a known end, and speed for the row with the graph
        // and its text.
        bool bar, busy, speed;
        const char* pause; // title, or empty when hidden
        bool startNow;
        // An empty title means a hidden button here too.
        const char* schedule;
        bool cancel, more;
    };
    // Some rows differ although their jobs look alike. A job paused until a time has the More menu
    // and no speed row, unlike one that is simply paused. The custom job can be cancelled but
    // neither paused nor scheduled, and a job being cancelled offers no button at all. A failed
    // job shows its message in place of a state name.
    const Case cases[] = {
        {"finished", jobs.finished, "Done", true, false, false, "", false, "", false, false},
        {"failed", jobs.failed, "The disk is full.", false, false, false, "", false, "", false, false},
        {"running", jobs.running, "In progress", true, false, true, "Pause", false, "Schedule…", true, false},
        {"paused", jobs.paused, "Paused", true, false, true, "Resume", false, "Schedule…", true, false},
        {"paused until", jobs.pausedUntil, "Paused until its scheduled time", true, false, false, "Resume",
         false, "Reschedule…", true, true},
        {"custom", jobs.custom, "In progress", true, false, false, "", false, "", true, false},
        {"cancelling", jobs.cancelling, "Cancelling — removing the partial copy…", true, true, false, "",
         false, "", false, false},
        {"waiting", jobs.waiting, "Waiting for a free place…", true, true, false, "", true, "Schedule…", true,
         true},
        {"scheduled", jobs.scheduled, "Scheduled", true, true, false, "", true, "Reschedule…", true, true},
        {"cancelled", jobs.cancelled, "Cancelled", false, false, false, "", false, "", false, false},
    };
    // The rows name different jobs and each is looked up below, so equal sizes mean that no card
    // is left without a row.
    ASSERT_EQ(panel.cards().size(), std::size(cases));
    for (const auto& test : cases) {
        // Puts the row's name into the failure messages of this pass; without it they would not
        // tell which state went wrong.
        SCOPED_TRACE(test.name);
        auto* card = cardOf(panel, test.job);
        ASSERT_TRUE(card);
        // The state texts contain an ellipsis or a dash outside ASCII, so they are read as UTF-8.
        // The pause titles are plain ASCII, for which Latin-1 is enough.
        EXPECT_EQ(card->stateLabel()->text(), QString::fromUtf8(test.state));
        // Two truth values are compared: the text must be red for the failed job and must not be
        // red for any other row.
        EXPECT_EQ(card->stateLabel()->palette().color(QPalette::WindowText) == QColor(SystemColors::red),
                  test.job == jobs.failed);
        EXPECT_EQ(shows(card->progressIndicator()), test.bar);
        // A QProgressBar whose minimum and maximum are both 0 draws itself as busy, so a maximum
        // of 0 is the sign looked for.
        EXPECT_EQ(card->progressIndicator()->maximum() == 0, test.busy);
        EXPECT_EQ(shows(card->speedStack()), test.speed);
        // Reads the first character of the title. For an empty string that is the terminating
        // zero, so the button must be hidden.
        EXPECT_EQ(shows(card->pauseButton()), *test.pause != 0);
        if (*test.pause) {
            EXPECT_EQ(card->pauseButton()->text(), QLatin1String(test.pause));
        }
        EXPECT_EQ(shows(card->startNowButton()), test.startNow);
        EXPECT_EQ(shows(card->scheduleButton()), *test.schedule != 0);
        if (*test.schedule) {
            EXPECT_EQ(card->scheduleButton()->text(), QString::fromUtf8(test.schedule));
        }
        EXPECT_EQ(shows(card->cancelButton()), test.cancel);
        EXPECT_EQ(shows(card->moreButton()), test.more);
        // A detail label must be shown exactly when its row has a text. The label of a row without
        // one must also be empty, so no text of an earlier state stays behind. The full text is
        // compared, because the visible one may be cut.
        for (const auto row : TransferCardView::detailRows) {
            const auto text = card->detailText(row);
            EXPECT_EQ(shows(card->detailValueLabel(row)), text.has_value());
            EXPECT_EQ(card->detailValueLabel(row)->fullText(), text.value_or(QString()));
        }
    }

    // Speeds: the mean of the newest three and the peak; a paused job says so and keeps the graph.
    EXPECT_EQ(cardOf(panel, jobs.running)->speedLabel()->text(), QStringLiteral("2 KB/s  ·  peak 3 KB/s"));
    EXPECT_EQ(cardOf(panel, jobs.paused)->speedLabel()->text(), QStringLiteral("Paused  ·  peak 3 KB/s"));
    EXPECT_EQ(cardOf(panel, jobs.paused)->speedGraph()->samplesInBytesPerSecond.size(), 3);

    // A custom job has no source: To alone.
    EXPECT_FALSE(shows(cardOf(panel, jobs.custom)->sourceValueLabel()));
    EXPECT_TRUE(shows(cardOf(panel, jobs.custom)->destinationValueLabel()));
    EXPECT_TRUE(shows(cardOf(panel, jobs.running)->sourceValueLabel()));
    EXPECT_EQ(cardOf(panel, jobs.running)->sourceValueLabel()->fullText(), *jobs.running->sourceLocation);

    // A waiting job not yet counted: busy bar and no amount. A job cancelled before it started has no detail.
    EXPECT_TRUE(cardOf(panel, jobs.waiting)->amountLabel()->text().isEmpty());
    EXPECT_FALSE(shows(cardOf(panel, jobs.cancelled)->detailsGrid()));
    // The expected text is the job's own for the test clock's date, so the wording is not fixed
    // here.
    EXPECT_EQ(cardOf(panel, jobs.scheduled)->detailText(Row::scheduled),
              jobs.scheduled->scheduledStartText(clock->currentDate()));
    // Both checks look only at whether the optional holds a text. A finished job still tells when
    // it started but has no file in progress.
    EXPECT_TRUE(cardOf(panel, jobs.finished)->detailText(Row::started));
    EXPECT_FALSE(cardOf(panel, jobs.finished)->detailText(Row::currentFile));
    // The finished copy keeps a full bar with its amount.
    EXPECT_EQ(cardOf(panel, jobs.finished)->progressIndicator()->value(), 1000);
    EXPECT_TRUE(cardOf(panel, jobs.finished)->amountLabel()->text().endsWith(QStringLiteral(" — 100%")));
}

// summaryText() gets its jobs as an argument, so this test needs neither a queue nor a panel.
TEST_F(TransferDetailsTest, SummaryCountsTheGroups)
{
    EXPECT_EQ(TransferDetailsViewController::summaryText({}), QStringLiteral("Nothing to transfer"));
    // The running and the cancelling job make 2 running, the waiting job with a date makes 1
    // scheduled, and the finished, cancelled and failed ones make 3 done. The paused and waiting
    // groups are empty and must be left out of the text instead of appearing with a zero.
    const QList<TransferJobPtr> jobs{
        jobIn(Kind::running),       jobIn(Kind::cancelling),
        jobIn(Kind::waiting, true), jobIn(Kind::finished),
        jobIn(Kind::cancelled),     jobIn(TransferJob::State::failed(QStringLiteral("No room.")))};
    EXPECT_EQ(TransferDetailsViewController::summaryText(jobs),
              QStringLiteral("2 running · 1 scheduled · 3 done"));
    // A paused job with a start date is scheduled, not paused.
    EXPECT_EQ(TransferDetailsViewController::summaryText(
                  {jobIn(Kind::paused, true), jobIn(Kind::paused), jobIn(Kind::waiting)}),
              QStringLiteral("1 paused · 1 waiting · 1 scheduled"));
}

// Starts with an empty queue and follows one panel through a running job, a finished job and the
// Clear button. The panel is not rebuilt in between, so each expectation also checks that it
// followed the queue.
TEST_F(TransferDetailsTest, EmptyQueueClearAndSeparators)
{
    TransferDetailsViewController panel(*queue);
    EXPECT_EQ(panel.titleLabel()->text(), QStringLiteral("Transfers"));
    EXPECT_EQ(panel.titleLabel()->parentWidget()->objectName(), QStringLiteral("titlebarStrip"));
    EXPECT_EQ(panel.titleLabel()->parentWidget()->height(), titlebarStripHeight);
    EXPECT_EQ(panel.summaryLabel()->fullText(), QStringLiteral("Nothing to transfer"));
    EXPECT_FALSE(shows(panel.clearButton()));
    EXPECT_TRUE(shows(panel.emptyLabel()));
    EXPECT_FALSE(shows(panel.scrollView()));

    // This job has to keep running through the test: it is the one that Clear must leave alone.
    const auto running = heldJob(QStringLiteral("a.txt"));
    queue->add(running);
    // A running job by itself gives Clear nothing to remove, so the button stays hidden until the
    // second job has ended.
    EXPECT_FALSE(shows(panel.clearButton()));
    EXPECT_FALSE(shows(panel.emptyLabel()));
    const auto done = transferJob(QStringLiteral("b.txt"));
    queue->add(done);
    // The copy ends at its own pace, and the expectations below hold only once it has. The
    // assertion stops the test if it does not end in time.
    ASSERT_TRUE(waitUntilEnded(done));
    EXPECT_TRUE(shows(panel.clearButton()));
    EXPECT_EQ(panel.summaryLabel()->fullText(), QStringLiteral("1 running · 1 done"));
    // The last card has no line below it. Once Clear has removed this card, the card of the
    // running job becomes the last and must lose its line in turn.
    EXPECT_TRUE(cardOf(panel, done)->isLast);
    EXPECT_FALSE(shows(cardOf(panel, done)->separator()));
    EXPECT_TRUE(shows(cardOf(panel, running)->separator()));

    panel.clearButton()->click();
    EXPECT_EQ(shownJobs(panel), QList<TransferJobPtr>{running});
    EXPECT_TRUE(cardOf(panel, running)->isLast);
    EXPECT_FALSE(shows(cardOf(panel, running)->separator()));
}

// Builds a queue with a scheduled job in front, a running one in the middle and a waiting one at
// the end, then moves and unschedules jobs through the More menu. Its items depend on the job's
// place in the queue and on its start date.
TEST_F(TransferDetailsTest, CardsFollowTheQueueOrderAndTheMoreMenu)
{
    // The limit is set before jobs are added. With more places the second job could start at once,
    // and the states asserted below would not come about.
    defaults->setInteger(QStringLiteral("MaximumConcurrentTransfers"), 1);
    TransferDetailsViewController panel(*queue);
    const auto first = heldJob(QStringLiteral("1.txt"));
    const auto early = heldJob(QStringLiteral("2.txt"));
    const auto next = heldJob(QStringLiteral("3.txt"));
    queue->add(first);
    queue->add(early);
    // An hour ahead of the test clock, so this job is not due when the place becomes free.
    queue->schedule(early, clock->currentDate().addSecs(3600));
    queue->add(next);
    queue->cancel(first); // the next job takes its place; the scheduled one waits for its time
    // The cancelled job has to end before it can be cleared. Clearing it then leaves the scheduled
    // job at the front, which the menu checks below rely on.
    ASSERT_TRUE(waitUntilEnded(first));
    queue->clearFinished();
    const auto last = heldJob(QStringLiteral("4.txt"));
    queue->add(last);
    // In queue order these are the scheduled job, the one that took over the place and the newly
    // added one. The menu checks make no sense in another arrangement, so a mismatch ends the test
    // here.
    ASSERT_EQ(states(), (QList<Kind>{Kind::waiting, Kind::running, Kind::waiting}));

    // The menu is made anew for each check, since its items depend on where the job stands at that
    // moment.
    auto menu = cardOf(panel, early)->makeMoreMenu();
    EXPECT_EQ(enabledItems(*menu), (QStringList{"Move Down", "Remove Schedule"})); // at the front
    menu = cardOf(panel, last)->makeMoreMenu();
    EXPECT_EQ(enabledItems(*menu), (QStringList{"Move Up"})); // at the end, without a date
    EXPECT_FALSE(shows(cardOf(panel, next)->moreButton()));   // running

    // Move Up swaps with the neighbour whatever its state, and the card moves with it.
    menu->actions().first()->trigger();
    // The order was early, next, last. The last job changes places with the running one, which
    // goes to the end without being stopped.
    EXPECT_EQ(queue->jobs(), (QList<TransferJobPtr>{early, last, next}));
    EXPECT_EQ(shownJobs(panel), (QList<TransferJobPtr>{early, last, next}));
    EXPECT_TRUE(cardOf(panel, next)->isLast);
    EXPECT_FALSE(shows(cardOf(panel, next)->separator()));
    EXPECT_TRUE(shows(cardOf(panel, last)->separator()));

    // Taking the last action relies on Remove Schedule being the final item of the menu.
    menu = cardOf(panel, early)->makeMoreMenu();
    menu->actions().last()->trigger(); // Remove Schedule: due now, but the one place is taken
    EXPECT_FALSE(early->scheduledStartAt);
    EXPECT_EQ(early->state.kind(), Kind::waiting);
}

// Clicks the card's buttons and reads the result from the job, with one place in the queue so that
// passing the limit can be seen.
TEST_F(TransferDetailsTest, CardButtonsActThroughTheQueue)
{
    defaults->setInteger(QStringLiteral("MaximumConcurrentTransfers"), 1);
    TransferDetailsViewController panel(*queue);
    const auto running = heldJob(QStringLiteral("1.txt"));
    const auto scheduled = heldJob(QStringLiteral("2.txt"));
    queue->add(running);
    queue->add(scheduled);
    queue->schedule(scheduled, clock->currentDate().addSecs(3600));

    // Start Now passes the limit and drops the start date.
    cardOf(panel, scheduled)->startNowButton()->click();
    EXPECT_EQ(scheduled->state.kind(), Kind::running);
    EXPECT_FALSE(scheduled->scheduledStartAt);
    // Two jobs run although the limit is 1: Start Now did not wait for the first one to end.
    EXPECT_EQ(states(), (QList<Kind>{Kind::running, Kind::running}));

    cardOf(panel, running)->pauseButton()->click();
    EXPECT_EQ(running->state.kind(), Kind::paused);
    EXPECT_EQ(cardOf(panel, running)->pauseButton()->text(), QStringLiteral("Resume"));
    // Start Now (hidden for a paused job) resumes it, as Resume does.
    cardOf(panel, running)->startNow();
    // The other job is still running, so resuming goes past the limit of 1 as well.
    EXPECT_EQ(running->state.kind(), Kind::running);
    // One button does both: the first click pauses the job and the second resumes it. The card is
    // looked up again for the second click.
    cardOf(panel, running)->pauseButton()->click();
    cardOf(panel, running)->pauseButton()->click();
    EXPECT_EQ(running->state.kind(), Kind::running);

    int asked = 0;
    QWidget* anchor = nullptr;
    // Assigning the callback replaces the card's handler, so the click is recorded here. The card
    // must hand over its own job and the button that was clicked, as the place to open from.
    cardOf(panel, running)->onSchedule = [&](const TransferJobPtr& job, QWidget* from) {
        EXPECT_EQ(job, running);
        anchor = from;
        ++asked;
    };
    cardOf(panel, running)->scheduleButton()->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(anchor, cardOf(panel, running)->scheduleButton());

    cardOf(panel, running)->cancelButton()->click();
    // Cancelling also removes the partial copy, so the state and the missing file are checked only
    // after the job has ended.
    ASSERT_TRUE(waitUntilEnded(running));
    EXPECT_EQ(running->state.kind(), Kind::cancelled);
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("dst/1.txt"))));
}

// Here the panel's own handler stays in place, so the click goes all the way from the card to the
// popover and back to the job.
TEST_F(TransferDetailsTest, TheScheduleButtonOpensThePopoverForItsJob)
{
    TransferDetailsViewController panel(*queue);
    const auto job = heldJob(QStringLiteral("1.txt"));
    queue->add(job);
    cardOf(panel, job)->scheduleButton()->click();
    // The popover is used through this pointer below, so a null one has to end the test.
    ASSERT_TRUE(panel.schedulePopover());
    EXPECT_TRUE(panel.schedulePopover()->isVisible());
    EXPECT_EQ(panel.schedulePopover()->titleLabel()->text(), QStringLiteral("Pause, then continue at:"));
    // No time is entered, so the popover's button confirms the one it offers. The running job is
    // then paused and holds a start date, as the popover's title announces.
    panel.schedulePopover()->scheduleButton()->click();
    EXPECT_EQ(job->state.kind(), Kind::paused);
    EXPECT_TRUE(job->isScheduled());
}

// A file name may look like markup. The label must be set to plain text, while the tooltip, which
// Qt would take for rich text, must carry the name with its angle brackets escaped.
TEST_F(TransferDetailsTest, OutsideTextShowsAsWritten)
{
    const auto job = heldJob(QStringLiteral("<b>x.txt"));
    queue->add(job);
    TransferDetailsViewController panel(*queue);
    auto* card = cardOf(panel, job);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->titleLabel()->fullText().contains(QStringLiteral("“<b>x.txt”")));
    EXPECT_EQ(card->titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(card->titleLabel()->toolTip().contains(QStringLiteral("&lt;b&gt;x.txt")));
    EXPECT_FALSE(card->titleLabel()->toolTip().contains(QStringLiteral("<b>")));
}

// Gives the jobs texts far wider than the panel and measures the laid-out cards at two widths.
// Nothing may stick out sideways, long texts must be cut with a full tooltip, and the buttons must
// be reachable by scrolling.
TEST_F(TransferDetailsTest, CardsFitThePanelInEveryState)
{
    const auto jobs = addJobsInEveryState();
    const QString longName =
        QStringLiteral("A folder whose name is far longer than any panel is wide, and longer still");
    const struct {
        const char* name;
        TransferJobPtr job;
    } cases[] = {
        {"waiting", jobs.waiting},     {"running", jobs.running},          {"paused", jobs.paused},
        {"scheduled", jobs.scheduled}, {"paused until", jobs.pausedUntil}, {"failed", jobs.failed},
        {"finished", jobs.finished},
    };
    // The texts are replaced before the panel is built, so its cards are laid out with the long
    // ones from the start.
    for (const auto& test : cases) {
        test.job->subject = QStringLiteral("“") + longName + QStringLiteral(".txt”");
        test.job->destinationName = longName;
        test.job->sourceLocation = QStringLiteral("~/") + longName + QStringLiteral("/Sources");
        test.job->destinationLocation = QStringLiteral("~/") + longName + QStringLiteral("/Copies");
    }
    jobs.failed->state = TransferJob::State::failed(QStringLiteral("The copy stopped because ") +
                                                    longName.repeated(3) + QStringLiteral(" is full."));
    // Values in the trillions make the speed text long too, as the total below does for the
    // amount.
    for (const auto& job : {jobs.running, jobs.paused})
        job->speedSamplesInBytesPerSecond = {1.5e12, 2.5e12, 3.5e12};
    jobs.running->progress.totalBytes = 1'000'000'000'000;

    TransferDetailsViewController panel(*queue);
    // The panel's default width, and the narrowest the inspector allows.
    for (const int width : {280, 240}) {
        // The order matters: the panel gets its width, is shown and reloads its cards, and the
        // pending events then let the layout settle. Positions read before that could belong to
        // the previous width.
        panel.resize(width, 600);
        panel.show();
        panel.reloadCards();
        QApplication::processEvents();
        QWidget* viewport = panel.scrollView()->viewport();
        for (const auto& test : cases) {
            SCOPED_TRACE(std::string(test.name) + " at " + std::to_string(width));
            auto* card = cardOf(panel, test.job);
            ASSERT_TRUE(card);
            // A wider card would have to be scrolled sideways to be read.
            EXPECT_EQ(card->width(), viewport->width());
            for (auto* child : card->findChildren<QWidget*>()) {
                // The panel is on screen here, so isVisible() is usable, and widgets that are not
                // shown have no position worth measuring.
                if (!child->isVisible())
                    continue;
                // QRect::right() is left + width - 1, so in a viewport 240 wide the largest
                // allowed value is 239. The vertical edges are not compared, because the cards may
                // scroll up and down.
                const QRect shown(child->mapTo(viewport, QPoint(0, 0)), child->size());
                EXPECT_GE(shown.left(), 0) << child->metaObject()->className();
                EXPECT_LE(shown.right(), viewport->width() - 1) << child->metaObject()->className();
            }
            // Long texts are cut, and whole in their tooltips.
            QList<ElidingLabel*> cut{card->titleLabel(), card->destinationValueLabel()};
            if (test.job != jobs.failed)
                cut.append(card->sourceValueLabel());
            // The failed job carries its long message in the state label, so that label must be
            // cut as well.
            if (test.job == jobs.failed)
                cut.append(card->stateLabel());
            for (auto* label : cut) {
                // If the shown text equalled the full one, the label would not have been cut and
                // the tooltip check would prove little.
                EXPECT_NE(label->shownText(), label->fullText());
                EXPECT_EQ(label->toolTip(), TransferViewStyle::plainToolTip(label->fullText()));
            }
            // Every button can be scrolled into view whole.
            for (auto* button : card->findChildren<QAbstractButton*>()) {
                if (!button->isVisible())
                    continue;
                // The zero margins scroll only as far as needed. The position is mapped
                // afterwards, because scrolling moves the button within the viewport.
                panel.scrollView()->ensureWidgetVisible(button, 0, 0);
                const QRect shown(button->mapTo(viewport, QPoint(0, 0)), button->size());
                EXPECT_TRUE(viewport->rect().contains(shown))
                    << button->text().toStdString() << " at " << shown.x() << "," << shown.y();
            }
        }
    }
    // Hidden widgets were skipped above, so this makes sure that the widest parts did not fit
    // merely by being hidden.
    EXPECT_TRUE(cardOf(panel, jobs.scheduled)->moreButton()->isVisible());
    EXPECT_TRUE(cardOf(panel, jobs.running)->speedLabel()->isVisible());
}
