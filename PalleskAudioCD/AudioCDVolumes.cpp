/*
 * Keeps a cache of which CD holds a path, shared between callers that must not block and workers
 * that may. Lookups, stores and forget() work on one table under m_mutex, but reads run outside
 * that lock because a drive can be slow. A read notes m_generation before it starts, and store()
 * throws its answer away if forget() has raised the number since. The empty key stands for the
 * first mounted CD.
 */
#include "AudioCDVolumes.h"

#include "Jobs.h"
#include "NotificationCenter.h"
#include "ProviderPath.h"

#include <QCoreApplication>

namespace Pallesk {

namespace {

// The key of the first mounted CD: no path is empty.
const QString mountedKey;

} // namespace

AudioCDVolumes::AudioCDVolumes(Reader containing, std::function<std::optional<AudioCDVolume>()> mounted,
                               QObject* parent)
    : QObject(parent), m_containing(containing ? std::move(containing) : Reader(&AudioCDVolume::containing)),
      m_mounted(mounted ? std::move(mounted)
                        : std::function<std::optional<AudioCDVolume>()>(&AudioCDVolume::findMounted))
{
    NotificationCenter::shared().observe(
        Notifications::volumeWillUnmount, this, [this](const Notification& notification) {
            // A notification without a string path is ignored.
            const QVariant path = notification.userInfo.value(QStringLiteral("path"));
            if (path.metaType() == QMetaType::fromType<QString>())
                forget(path.toString());
        });
}

AudioCDVolumes::~AudioCDVolumes() = default;

AudioCDVolumes& AudioCDVolumes::shared()
{
    // The first call may come from a worker. The object then moves to the application's thread
    // before it gets its parent, because Qt refuses to move an object with a parent and wants both
    // in one thread. The application owns it from then on.
    static auto* volumes = [] {
        auto* made = new AudioCDVolumes;
        if (auto* app = QCoreApplication::instance()) {
            made->moveToThread(app->thread());
            made->setParent(app);
        }
        return made;
    }();
    return *volumes;
}

std::optional<std::optional<AudioCDVolume>> AudioCDVolumes::cached(const QString& path)
{
    const QString key = ProviderPath::normalize(path);
    bool isStale = false;
    auto known = lookUp(key, &isStale);
    // An old answer is still returned while its replacement is read. The outer optional is empty
    // when nothing is known, the inner one when the path is known to hold no CD.
    if (!known || isStale)
        startRead(key);
    return known;
}

std::optional<std::optional<AudioCDVolume>> AudioCDVolumes::cachedMounted()
{
    bool isStale = false;
    auto known = lookUp(mountedKey, &isStale);
    if (!known || isStale)
        startRead(mountedKey);
    return known;
}

std::optional<AudioCDVolume> AudioCDVolumes::containing(const QString& path)
{
    const QString key = ProviderPath::normalize(path);
    bool isStale = false;
    // Unlike cached(), this does not settle for an old answer.
    if (auto known = lookUp(key, &isStale); known && !isStale)
        return *known;
    quint64 generation = 0;
    {
        const QMutexLocker lock(&m_mutex);
        // Must be taken before the read starts. If forget() runs meanwhile, the caller still gets
        // this volume but the cache does not keep it.
        generation = m_generation;
    }
    auto volume = read(key);
    store(key, volume, generation);
    return volume;
}

void AudioCDVolumes::forget(const QString& path)
{
    const QString volumePath = ProviderPath::normalize(path);
    {
        const QMutexLocker lock(&m_mutex);
        ++m_generation;
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            // Two tests are needed: the first drops answers for paths below the volume, including
            // those that say no CD; the second drops a CD rooted there whatever its key, which is
            // how the empty key's entry goes.
            const bool under = !it.key().isEmpty() && ProviderPath::isSameOrDescendant(it.key(), volumePath);
            const bool rooted =
                it->volume && ProviderPath::isSameOrDescendant(it->volume->rootPath, volumePath);
            it = under || rooted ? m_entries.erase(it) : std::next(it);
        }
    }
}

std::optional<std::optional<AudioCDVolume>> AudioCDVolumes::lookUp(const QString& key, bool* isStale)
{
    const QMutexLocker lock(&m_mutex);
    // An entry of the path's own wins over a CD found around it, even when that entry says no CD.
    const auto found = m_entries.constFind(key);
    if (found != m_entries.cend()) {
        *isStale = found->age.hasExpired(refreshMilliseconds);
        return found->volume;
    }
    // A path inside a CD already read (a selected track file) is on that CD. An answer due for a refresh
    // still answers, as it does for the CD's own path, while the path is read.
    if (!key.isEmpty()) {
        for (const Entry& entry : std::as_const(m_entries)) {
            if (entry.volume && ProviderPath::isSameOrDescendant(key, entry.volume->rootPath)) {
                *isStale = entry.age.hasExpired(refreshMilliseconds);
                return entry.volume;
            }
        }
    }
    return std::nullopt;
}

void AudioCDVolumes::startRead(const QString& key)
{
    quint64 generation = 0;
    {
        const QMutexLocker lock(&m_mutex);
        // One read per key at a time; further requests wait for the one under way.
        if (m_reading.contains(key))
            return;
        m_reading.insert(key);
        generation = m_generation;
    }
    Jobs::run(
        this,
        [containing = m_containing, mounted = m_mounted, key] {
            return key.isEmpty() ? mounted() : containing(key);
        },
        [this, key, generation](JobResult<std::optional<AudioCDVolume>>& result) {
            {
                const QMutexLocker lock(&m_mutex);
                m_reading.remove(key);
            }
            // A read that failed is stored as no CD. The lock is released before the signals go
            // out, since a slot may call cached(), which takes the same non-recursive mutex; the
            // key is already removed, so that call can start a new read.
            const bool changed = store(key, result.hasValue() ? result.get() : std::nullopt, generation);
            emit didRead(key);
            if (changed)
                emit answerChanged(key);
        });
}

bool AudioCDVolumes::store(const QString& key, const std::optional<AudioCDVolume>& volume, quint64 generation)
{
    const QMutexLocker lock(&m_mutex);
    if (generation != m_generation)
        return false;
    const auto known = m_entries.constFind(key);
    // Worked out before the loop below, which may erase the entry that known points to.
    const bool changed = known == m_entries.cend() ? volume.has_value() : known->volume != volume;
    // Answers of paths long left are dropped (every folder a pane lists is asked about).
    if (m_entries.size() >= maximumEntries) {
        for (auto it = m_entries.begin(); it != m_entries.end();)
            it = it->age.hasExpired(refreshMilliseconds) ? m_entries.erase(it) : std::next(it);
    }
    Entry& entry = m_entries[key];
    entry.volume = volume;
    // The age restarts even when the answer is the same, so it counts from the last read and not
    // from the last change.
    entry.age.start();
    return changed;
}

std::optional<AudioCDVolume> AudioCDVolumes::read(const QString& key) const
{
    return key.isEmpty() ? m_mounted() : m_containing(key);
}

} // namespace Pallesk
