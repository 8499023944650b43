/*
 * Turns a repository's status and details into the short texts shown for them. The summaries
 * collect the parts that apply and join them, falling back to a fixed phrase when there are none.
 * The model's methods only read the status and details, and the time is passed in as an argument,
 * so the same input gives the same text in a given time zone.
 */
#include "GitRepositoryModel.h"

#include "GitRemoteAddress.h"

#include <QStringList>

#include <algorithm>

namespace Pallesk {

QString GitRepositoryModel::syncSummary() const
{
    QStringList parts;
    if (status.commitsAhead > 0)
        parts.append(QString::number(status.commitsAhead) + QStringLiteral(" to push"));
    if (status.commitsBehind > 0)
        parts.append(QString::number(status.commitsBehind) + QStringLiteral(" to pull"));
    return parts.isEmpty() ? QStringLiteral("Up to date") : parts.join(QStringLiteral(", "));
}

QString GitRepositoryModel::changesSummary() const
{
    // The order of this list is the order of the summary: two modified files and one conflicted
    // give "1 conflicted, 2 modified". A state missing from the list is not counted, so a new
    // state needs an entry here.
    static const QList<std::pair<GitFileState, QString>> labels{
        {GitFileState::conflicted, QStringLiteral("conflicted")},
        {GitFileState::modified, QStringLiteral("modified")},
        {GitFileState::added, QStringLiteral("added")},
        {GitFileState::renamed, QStringLiteral("renamed")},
        {GitFileState::deleted, QStringLiteral("deleted")},
        {GitFileState::untracked, QStringLiteral("not in Git")},
    };
    QStringList parts;
    for (const auto& [state, label] : labels) {
        const auto count =
            std::count_if(status.changes.begin(), status.changes.end(),
                          [wanted = state](const GitChange& change) { return change.state == wanted; });
        if (count > 0)
            parts.append(QString::number(count) + QLatin1Char(' ') + label);
    }
    return parts.isEmpty() ? QStringLiteral("None") : parts.join(QStringLiteral(", "));
}

bool GitRepositoryModel::hasConflicts() const
{
    return std::any_of(status.changes.begin(), status.changes.end(),
                       [](const GitChange& change) { return change.state == GitFileState::conflicted; });
}

QString GitRepositoryModel::remoteText() const
{
    if (!details.remoteURL)
        return QStringLiteral("None");
    if (const auto address = GitRemoteAddress::parse(*details.remoteURL))
        return address->host + QLatin1Char('/') + address->path;
    // An address that can't be parsed is shown as it stands.
    return *details.remoteURL;
}

QString GitRepositoryModel::stashText() const
{
    if (details.stashCount < 1)
        return {};
    if (details.stashCount == 1)
        return QStringLiteral("1 set of changes set aside");
    return QString::number(details.stashCount) + QStringLiteral(" sets of changes set aside");
}

QString GitRepositoryModel::lastCommitLine(const QDateTime& now) const
{
    if (!details.lastCommit)
        return {};
    const auto& commit = *details.lastCommit;
    return QStringList{commit.shortHash, commit.authorName, relativeDateText(commit.date, now)}.join(
        QStringLiteral(" · "));
}

namespace {

QString count(qint64 amount, const char* unit)
{
    return QString::number(amount) + QLatin1Char(' ') + QLatin1String(unit) +
           (amount == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

QString relativeDateText(const QDateTime& date, const QDateTime& now)
{
    // Negative when the date lies after now. If either time is invalid, secsTo returns 0 and the
    // text is "just now".
    const qint64 seconds = date.secsTo(now);
    const bool future = seconds < 0;
    const qint64 span = future ? -seconds : seconds;
    if (span < 60)
        return future ? QStringLiteral("in a moment") : QStringLiteral("just now");
    // The named form replaces the number when the amount is 1. Divisions round down, so 119
    // seconds is still "1 minute ago".
    const auto phrase = [future](qint64 amount, const char* unit, const char* named) {
        if (amount == 1)
            return QString::fromLatin1(named);
        return future ? QStringLiteral("in ") + count(amount, unit)
                      : count(amount, unit) + QStringLiteral(" ago");
    };
    if (span < 3600)
        return phrase(span / 60, "minute", future ? "in 1 minute" : "1 minute ago");
    if (span < 86400)
        return phrase(span / 3600, "hour", future ? "in 1 hour" : "1 hour ago");
    // From 24 hours on, local calendar dates count instead of elapsed time: 25 hours from Monday
    // 23:30 to Wednesday 00:30 is "2 days ago".
    const qint64 days = std::abs(date.toLocalTime().date().daysTo(now.toLocalTime().date()));
    if (days < 7)
        return phrase(std::max<qint64>(days, 1), "day", future ? "tomorrow" : "yesterday");
    if (days < 30)
        return phrase(days / 7, "week", future ? "next week" : "last week");
    // Months count as 30 days, so 364 days reads "12 months ago" and 365 becomes "last year".
    if (days < 365)
        return phrase(days / 30, "month", future ? "next month" : "last month");
    return phrase(days / 365, "year", future ? "next year" : "last year");
}

} // namespace Pallesk
