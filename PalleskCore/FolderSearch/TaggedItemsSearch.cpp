#include "TaggedItemsSearch.h"

#include "FolderIndex.h"
#include "ProviderPath.h"

namespace Pallesk {

TaggedItemsSearch::TaggedItemsSearch(FolderIndex& index, QString tagName, QObject* parent)
    : QObject(parent), m_index(&index), m_contents(index.contents()), m_tagName(std::move(tagName))
{
    m_grouping.setSingleShot(true);
    m_grouping.setInterval(changeGrouping);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString& folder) {
        if (m_state != State::live)
            return;
        m_changedFolders.insert(folder);
        if (!m_grouping.isActive())
            m_grouping.start();
    });
    connect(&m_grouping, &QTimer::timeout, this, [this] {
        const QStringList folders = std::exchange(m_changedFolders, {}).values();
        if (!m_index || m_state != State::live)
            return;
        m_index->rereadFolders(folders, [search = QPointer<TaggedItemsSearch>(this)] {
            if (search && search->m_state == State::live)
                search->ask(true);
        });
    });
}

TaggedItemsSearch::~TaggedItemsSearch()
{
    stop();
}

QStringList TaggedItemsSearch::paths(const FolderIndexContents& index, const QString& tagName)
{
    return index.taggedPaths(tagName);
}

void TaggedItemsSearch::start(std::function<void()> gathered)
{
    if (m_state != State::idle)
        return;
    onGathered = std::move(gathered);
    m_state = State::live;
    if (m_index) {
        m_indexChanges = connect(m_index.data(), &FolderIndex::changed, this, [this] {
            if (m_state == State::live)
                ask(false);
        });
    }
    ask(false);
}

void TaggedItemsSearch::stop()
{
    if (m_state == State::stopped)
        return;
    m_state = State::stopped;
    ++m_generation;
    m_job.cancel();
    disconnect(m_indexChanges);
    m_grouping.stop();
    m_changedFolders.clear();
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    onGathered = nullptr;
    onUpdate = nullptr;
}

void TaggedItemsSearch::ask(bool announce)
{
    if (m_asking) {
        m_askAgain = true;
        m_announceAgain = m_announceAgain || announce;
        return;
    }
    m_asking = true;
    const quint64 generation = m_generation;
    m_job = Jobs::run(
        this, [contents = m_contents, tagName = m_tagName] { return paths(*contents, tagName); },
        [this, generation, announce](JobResult<QStringList>& result) {
            if (generation != m_generation)
                return;
            m_asking = false;
            if (result.hasValue())
                answered(result.get(), announce);
            if (m_state == State::live && std::exchange(m_askAgain, false))
                ask(std::exchange(m_announceAgain, false));
        });
}

void TaggedItemsSearch::answered(const QStringList& paths, bool announce)
{
    const bool differs = paths != m_results;
    m_results = paths;
    watchFoldersOf(paths);
    if (!std::exchange(m_gathered, true)) {
        if (onGathered)
            onGathered();
        return;
    }
    if ((differs || announce) && onUpdate)
        onUpdate();
}

void TaggedItemsSearch::watchFoldersOf(const QStringList& paths)
{
    QSet<QString> folders;
    for (const auto& path : paths) {
        if (const auto parent = ProviderPath::parent(path))
            folders.insert(*parent);
    }
    const auto watchedList = m_watcher.directories();
    const QSet<QString> watched(watchedList.begin(), watchedList.end());
    const QSet<QString> gone = watched - folders;
    const QSet<QString> added = folders - watched;
    if (!gone.isEmpty())
        m_watcher.removePaths(gone.values());
    if (!added.isEmpty())
        m_watcher.addPaths(added.values());
}

} // namespace Pallesk
