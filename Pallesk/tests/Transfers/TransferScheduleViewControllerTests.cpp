/*
 * Checks the popover that sets a start time for a transfer job, and the two date functions that
 * supply its suggestions. The date tests are plain calculations in a fixed time zone, with cases
 * around both clock changes. The popover tests open it on a job in the queue and drive it with
 * clicks and keys. A chosen date reaches the queue only when it is confirmed, and the popover is
 * gone only after events have been processed.
 */
#include "TransferViewsTesting.h"

#include "TransferScheduleViewController.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace Pallesk;
using namespace Pallesk::Testing;
using Kind = TransferJob::State::Kind;
using Schedule = TransferScheduleViewController;

namespace {

const QTimeZone berlin("Europe/Berlin");

QDateTime inBerlin(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), berlin);
}

// Expected times are given in UTC where the local time is no clear answer: 02:00 in Berlin on 31
// October 2027 happens twice, but 00:00 UTC is one instant.
QDateTime utc(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

class TransferScheduleTest : public TransferViewsTest {
protected:
    // The pointer becomes null when the popover deletes itself on closing, so a test can check for
    // that. It must not be used between the close and the next open.
    QPointer<Schedule> open(const TransferJobPtr& job)
    {
        auto* popover = new Schedule(job, *queue);
        popover->show();
        return popover;
    }
};

} // namespace

// The result is strictly later than now: at 01:59 it is one minute away, at 02:00 sharp a whole
// day. In June 02:00 in Berlin is 00:00 UTC.
TEST(TransferScheduleDates, TonightAtTwo)
{
    struct Case {
        const char* name;
        QDateTime now, expected;
    };
    const Case cases[] = {
        {"before two", inBerlin(2027, 6, 10, 1, 59), utc(2027, 6, 10, 0, 0)},
        {"at two", inBerlin(2027, 6, 10, 2, 0), utc(2027, 6, 11, 0, 0)},
        {"in the afternoon", inBerlin(2027, 6, 10, 14, 37), utc(2027, 6, 11, 0, 0)},
        // No 02:00 on the night the clocks go forward: the first time after the gap, 03:00.
        {"spring gap", inBerlin(2027, 3, 28, 0, 30), utc(2027, 3, 28, 1, 0)},
        // 02:00 twice on the night they go back: the first one (still summer time).
        {"autumn repeat", inBerlin(2027, 10, 31, 0, 30), utc(2027, 10, 31, 0, 0)},
    };
    for (const auto& test : cases) {
        const auto tonight = Schedule::tonightStartDate(test.now, berlin);
        EXPECT_EQ(tonight, test.expected) << test.name << ": " << tonight.toString(Qt::ISODate).toStdString();
    }
    // The comparison above looks at instants only, so this one confirms the local reading: 01:00
    // UTC is 03:00 in Berlin that night.
    EXPECT_EQ(Schedule::tonightStartDate(inBerlin(2027, 3, 28, 0, 30), berlin).toTimeZone(berlin).time(),
              QTime(3, 0));
}

// A full hour counts as already used: 15:00 gives 16:00. In the autumn case 00:20 UTC is the first
// 02:20, and the result, 01:00 UTC, is the second 02:00, 40 minutes later.
TEST(TransferScheduleDates, TheNextFullHour)
{
    EXPECT_EQ(Schedule::defaultStartDate(inBerlin(2027, 6, 10, 14, 37), berlin),
              inBerlin(2027, 6, 10, 15, 0));
    EXPECT_EQ(Schedule::defaultStartDate(inBerlin(2027, 6, 10, 15, 0), berlin), inBerlin(2027, 6, 10, 16, 0));
    // Across the autumn repeat the hours go on one by one.
    EXPECT_EQ(Schedule::defaultStartDate(utc(2027, 10, 31, 0, 20), berlin), utc(2027, 10, 31, 1, 0));
}

TEST_F(TransferScheduleTest, TitleAndFirstDate)
{
    // With one slot the first job runs and the second waits, which gives the popover's two titles.
    defaults->setInteger(QStringLiteral("MaximumConcurrentTransfers"), 1);
    const auto running = heldJob(QStringLiteral("1.txt"));
    const auto waiting = heldJob(QStringLiteral("2.txt"));
    queue->add(running);
    queue->add(waiting);
    // The clock stands still unless it is moved, so the popover works from this same time.
    const auto opened = clock->currentDate();

    auto popover = open(running);
    EXPECT_EQ(popover->titleLabel()->text(), QStringLiteral("Pause, then continue at:"));
    EXPECT_EQ(popover->datePicker()->dateTime(), Schedule::defaultStartDate(opened));
    EXPECT_EQ(popover->datePicker()->minimumDateTime(), opened);
    popover->dismiss();
    QCoreApplication::processEvents();
    EXPECT_FALSE(popover); // deleted when it closes
    EXPECT_EQ(running->state.kind(), Kind::running);

    // A job that already has a date opens with that date and not with the next full hour.
    queue->schedule(waiting, opened.addSecs(5 * 3600));
    popover = open(waiting);
    EXPECT_EQ(popover->titleLabel()->text(), QStringLiteral("Start at:"));
    EXPECT_EQ(popover->datePicker()->dateTime(), opened.addSecs(5 * 3600));
    popover->tonightButton()->click();
    EXPECT_EQ(popover->datePicker()->dateTime(), Schedule::tonightStartDate(opened));
    EXPECT_EQ(waiting->scheduledStartAt, opened.addSecs(5 * 3600)); // nothing scheduled yet
    popover->close();
}

TEST_F(TransferScheduleTest, ReturnSchedulesAndEscapeCancels)
{
    const auto running = heldJob(QStringLiteral("1.txt"));
    queue->add(running);
    auto popover = open(running);
    QTest::keyClick(popover.data(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(popover);
    EXPECT_EQ(running->state.kind(), Kind::running);

    popover = open(running);
    // Read before the key press, because the popover and its picker are gone afterwards.
    const auto chosen = popover->datePicker()->dateTime();
    // The key goes to the date field and not to the popover, so Return has to confirm from there
    // too.
    QTest::keyClick(popover->datePicker(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(popover);
    // A running job pauses now and continues at the date.
    EXPECT_EQ(running->state.kind(), Kind::paused);
    EXPECT_EQ(running->scheduledStartAt, chosen);
}

TEST_F(TransferScheduleTest, APassedDateMeansNowAndAnEndedJobIsLeftAlone)
{
    defaults->setInteger(QStringLiteral("MaximumConcurrentTransfers"), 1);
    const auto running = heldJob(QStringLiteral("1.txt"));
    const auto waiting = heldJob(QStringLiteral("2.txt"));
    queue->add(running);
    queue->add(waiting);

    // The popover stayed open past its first date: the job is due at once.
    auto popover = open(waiting);
    // Picks the earliest date allowed, which lies 600 seconds in the past once the clock has
    // moved.
    popover->datePicker()->setDateTime(popover->datePicker()->minimumDateTime());
    clock->advanceSeconds(600);
    popover->scheduleButton()->click();
    // The passed date is replaced by the present time. The job keeps it and goes on waiting, as
    // the running job holds the only slot.
    EXPECT_EQ(waiting->scheduledStartAt, clock->currentDate());

    // The job ended while the popover was open: nothing changes, and the popover closes.
    const auto ending = heldJob(QStringLiteral("3.txt"));
    queue->add(ending);
    popover = open(ending);
    queue->cancel(ending);
    ASSERT_TRUE(waitUntilEnded(ending));
    // The button is pressed for a job that has already ended: no date may be set on it and its
    // state must stay cancelled.
    popover->scheduleButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(popover);
    EXPECT_EQ(ending->state.kind(), Kind::cancelled);
    EXPECT_FALSE(ending->scheduledStartAt);
}
