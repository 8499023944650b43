#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace Pallesk {

// The bookkeeping of synchronised browsing between two panes: a move of one pane into a subfolder or up is
// repeated in the other. When the other pane has no folder to follow into, the moving pane is "ahead" by
// some levels; its later moves only count levels until it is back where the other pane can follow. The
// panes are held weakly and compared by identity; the caller carries out the navigations this answers.
class SynchronizedBrowsing {
public:
    // What the following pane does after a step.
    struct Step {
        enum class Kind { none, follow, climb };
        Kind kind = Kind::none;
        QString path;
    };

    [[nodiscard]] bool isSyncingBrowsing() const { return m_isSyncing; }
    // On, and both panes of the pair still exist.
    [[nodiscard]] bool isValid() const;
    [[nodiscard]] int levelsAhead() const { return m_levelsAhead; }
    [[nodiscard]] QObject* paneAhead() const { return m_paneAhead; }
    [[nodiscard]] QObject* firstSyncedPane() const { return m_first; }
    [[nodiscard]] QObject* secondSyncedPane() const { return m_second; }

    // Switches on (when not valid) or off (when valid), pairing the active pane with its other pane.
    void toggle(QObject* activePane, QObject* otherPane);

    // One step after pane moved from oldPath to newPath; follower is its other pane (none in single-pane
    // mode), standing at followerPath.
    [[nodiscard]] Step step(QObject* pane, QObject* follower, const QString& oldPath, const QString& newPath,
                            const QString& followerPath);

    // Counts a change of depth of the pane ahead; answers the climb of the follower when the pane went above
    // the follower's level.
    [[nodiscard]] Step adjustLevelsAhead(int change, const QString& followerPath);

    // The follower could not go to mirroredPath. True when it was to go deeper: pane is then ahead and the
    // follower shows that it has no such folder; false when the failure is to be presented as an error.
    bool followFailed(QObject* pane, const QString& mirroredPath, const QString& followerPath);

    // The number of a path's ancestors, the path itself included: "/" is 1, "/a/b" is 3.
    [[nodiscard]] static int depth(const QString& path);

private:
    bool m_isSyncing = false;
    QPointer<QObject> m_first;
    QPointer<QObject> m_second;
    QPointer<QObject> m_paneAhead;
    int m_levelsAhead = 0;
};

} // namespace Pallesk
