/*
 * Works out how one pane answers a move of its partner, leaving the navigation to the caller. A
 * related move is mirrored; if the caller then reports through followFailed() that the folder is
 * lacking, later steps only add up changes of depth until the sum drops below zero and the
 * follower has to climb.
 */
#include "SynchronizedBrowsing.h"

#include "ProviderPath.h"

namespace Pallesk {

bool SynchronizedBrowsing::isValid() const
{
    return m_isSyncing && m_first && m_second;
}

int SynchronizedBrowsing::depth(const QString& path)
{
    return int(ProviderPath::ancestorPaths(path).size());
}

void SynchronizedBrowsing::toggle(QObject* activePane, QObject* otherPane)
{
    // Tests validity rather than the flag: if a paired pane was destroyed while syncing, the
    // toggle switches on with the new pair instead of off.
    m_isSyncing = !isValid();
    m_first = activePane;
    m_second = otherPane;
    m_levelsAhead = 0;
}

SynchronizedBrowsing::Step SynchronizedBrowsing::step(QObject* pane, QObject* follower,
                                                      const QString& oldPath, const QString& newPath,
                                                      const QString& followerPath)
{
    if (!isValid()) {
        m_isSyncing = false;
        return {};
    }
    if (!follower)
        return {};
    const bool isPair =
        (pane == m_first && follower == m_second) || (pane == m_second && follower == m_first);
    if (!isPair)
        return {};
    // Only a move into a folder below or up to one above is repeated.
    const bool related = ProviderPath::isSameOrDescendant(newPath, oldPath) ||
                         ProviderPath::isSameOrDescendant(oldPath, newPath);
    if (!related) {
        m_levelsAhead = 0;
        return {};
    }
    // The pane ahead only counts levels, even when the follower could not mirror the move itself (a climb
    // above its root): the follower catches up by climbing as far as it can.
    if (m_levelsAhead != 0) {
        // Only the pane ahead may change the count; a move by the other pane, or a destroyed
        // leader, ends the lead without mirroring anything.
        if (!m_paneAhead || m_paneAhead != pane) {
            m_levelsAhead = 0;
            return {};
        }
        return adjustLevelsAhead(depth(newPath) - depth(oldPath), followerPath);
    }
    const auto mirrored = ProviderPath::mirroredPath(oldPath, newPath, followerPath);
    if (!mirrored)
        return {};
    return {Step::Kind::follow, *mirrored};
}

SynchronizedBrowsing::Step SynchronizedBrowsing::adjustLevelsAhead(int change, const QString& followerPath)
{
    // A lead of 1 followed by a climb of 3 levels gives -2, so the follower goes up two parents,
    // or fewer if it reaches its root first.
    m_levelsAhead += change;
    if (m_levelsAhead >= 0)
        return {};
    QString path = ProviderPath::normalize(followerPath);
    for (int level = 0; level < -m_levelsAhead; ++level) {
        const auto up = ProviderPath::parent(path);
        if (!up)
            break;
        path = *up;
    }
    m_levelsAhead = 0;
    return {Step::Kind::climb, path};
}

bool SynchronizedBrowsing::followFailed(QObject* pane, const QString& mirroredPath,
                                        const QString& followerPath)
{
    // With the follower in "/x" and a mirrored path "/x/a", the depths are 2 and 3, which makes
    // the pane 1 level ahead.
    const int missingLevels = depth(mirroredPath) - depth(followerPath);
    if (missingLevels <= 0)
        return false;
    m_levelsAhead = missingLevels;
    m_paneAhead = pane;
    return true;
}

} // namespace Pallesk
