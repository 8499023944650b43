#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace Pallesk {

// Tells a pane that the entries of the local folder it shows have changed. Changes arriving within 0.3
// seconds of the first one are coalesced into one call of onChange; changes inside subfolders are not
// reported. The folder's own deletion or move, the removal or renaming of any folder on its path, and lost
// events are always reported. Main thread only.
class FolderWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int latencyMilliseconds = 300;

    explicit FolderWatcher(std::function<void()> onChange, QObject* parent = nullptr);
    ~FolderWatcher() override;

    // Watches the folder at path; nothing when path is the one already watched. A folder that cannot be
    // watched stays silent until stop() or a start with another path.
    void start(const QString& path);
    void stop();

    // The path of the last start, unchanged; absent while stopped.
    [[nodiscard]] const std::optional<QString>& watchedPath() const { return m_watchedPath; }
    // Its canonical form (links resolved, no trailing "/"), or the path itself when it cannot be resolved.
    [[nodiscard]] const std::optional<QString>& resolvedWatchedPath() const { return m_resolvedWatchedPath; }
    // True while the folder itself is watched.
    [[nodiscard]] bool isWatching() const { return m_folderSubscription != 0; }

    // The canonical form that start() uses.
    [[nodiscard]] static QString resolvedPath(const QString& path);

private:
    void watchAncestors(const QString& resolved);
    void changeArrived();

    std::function<void()> m_onChange;
    std::optional<QString> m_watchedPath;
    std::optional<QString> m_resolvedWatchedPath;
    quint64 m_folderSubscription = 0;
    QList<quint64> m_ancestorSubscriptions;
    QTimer m_latency;
};

} // namespace Pallesk
