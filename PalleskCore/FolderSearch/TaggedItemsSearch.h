#pragma once

#include "FolderIndexContents.h"
#include "Jobs.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace Pallesk {

class FolderIndex;

// The items carrying one tag, kept up to date while the pane shows the tag's folder. start() asks the folder
// index on a worker and calls onGathered with the first answer; from then on, each change of the index asks
// again (onUpdate when the items differ), and a watch on the folders holding the items, its changes grouped
// for 0.3 s, has the index read those folders again and calls onUpdate, so tags set there by anything show
// without a crawl (tags set elsewhere show after the index's next crawl or reread). stop() (and destruction)
// ends it: no closure is called afterwards and both are released. Idle after construction, live after
// start(), inert after stop(); never started twice. Lives on the main thread.
class TaggedItemsSearch : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds changeGrouping{300};

    TaggedItemsSearch(FolderIndex& index, QString tagName, QObject* parent = nullptr);
    ~TaggedItemsSearch() override;

    std::function<void()> onGathered;
    std::function<void()> onUpdate;

    void start(std::function<void()> gathered = nullptr);
    void stop();
    // The paths of the last answer, in path order.
    [[nodiscard]] QStringList results() const { return m_results; }
    // The folders being watched.
    [[nodiscard]] QStringList watchedFolders() const { return m_watcher.directories(); }

    // The paths of every item carrying the tag, for a listing. Blocking, off the main thread: waits for the
    // index's first crawl at most 10 s and answers what it holds then; throws CancellationError as soon as
    // the current job is cancelled.
    [[nodiscard]] static QStringList paths(const FolderIndexContents& index, const QString& tagName);

private:
    void ask(bool announce);
    void answered(const QStringList& paths, bool announce);
    void watchFoldersOf(const QStringList& paths);

    QPointer<FolderIndex> m_index;
    std::shared_ptr<FolderIndexContents> m_contents;
    QString m_tagName;
    QStringList m_results;
    QFileSystemWatcher m_watcher;
    QTimer m_grouping;
    QSet<QString> m_changedFolders;
    JobHandle m_job;
    quint64 m_generation = 0;
    QMetaObject::Connection m_indexChanges;
    enum class State { idle, live, stopped } m_state = State::idle;
    bool m_gathered = false;
    bool m_asking = false;
    bool m_askAgain = false;
    bool m_announceAgain = false;
};

} // namespace Pallesk
