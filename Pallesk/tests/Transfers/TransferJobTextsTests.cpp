/*
 * Checks the texts and status symbols a TransferJob shows, and the formatters behind them, against
 * exact strings. A large table pairs a function that prepares a job with the text to read and the
 * result expected, and one loop runs each row on a fresh job. Shorter tests cover the symbols, the
 * duration and speed formats, and the count of items that arrived. The fixture fixes the locale
 * and the current time, which the expected dates and grouped numbers depend on.
 */
#include "DirectoryTestProvider.h"
#include "SymbolIcons.h"
#include "TransferJob.h"
#include "TransferJobTexts.h"
#include "TransferTestSupport.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace Pallesk;
using namespace Pallesk::Testing;
using Kind = TransferJob::State::Kind;

namespace {

// The texts are pinned under en_US and a fixed "now".
class TransferJobTextsTest : public ::testing::Test {
protected:
    // The default locale belongs to the whole process, so it is set before each test of the
    // fixture and put back to the system's afterwards. Expected texts such as "9:30 AM" and
    // "1,234" hold only under en_US.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // The year is fixed and the time is local, so that Today and Tomorrow are judged in the zone
    // of the machine running the test.
    static QDateTime local(int month, int day, int hour, int minute, int second = 0, int millisecond = 0)
    {
        return QDateTime(QDate(2026, month, day), QTime(hour, minute, second, millisecond), Qt::LocalTime);
    }

    // At 2 PM on March 10, 22:15 the same day is still Today and March 11 is Tomorrow; April 2 is
    // far enough away to be written as a date.
    const QDateTime now = local(3, 10, 14, 0);
};

// A new job is in its waiting state with no dates, progress or samples, which the rows that set
// nothing up rely on.
std::unique_ptr<TransferJob> makeJob()
{
    const auto provider = std::make_shared<DirectoryTestProvider>(QStringLiteral("local"));
    return std::make_unique<TransferJob>(makeRequest(TransferKind::copy, {QStringLiteral("/src/Photos")},
                                                     provider, QStringLiteral("/dst"), provider));
}

// Leaves completedItems alone, so the texts must work from the bytes: 1 MB of 5 MB is shown
// although no item is done.
TransferProgress bytes(qint64 completed, qint64 total)
{
    TransferProgress progress;
    progress.totalItems = 1;
    progress.completedBytes = completed;
    progress.totalBytes = total;
    return progress;
}

// Leaves the byte total unset, which makes the texts and the percentage fall back to items: 1 of 3
// gives 33%.
TransferProgress items(qint64 completed, qint64 total)
{
    TransferProgress progress;
    progress.completedItems = completed;
    progress.totalItems = total;
    return progress;
}

} // namespace

TEST_F(TransferJobTextsTest, TextsOverStatesAndProgress)
{
    using Text = std::function<std::optional<QString>(const TransferJob&)>;
    const Text state = [&](const TransferJob& job) { return job.stateText(now); };
    // The percentage is cut down, not rounded, so 999 of 1000 stays at 99% and 100% means done. 4
    // of 1000 gives <1% to tell it from no progress, and 1200 of 1000 is capped. In floating point
    // 0.29 * 100 falls just under 29, which plain truncation would show as 28%.
    const Text percent = [](const TransferJob& job) { return job.percentText(); };
    // Bytes left divided by the average speed: 300,000 at the mean of 500 and 1500 is 300 seconds,
    // thus 5 minutes. Without samples, or at a speed of 0, there is no estimate. 3582 seconds are
    // 59.7 minutes, which must become 1 hour and not 60 minutes.
    const Text remaining = [](const TransferJob& job) { return job.remainingTimeText(); };
    const Text files = [](const TransferJob& job) { return job.fileCountText(); };
    const Text summary = [](const TransferJob& job) { return job.summaryText(); };
    const Text completion = [](const TransferJob& job) { return job.completionSummary(); };
    // Elapsed time runs to endedAt, or to now while the job has no end, and is never shown below
    // one second once started. The completion text takes the same span without that minimum, so
    // 200 ms reads 1s here and 0s there.
    const Text elapsed = [&](const TransferJob& job) { return job.elapsedTimeText(now); };
    const Text scheduled = [&](const TransferJob& job) { return job.scheduledStartText(now); };
    // Progress is captured by value because the returned function runs only later, in the loop,
    // when this parameter is gone.
    const auto running = [](TransferProgress progress) {
        return [progress](TransferJob& job) {
            job.state = Kind::running;
            job.progress = progress;
        };
    };
    const auto withSpeed = [](TransferProgress progress, QList<double> samples) {
        return [progress, samples](TransferJob& job) {
            job.state = Kind::running;
            job.progress = progress;
            job.speedSamplesInBytesPerSecond = samples;
        };
    };
    // A job that ended at now after the given time. Times are cut to whole units and at most two
    // are shown: 65.9 seconds read 1m 5s, and 3725 seconds read 1h 2m without the last 5 seconds.
    const auto ranFor = [&](Kind kind, qint64 milliseconds) {
        return [=, this](TransferJob& job) {
            job.state = kind;
            job.progress = bytes(1'200'000, 1'200'000);
            // Must follow the assignment above, since bytes() sets the total to one item.
            job.progress.totalItems = 3;
            job.startedAt = now.addMSecs(-milliseconds);
            job.endedAt = now;
        };
    };

    const struct {
        const char* name;
        std::function<void(TransferJob&)> setUp;
        Text text;
        // No value means the job has no such text at all; an empty string is a text with nothing
        // in it, as for a running job that is not counted yet.
        std::optional<const char*> expected;
    } cases[] = {
        {"waiting", [](TransferJob&) {}, state, "Waiting…"},
        {"waiting for tomorrow", [&](TransferJob& job) { job.scheduledStartAt = local(3, 11, 9, 30); }, state,
         "Starts Tomorrow at 9:30 AM"},
        {"waiting for a later day", [&](TransferJob& job) { job.scheduledStartAt = local(4, 2, 2, 0); },
         state, "Starts Apr 2, 2026 at 2:00 AM"},
        {"paused",
         [](TransferJob& job) {
             job.state = Kind::paused;
             job.progress = bytes(1'000'000, 5'000'000);
         },
         state, "Paused at 1 MB of 5 MB"},
        {"paused until today",
         [&](TransferJob& job) {
             job.state = Kind::paused;
             job.scheduledStartAt = local(3, 10, 22, 15);
         },
         state, "Paused until Today at 10:15 PM"},
        {"scheduled start", [&](TransferJob& job) { job.scheduledStartAt = local(3, 10, 22, 15); }, scheduled,
         "Today at 10:15 PM"},
        {"a start date of a running job is no schedule",
         [&](TransferJob& job) {
             job.state = Kind::running;
             // The date stays in the job after it starts, so the text has to look at the state as
             // well.
             job.scheduledStartAt = local(3, 10, 22, 15);
         },
         scheduled, std::nullopt},
        {"the current file, not its folder",
         [](TransferJob& job) {
             job.state = Kind::running;
             job.progress = bytes(2'000'000, 5'000'000);
             // Both names are set, so the row shows that the file wins over the item it lies in.
             job.progress.currentItemName = QStringLiteral("Photos");
             job.progress.currentFileName = QStringLiteral("beach.jpg");
         },
         state, "2 MB of 5 MB — beach.jpg"},
        {"the item while no file is known",
         [](TransferJob& job) {
             job.state = Kind::running;
             job.progress = items(0, 4);
             job.progress.currentItemName = QStringLiteral("Photos");
         },
         state, "0 of 4 items — Photos"},
        {"item amounts are never grouped", running(items(1234, 5000)), state, "1234 of 5000 items"},
        {"one item is an item", running(items(0, 1)), state, "0 of 1 item"},
        {"one item done", running(items(1, 1)), state, "1 of 1 item"},
        {"not counted yet", running(items(0, 0)), state, ""},
        {"not counted yet, in its first item",
         [](TransferJob& job) {
             job.state = Kind::running;
             job.progress.currentItemName = QStringLiteral("Photos");
         },
         state, "Photos"},
        {"paused before counting", [](TransferJob& job) { job.state = Kind::paused; }, state, "Paused"},
        {"cancelling", [](TransferJob& job) { job.state = Kind::cancelling; }, state,
         "Cancelling — removing the partial copy…"},
        {"cancelled", [](TransferJob& job) { job.state = Kind::cancelled; }, state, "Cancelled"},
        {"failed",
         [](TransferJob& job) { job.state = TransferJob::State::failed(QStringLiteral("Disk full")); }, state,
         "Disk full"},
        {"finished", ranFor(Kind::finished, 65'000), state, "3 items, 1.2 MB"},

        {"nothing done", running(bytes(0, 1000)), percent, "0%"},
        {"0.004", running(bytes(4, 1000)), percent, "<1%"},
        {"0.29 is not 28.999…", running(bytes(29, 100)), percent, "29%"},
        {"0.999", running(bytes(999, 1000)), percent, "99%"},
        {"overshoot", running(bytes(1200, 1000)), percent, "100%"},
        {"by items", running(items(1, 3)), percent, "33%"},
        {"no items either", running(items(0, 0)), percent, "0%"},

        {"no samples", running(bytes(0, 1'000'000)), remaining, std::nullopt},
        {"a speed of 0", withSpeed(bytes(0, 1'000'000), {0, 0}), remaining, std::nullopt},
        {"59 s", withSpeed(bytes(0, 59'000), {1000}), remaining, "Less than a minute left"},
        {"5 minutes", withSpeed(bytes(0, 300'000), {500, 1500}), remaining, "About 5 minutes left"},
        {"59.7 minutes round up to an hour", withSpeed(bytes(0, 3582), {1}), remaining, "About 1 hour left"},
        {"from the newest 30 samples only",
         withSpeed(bytes(0, 180'000),
                   [] {
                       // Ten old, fast samples come before thirty at 1000 bytes per second. The
                       // newest thirty give 180,000 / 1000 = 180 seconds; had the old ones
                       // counted, the mean would be 250,750 and the text "Less than a minute
                       // left".
                       QList<double> samples(10, 1'000'000.0);
                       samples.append(QList<double>(30, 1000.0));
                       return samples;
                   }()),
         remaining, "About 3 minutes left"},
        {"only while running",
         [](TransferJob& job) {
             job.state = Kind::paused;
             job.progress = bytes(0, 1'000'000);
             // Bytes and a usable speed are there, so the paused state alone holds the estimate
             // back.
             job.speedSamplesInBytesPerSecond = {1000};
         },
         remaining, std::nullopt},

        {"files grouped", running([] {
             // Files are counted apart from items: one item, such as a folder, can hold 5000 of
             // them. This text groups its digits, unlike the item amounts in the state text.
             auto progress = items(0, 1);
             progress.completedFiles = 1234;
             progress.totalFiles = 5000;
             return progress;
         }()),
         files, "1,234 of 5,000"},
        {"no file total", running(items(0, 1)), files, std::nullopt},

        {"one item", [](TransferJob& job) { job.progress = items(1, 1); }, summary, "1 item"},
        {"one item with bytes", [](TransferJob& job) { job.progress = bytes(8, 8); }, summary,
         "1 item, 8 bytes"},
        {"no items", [](TransferJob& job) { job.progress = items(0, 0); }, summary, "0 items"},

        {"a 0.2 s job's elapsed time is raised to a second", ranFor(Kind::finished, 200), elapsed, "1s"},
        {"but its duration is the real one", ranFor(Kind::finished, 200), completion,
         "3 items, 1.2 MB, in 0s"},
        {"minutes and seconds", ranFor(Kind::finished, 65'900), completion, "3 items, 1.2 MB, in 1m 5s"},
        {"hours and minutes, truncated", ranFor(Kind::finished, 3'725'000), completion,
         "3 items, 1.2 MB, in 1h 2m"},
        {"while running, until now",
         [&](TransferJob& job) {
             job.state = Kind::running;
             job.startedAt = now.addSecs(-3600);
         },
         elapsed, "1h"},
        {"never started", [](TransferJob&) {}, elapsed, std::nullopt},
        {"a cancelled job's summary alone",
         [](TransferJob& job) {
             job.state = Kind::cancelled;
             // The summary counts the total, not what was completed, so it says 2 items although
             // none was done.
             job.progress = items(0, 2);
             job.endedAt = QDateTime::currentDateTime();
         },
         completion, "2 items"},
    };
    for (const auto& c : cases) {
        // A fresh job for each row keeps the fields one row sets from reaching the next.
        const auto job = makeJob();
        c.setUp(*job);
        // The expected texts hold characters beyond ASCII, such as the ellipsis and the dash, so
        // they are read as UTF-8.
        const auto expected =
            c.expected ? std::optional<QString>(QString::fromUtf8(*c.expected)) : std::optional<QString>();
        EXPECT_EQ(c.text(*job), expected) << c.name;
    }
}

TEST_F(TransferJobTextsTest, StatusSymbols)
{
    // Every symbol a job can show has an image (an unknown name would draw nothing).
    for (const char* name :
         {"clock", "calendar.badge.clock", "pause.circle", "nosign", "checkmark.circle.fill",
          "exclamationmark.triangle.fill", "doc.on.doc", "arrow.right.doc.on.clipboard"})
        EXPECT_TRUE(SymbolIcons::hasSymbol(QString::fromLatin1(name))) << name;

    const auto job = makeJob();
    // Asks the job again at each call, so one job can be led through its states below.
    const auto symbol = [&] { return job->statusSymbol(); };
    EXPECT_EQ(symbol(), (TransferStatusSymbol{QStringLiteral("clock"), StatusTint::secondaryLabel}));
    job->scheduledStartAt = now;
    EXPECT_EQ(symbol().name, QStringLiteral("calendar.badge.clock"));
    // The scheduled start is still set from above; a running job must show its copy symbol all the
    // same.
    job->state = Kind::running;
    EXPECT_EQ(symbol(), (TransferStatusSymbol{QStringLiteral("doc.on.doc"), StatusTint::controlAccent}));
    job->state = Kind::paused;
    EXPECT_EQ(symbol().name, QStringLiteral("pause.circle"));
    job->state = Kind::cancelling;
    EXPECT_EQ(symbol().name, QStringLiteral("nosign"));
    job->state = Kind::finished;
    EXPECT_EQ(symbol(), (TransferStatusSymbol{QStringLiteral("checkmark.circle.fill"), StatusTint::green}));
    job->state = TransferJob::State::failed(QStringLiteral("x"));
    EXPECT_EQ(symbol(),
              (TransferStatusSymbol{QStringLiteral("exclamationmark.triangle.fill"), StatusTint::red}));
}

TEST_F(TransferJobTextsTest, DurationAndRemainingTimeFormats)
{
    EXPECT_EQ(JobTextFormats::duration(0.2), QStringLiteral("0s"));
    // 108,059 seconds are 30 hours and 59 seconds. Hours do not turn into days, and the seconds
    // are dropped next to hours.
    EXPECT_EQ(JobTextFormats::duration(3600 * 30 + 59), QStringLiteral("30h"));
    EXPECT_EQ(JobTextFormats::duration(-1), std::nullopt);
    // NaN is neither below nor above any number, so a check for negative values alone would let it
    // through.
    EXPECT_EQ(JobTextFormats::duration(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
    EXPECT_EQ(JobTextFormats::remainingTime(60), QStringLiteral("About 1 minute"));
    // Three days and one hour: only the largest unit is named. The word "left" is not part of this
    // format; the job's own text has it.
    EXPECT_EQ(JobTextFormats::remainingTime(3 * 86400 + 3600), QStringLiteral("About 3 days"));
    EXPECT_EQ(JobTextFormats::remainingTime(std::numeric_limits<double>::infinity()), std::nullopt);
}

TEST(TransferJobTexts, SpeedsAreWholeBytesThroughTheByteCountText)
{
    // The speed is cut to whole bytes before it is formatted. Rounding would lift 999.99 to 1000
    // and so into the next unit; NaN counts as zero.
    const struct {
        double speed;
        const char* text;
    } cases[] = {
        {0.0, "Zero KB/s"},        {1.9, "1 byte/s"}, // truncated, not rounded
        {999.99, "999 bytes/s"},                      // still below a kilobyte
        {1'500'000.7, "1.5 MB/s"}, {std::numeric_limits<double>::quiet_NaN(), "Zero KB/s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatBytesPerSecond(c.speed), QString::fromUtf8(c.text)) << c.speed;
    // 1e30 is far beyond what a 64-bit integer can hold, where a plain conversion is undefined.
    // Only the ending is checked, so the number shown for such a speed stays open.
    EXPECT_TRUE(formatBytesPerSecond(1e30).endsWith(QStringLiteral("/s")));
}

TEST_F(TransferJobTextsTest, WhatAFailedTransferLeftIsCountedInItems)
{
    // Nothing arrived gives no text. A total of 0 means the items were not counted beforehand, so
    // the text names only what arrived. When both numbers agree the text says All, except for a
    // single item.
    const struct {
        qint64 arrived, total;
        std::optional<QString> text;
    } cases[] = {
        {0, 24, std::nullopt},
        {1, 24, QStringLiteral("1 of 24 items arrived.")},
        {12, 24, QStringLiteral("12 of 24 items arrived.")},
        {9832, 20000, QStringLiteral("9,832 of 20,000 items arrived.")},
        {1500, 1500, QStringLiteral("All 1,500 items arrived.")},
        {3, 3, QStringLiteral("All 3 items arrived.")},
        {1, 1, QStringLiteral("1 item arrived.")},
        {1, 0, QStringLiteral("1 item arrived.")}, // nothing counted beforehand
        {5, 0, QStringLiteral("5 items arrived.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TransferJob::arrivedText(c.arrived, c.total), c.text) << c.arrived << " of " << c.total;
}
