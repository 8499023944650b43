/*
 * Turns a job's state, progress and times into the words, symbols and colours shown for it. The
 * members of TransferJob pick which facts to tell in the current state and hand numbers and dates
 * to the shared formatters. Byte totals take precedence over item counts wherever both could be
 * told. Values that cannot be told give an absent text, and the callers then leave that part out
 * or use a shorter one.
 */
#include "TransferJobTexts.h"

#include "ByteCountFormatter.h"
#include "LocalPath.h"
#include "SystemColors.h"
#include "TransferJob.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace Pallesk {

using Kind = TransferJob::State::Kind;

namespace {

// The percentage of part in whole, truncated, computed in integers so that 29 of 100 is 29 and not the
// 28.999… of a floating-point product.
qint64 truncatedPercent(qint64 part, qint64 whole)
{
    // A total of 0 means nothing is known yet, so the result is 0 and the division below is never
    // by 0.
    if (whole <= 0 || part <= 0)
        return 0;
    // Completed counts that run past the total still read as 100.
    if (part >= whole)
        return 100;
    // In 64 bits, part * 100 would overflow from about 92 petabytes on, hence the wider type.
    return qint64((__int128(part) * 100) / whole);
}

bool isBelowOnePercent(qint64 part, qint64 whole)
{
    // Strictly below: 1 of 100 is a full percent, 1 of 101 is not. A part of 0 is excluded, so
    // that nothing done reads "0%" and not "<1%".
    return whole > 0 && part > 0 && __int128(part) * 100 < __int128(whole);
}

// A job that has looked up its items (and measured them, where it does) has an amount to tell; before that,
// in the first moments of its run, its counters are all 0.
bool hasCounted(const TransferProgress& progress)
{
    return progress.totalItems >= 1 || progress.totalBytes >= 1;
}

QString unitText(qint64 count, const char* singular, const char* plural)
{
    // Only a count of exactly 1 takes the singular; 0 takes the plural.
    return QLocale().toString(count) + QLatin1Char(' ') + QString::fromLatin1(count == 1 ? singular : plural);
}

} // namespace

// As a double, the largest qint64 rounds up to 2^63, one more than the type holds, so the upper
// test must be >= and not >. Not-a-number is shown as a speed of 0.
QString formatBytesPerSecond(double bytesPerSecond)
{
    // Converting a value outside the 64-bit range (or not a number) is undefined, so those are clamped first.
    constexpr auto largest = double(std::numeric_limits<qint64>::max());
    qint64 whole = 0;
    if (std::isnan(bytesPerSecond))
        whole = 0;
    else if (bytesPerSecond >= largest)
        whole = std::numeric_limits<qint64>::max();
    else if (bytesPerSecond <= -largest)
        whole = std::numeric_limits<qint64>::min();
    else
        whole = qint64(std::trunc(bytesPerSecond));
    return ByteCountFormatter::string(whole) + QStringLiteral("/s");
}

QColor statusTintColor(StatusTint tint, const QPalette& palette)
{
    // The secondary text colour, as the pane's badges draw it.
    QColor secondary = palette.color(QPalette::Text);
    // The palette's text colour at 55% opacity, so it follows light and dark palettes alike.
    secondary.setAlphaF(0.55);
    switch (tint) {
    case StatusTint::secondaryLabel:
        return secondary;
    case StatusTint::controlAccent:
        // The Active group is named so that the accent does not depend on the palette's current
        // group.
        return palette.color(QPalette::Active, QPalette::Highlight);
    case StatusTint::green:
        return QColor::fromRgb(SystemColors::green);
    case StatusTint::red:
        return QColor::fromRgb(SystemColors::red);
    }
    // Reached only by a value outside the enum. The switch has no default, which lets the compiler
    // warn about a tint added without a colour.
    return secondary;
}

namespace JobTextFormats {

QString startDate(const QDateTime& date, const QDateTime& now)
{
    const QLocale locale;
    const QDateTime local = date.toLocalTime();
    // Counts calendar days, not spans of 24 hours: from 23:30 to 00:30 is one day, so "Tomorrow".
    // Both dates are taken after conversion to local time, as the same moment can fall on another
    // day in UTC.
    const qint64 days = now.toLocalTime().date().daysTo(local.date());
    QString day;
    if (days == 0)
        day = QStringLiteral("Today");
    else if (days == 1)
        day = QStringLiteral("Tomorrow");
    else if (days == -1)
        day = QStringLiteral("Yesterday");
    else
        day = locale.toString(local.date(), mediumDateFormat(locale));
    return day + QStringLiteral(" at ") + locale.toString(local.time(), QLocale::ShortFormat);
}

// 3725 seconds split into 1 h, 2 min and 5 s and read "1h 2m", the seconds being dropped. 3605
// seconds read "1h", because only the next smaller unit is ever added and its minutes are 0.
std::optional<QString> duration(double seconds)
{
    // The upper limit keeps the conversion to qint64 below within its range.
    if (std::isnan(seconds) || seconds < 0 || seconds >= double(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    const auto whole = qint64(seconds);
    const qint64 hours = whole / 3600;
    const qint64 minutes = whole % 3600 / 60;
    const qint64 rest = whole % 60;
    const QLocale locale;
    const auto part = [&](qint64 value, char unit) { return locale.toString(value) + QLatin1Char(unit); };
    if (hours > 0)
        return minutes > 0 ? part(hours, 'h') + QLatin1Char(' ') + part(minutes, 'm') : part(hours, 'h');
    if (minutes > 0)
        return rest > 0 ? part(minutes, 'm') + QLatin1Char(' ') + part(rest, 's') : part(minutes, 'm');
    return part(rest, 's');
}

// Picks the largest unit that fits at least once, then rounds: 5400 seconds are 1.5 hours and read
// "About 2 hours".
std::optional<QString> remainingTime(double seconds)
{
    if (std::isnan(seconds) || seconds < 0 || seconds >= double(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    struct Unit {
        double seconds;
        const char* singular;
        const char* plural;
    };
    static constexpr Unit units[] = {
        {86400, "day", "days"}, {3600, "hour", "hours"}, {60, "minute", "minutes"}, {1, "second", "seconds"}};
    std::size_t index = 0;
    // Stops at seconds at the latest, so a value below 1 stays in that unit, and 0.3 reads "About
    // 0 seconds".
    while (index + 1 < std::size(units) && seconds < units[index].seconds)
        ++index;
    auto count = qint64(std::llround(seconds / units[index].seconds));
    // 59.6 minutes round to an hour, not to "60 minutes".
    if (index > 0 && double(count) * units[index].seconds >= units[index - 1].seconds) {
        // Divides again by the larger unit: 3576 seconds came out as 60 minutes, and 3576 / 3600
        // rounds to 1 hour. Days have no larger unit, so their count grows without limit.
        --index;
        count = qint64(std::llround(seconds / units[index].seconds));
    }
    return QStringLiteral("About ") + unitText(count, units[index].singular, units[index].plural);
}

} // namespace JobTextFormats

// A schedule changes the symbol of a waiting job only; a paused job with a resume time keeps the
// pause symbol.
TransferStatusSymbol TransferJob::statusSymbol() const
{
    switch (state.kind()) {
    case Kind::waiting:
        return {isScheduled() ? QStringLiteral("calendar.badge.clock") : QStringLiteral("clock"),
                StatusTint::secondaryLabel};
    case Kind::running:
        return {runningSymbolName, StatusTint::controlAccent};
    case Kind::paused:
        return {QStringLiteral("pause.circle"), StatusTint::secondaryLabel};
    case Kind::cancelling:
    case Kind::cancelled:
        return {QStringLiteral("nosign"), StatusTint::secondaryLabel};
    case Kind::finished:
        return {QStringLiteral("checkmark.circle.fill"), StatusTint::green};
    case Kind::failed:
        return {QStringLiteral("exclamationmark.triangle.fill"), StatusTint::red};
    }
    return {};
}

QString TransferJob::stateText(const QDateTime& now) const
{
    switch (state.kind()) {
    case Kind::waiting:
        return scheduledStartAt
                   ? QStringLiteral("Starts ") + JobTextFormats::startDate(*scheduledStartAt, now)
                   : QStringLiteral("Waiting…");
    case Kind::running:
        return progressDetailText();
    case Kind::paused:
        // A resume time takes precedence over the amount done.
        if (scheduledStartAt)
            return QStringLiteral("Paused until ") + JobTextFormats::startDate(*scheduledStartAt, now);
        return hasCounted(progress) ? QStringLiteral("Paused at ") + amountText() : QStringLiteral("Paused");
    case Kind::cancelling:
        return QStringLiteral("Cancelling — removing the partial copy…");
    case Kind::finished:
        return summaryText();
    case Kind::cancelled:
        return QStringLiteral("Cancelled");
    case Kind::failed:
        return state.errorText();
    }
    return {};
}

QString TransferJob::progressDetailText() const
{
    // Other states have no current file to name, so they get the bare amount.
    if (!state.isOneOf({Kind::running, Kind::paused}))
        return amountText();
    // No "0 of 0 items" while the job is still counting: the name alone, or nothing yet.
    const QString amount = hasCounted(progress) ? amountText() : QString();
    // The file being copied is more precise than the item that contains it, so the item's name
    // serves only when no file name is set.
    const auto& name = progress.currentFileName ? progress.currentFileName : progress.currentItemName;
    if (!name)
        return amount;
    if (amount.isEmpty())
        return LocalPath::displayText(*name);
    return amount + QStringLiteral(" — ") + LocalPath::displayText(*name);
}

QString TransferJob::amountText() const
{
    // The same test as in percentText(), so that the amount and the percentage speak of the same
    // unit.
    if (progress.totalBytes >= 1)
        return ByteCountFormatter::string(progress.completedBytes) + QStringLiteral(" of ") +
               ByteCountFormatter::string(progress.totalBytes);
    // The unit agrees with the total: "0 of 1 item", "2 of 7 items".
    return QString::number(progress.completedItems) + QStringLiteral(" of ") +
           QString::number(progress.totalItems) +
           (progress.totalItems == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
}

// Truncation means 299 of 300 reads "99%", and "100%" appears only when the part reaches the
// whole. The test for less than one percent must come first, as 1 of 300 would otherwise read
// "0%".
QString TransferJob::percentText() const
{
    const bool byBytes = progress.totalBytes >= 1;
    const qint64 part = byBytes ? progress.completedBytes : progress.completedItems;
    const qint64 whole = byBytes ? progress.totalBytes : progress.totalItems;
    if (isBelowOnePercent(part, whole))
        return QStringLiteral("<1%");
    return QString::number(truncatedPercent(part, whole)) + QLatin1Char('%');
}

// Tells the totals, not what was completed, so it describes a job that got through all of its
// items.
QString TransferJob::summaryText() const
{
    QString summary = progress.totalItems == 1
                          ? QStringLiteral("1 item")
                          : QString::number(progress.totalItems) + QStringLiteral(" items");
    if (progress.totalBytes >= 1)
        summary += QStringLiteral(", ") + ByteCountFormatter::string(progress.totalBytes);
    return summary;
}

std::optional<QString> TransferJob::fileCountText() const
{
    if (progress.totalFiles < 1)
        return std::nullopt;
    const QLocale locale;
    return locale.toString(progress.completedFiles) + QStringLiteral(" of ") +
           locale.toString(progress.totalFiles);
}

std::optional<QString> TransferJob::remainingTimeText() const
{
    // Without a byte total this is 0 or less, so the check below also covers jobs that only count
    // items.
    const qint64 bytesLeft = progress.totalBytes - progress.completedBytes;
    if (state.kind() != Kind::running || bytesLeft <= 0)
        return std::nullopt;
    // Thirty samples make the estimate steadier than the three behind currentSpeed().
    const auto speed = averageSpeed(30);
    // Written as a negation so that not-a-number is refused along with 0. A stalled job has a
    // speed of 0 and gets no estimate.
    if (!speed || !(*speed > 0))
        return std::nullopt;
    const double secondsLeft = double(bytesLeft) / *speed;
    // Keeps the formatter from counting seconds. With 900 bytes left at 10 bytes per second, 90
    // seconds round to "About 2 minutes left".
    if (secondsLeft >= 60) {
        if (auto text = JobTextFormats::remainingTime(secondsLeft))
            return *text + QStringLiteral(" left");
    }
    return QStringLiteral("Less than a minute left");
}

std::optional<QString> TransferJob::scheduledStartText(const QDateTime& now) const
{
    if (!isScheduled() || !scheduledStartAt)
        return std::nullopt;
    return JobTextFormats::startDate(*scheduledStartAt, now);
}

std::optional<QString> TransferJob::elapsedTimeText(const QDateTime& now) const
{
    if (!startedAt)
        return std::nullopt;
    // Once the job has ended, its end replaces now and the text stops growing.
    const double seconds = double(startedAt->msecsTo(endedAt.value_or(now))) / 1000.0;
    // These are wall-clock times, so setting the clock back can make the span negative; the
    // minimum turns that into "1s" instead of no text.
    return JobTextFormats::duration(std::max(1.0, seconds));
}

QString TransferJob::completionSummary() const
{
    if (const auto seconds = duration()) {
        // No minimum here, unlike elapsedTimeText(): a job done in 0.4 seconds reads "in 0s", and
        // a negative span leaves the summary alone.
        if (const auto text = JobTextFormats::duration(*seconds))
            return summaryText() + QStringLiteral(", in ") + *text;
    }
    return summaryText();
}

std::optional<QString> TransferJob::arrivedText(qint64 arrivedFiles, qint64 totalFiles)
{
    if (arrivedFiles < 1)
        return std::nullopt;
    // Must come before the test for equal counts, which would word 1 of 1 as "All 1 items
    // arrived." With a total of 3 it does not apply, and the text is "1 of 3 items arrived."
    if (arrivedFiles == 1 && totalFiles <= 1)
        return QStringLiteral("1 item arrived.");
    const QLocale locale;
    // A total that is missing or smaller than the count cannot be told with it: 5 files with a
    // total of 0 read "5 items arrived."
    if (totalFiles < arrivedFiles)
        return locale.toString(arrivedFiles) + QStringLiteral(" items arrived.");
    if (totalFiles == arrivedFiles)
        return QStringLiteral("All ") + locale.toString(arrivedFiles) + QStringLiteral(" items arrived.");
    return locale.toString(arrivedFiles) + QStringLiteral(" of ") + locale.toString(totalFiles) +
           QStringLiteral(" items arrived.");
}

} // namespace Pallesk
