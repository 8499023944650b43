/*
 * Keeps a list of visited folders, newest first, and derives from it a weighted ranking and a
 * short list of recent folders. The constructor loads the list from the settings or builds it from
 * an older key; recordVisit changes it and writes it back at once. Both queries leave out folders
 * that do not exist at that moment but keep their visits stored.
 */
#include "RecentFolderStore.h"

#include "Defaults.h"
#include "LocalPath.h"
#include "StoredRecords.h"

#include <QTimeZone>

#include <sys/stat.h>

namespace Pallesk {

namespace {
const QString visitsKey = QStringLiteral("FolderVisits");
const QString legacyKey = QStringLiteral("RecentFolders");
constexpr double secondsPerDay = 86400.0;
} // namespace

RecentFolderStore& RecentFolderStore::shared()
{
    static RecentFolderStore store(Defaults::standard());
    return store;
}

RecentFolderStore::RecentFolderStore(Defaults& defaults, Clock now, FolderTest folderExists)
    : m_defaults(defaults), m_now(now ? std::move(now) : Clock([] { return QDateTime::currentDateTimeUtc(); })),
      m_folderExists(folderExists ? std::move(folderExists) : FolderTest(&RecentFolderStore::isExistingFolder))
{
    // Runs after the members are set, because a migration asks m_now for the time.
    load();
}

void RecentFolderStore::load()
{
    // A readable list is taken record by record: one unreadable visit is skipped, never the whole list.
    if (m_defaults.array(visitsKey)) {
        m_visits = StoredRecords::load<FolderVisit>(m_defaults, visitsKey, &FolderVisit::fromJson);
        return;
    }
    m_visits = migrateRecentFolders();
    // The migration has already removed the old key, so the visits must be written now or they
    // would exist only in memory.
    save();
}

QList<FolderVisit> RecentFolderStore::migrateRecentFolders()
{
    const QStringList paths = m_defaults.stringList(legacyKey).value_or(QStringList());
    m_defaults.remove(legacyKey);
    const QDateTime now = m_now();
    QList<FolderVisit> visits;
    visits.reserve(paths.size());
    for (const auto& path : paths)
        visits.append(FolderVisit{path, 1, now});
    return visits;
}

void RecentFolderStore::recordVisit(const QString& path)
{
    // Staying in the newest folder is no new visit: the sequence A, A, B, A counts two visits for
    // A.
    if (!m_visits.isEmpty() && m_visits.first().path == path)
        return;
    qint64 count = 0;
    for (const auto& visit : std::as_const(m_visits)) {
        if (visit.path == path) {
            count = visit.count;
            break;
        }
    }
    // The old count has to be read before this, as the removal discards it.
    m_visits.removeIf([&path](const FolderVisit& visit) { return visit.path == path; });
    m_visits.prepend(FolderVisit{path, count + 1, m_now()});
    if (m_visits.size() > maximumVisits)
        m_visits.resize(maximumVisits);
    save();
}

// Each limit belongs to the next step: 3.9 days weigh 100, exactly 4 weigh 70.
qint64 RecentFolderStore::weight(double ageInDays)
{
    if (ageInDays < 4)
        return 100;
    if (ageInDays < 14)
        return 70;
    if (ageInDays < 31)
        return 50;
    if (ageInDays < 90)
        return 30;
    return 10;
}

// The result keeps the order of the visits and is not sorted by score. Three visits, the last 5
// days ago, score 3 × 70 = 210.
QList<RecentFolderStore::RankedFolder> RecentFolderStore::rankedFolders() const
{
    const QDateTime now = m_now();
    QList<RankedFolder> ranked;
    for (const auto& visit : m_visits) {
        if (!m_folderExists(visit.path))
            continue;
        const double age = double(visit.lastVisitDate.msecsTo(now)) / 1000.0 / secondsPerDay;
        ranked.append(RankedFolder{visit.path, visit.count * weight(age)});
    }
    return ranked;
}

QStringList RecentFolderStore::recentFolderPaths() const
{
    QStringList paths;
    for (const auto& visit : m_visits) {
        // Only existing folders count towards the limit, so older visits move up in place of
        // missing ones.
        if (paths.size() == recentFolderCount)
            break;
        if (m_folderExists(visit.path))
            paths.append(visit.path);
    }
    return paths;
}

void RecentFolderStore::save()
{
    StoredRecords::save<FolderVisit>(m_defaults, visitsKey, m_visits, &FolderVisit::toJson);
}

// stat follows symbolic links, so a link to a folder counts as one; a path that cannot be examined
// does not.
bool RecentFolderStore::isExistingFolder(const QString& path)
{
    struct stat status {};
    return ::stat(LocalPath::toBytes(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace Pallesk
