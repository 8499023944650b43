#pragma once

#include "FolderVisit.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <functional>

namespace Pallesk {

class Defaults;

// The folders of this computer that the panes have shown, most recently visited first, at most 200, kept in
// the setting "FolderVisits" (a JSON array of visits; the older "RecentFolders", a list of paths, is migrated
// once). Paths are compared as exact strings. Main thread only.
class RecentFolderStore {
public:
    static constexpr int maximumVisits = 200;
    static constexpr int recentFolderCount = 10;

    struct RankedFolder {
        QString path;
        qint64 score = 0;
        friend bool operator==(const RankedFolder&, const RankedFolder&) = default;
    };

    using Clock = std::function<QDateTime()>;
    using FolderTest = std::function<bool(const QString& path)>;

    // The store of the standard settings, loaded on first use.
    static RecentFolderStore& shared();

    // Loads from defaults at once (migrating and saving when "FolderVisits" is absent or unreadable).
    explicit RecentFolderStore(Defaults& defaults, Clock now = {}, FolderTest folderExists = {});

    [[nodiscard]] const QList<FolderVisit>& visits() const { return m_visits; }
    // Replaces the list (the Go menu's Clear Menu); call save() afterwards.
    void setVisits(QList<FolderVisit> visits) { m_visits = std::move(visits); }

    // One visit of path: nothing when it is already first; otherwise it moves to the front with its count
    // plus one and the current time, the list is cut to 200 and saved.
    void recordVisit(const QString& path);
    // (path, count × weight by age) for the stored folders that exist now, in list order.
    [[nodiscard]] QList<RankedFolder> rankedFolders() const;
    // The first ten stored folders that exist now, in list order.
    [[nodiscard]] QStringList recentFolderPaths() const;
    void save();

    // 100 below 4 days, 70 below 14, 50 below 31, 30 below 90, else 10 (a negative age weighs 100).
    [[nodiscard]] static qint64 weight(double ageInDays);
    // Whether a folder exists at path now (a link to a folder counts).
    [[nodiscard]] static bool isExistingFolder(const QString& path);

private:
    void load();
    [[nodiscard]] QList<FolderVisit> migrateRecentFolders();

    Defaults& m_defaults;
    Clock m_now;
    FolderTest m_folderExists;
    QList<FolderVisit> m_visits;
};

} // namespace Pallesk
