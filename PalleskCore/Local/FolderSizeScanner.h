#pragma once

#include "FolderSizes.h"
#include "PullStream.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

namespace Pallesk {

// Measures how much disk space each item directly inside a local folder takes (allocated sizes; a file with
// several hard links counts once per measurement; links are never followed; other mounted file systems are
// not entered). A folder that cannot be read (no permission) is counted as such, not as empty: an entry
// that cannot be read is marked unreadable, and every entry tells how many folders at or inside it could
// not be read, so a total knows what it leaves out. Reports come as a stream: one at once, a refreshed one
// every quarter second while subfolders are walked (at most four at a time), and a final complete one. Folder
// sizes found by a walk are cached and reused while they are younger than the freshness window.
class FolderSizeScanner {
public:
    // Seconds on a monotonic clock that keeps counting while the computer sleeps.
    using Clock = std::function<double()>;

    explicit FolderSizeScanner(double freshnessInSeconds, Clock clock = {});

    [[nodiscard]] double freshnessInSeconds() const { return m_freshnessInSeconds; }

    // Starts measuring the folder. The stream never fails; it ends after the complete report. Destroying it
    // cancels the measurement.
    [[nodiscard]] PullStreamPtr<FolderSizes> measure(const QString& folderPath);

    // Forgets the cached sizes of the path, of every folder below it and of every folder above it.
    void invalidate(const QString& path);

    // The cached size of a folder while it is fresh.
    [[nodiscard]] std::optional<qint64> freshSize(const QString& path) const;

    // The default clock: CLOCK_BOOTTIME in seconds.
    [[nodiscard]] static double bootTimeSeconds();

    struct Cache {
        struct Measured {
            qint64 sizeInBytes = 0;
            double measuredAt = 0;
            // Folders at or inside it that could not be read.
            int unreadableFolderCount = 0;
        };
        // A walked folder's size and the folders in it that could not be read.
        struct Walked {
            qint64 sizeInBytes = 0;
            int unreadableFolderCount = 0;
        };
        mutable std::mutex mutex;
        QHash<QString, Measured> measuredFolderSizes;
        double freshnessInSeconds = 0;
        Clock clock;

        std::optional<qint64> freshSize(const QString& path) const;
        std::optional<Measured> freshMeasure(const QString& path) const;
        void remember(const QHash<QString, Walked>& sizes, double time);
    };

private:
    double m_freshnessInSeconds;
    std::shared_ptr<Cache> m_cache;
};

} // namespace Pallesk
