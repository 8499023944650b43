#pragma once

#include "AudioCDVolume.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace Pallesk {

// The audio CDs of paths, read on workers and cached per path, so that menu validation and listings on the
// main thread never wait for a drive. cached() answers at once from what is known and, for a path not read
// yet or read a while ago, starts a read on the shared pool; didRead is emitted on the main thread when a
// read lands, and answerChanged after it when the read found another answer than the one known before (a
// path never read counts as no CD), so that commands validated against the cache can be validated again. A
// path inside a CD read before is answered with that CD (and read itself when that answer is old, as an old
// answer of the CD's own path is). A cached answer older than refreshMilliseconds is read again in the
// background (a CD taken out or a folder gone then drops out); "Pallesk.VolumeWillUnmount"
// drops every answer at or under its path at once. The blocking calls serve workers (the inspector) through
// the same cache. cached() and cachedMounted() on the main thread; containing() and forget() on any thread.
class AudioCDVolumes : public QObject {
    Q_OBJECT
public:
    static constexpr int refreshMilliseconds = 3000;
    // Beyond this many answers the stale ones are dropped.
    static constexpr qsizetype maximumEntries = 256;

    // Tests give their own reader.
    using Reader = std::function<std::optional<AudioCDVolume>(const QString& path)>;
    explicit AudioCDVolumes(Reader containing = {},
                            std::function<std::optional<AudioCDVolume>()> mounted = {},
                            QObject* parent = nullptr);
    ~AudioCDVolumes() override;

    static AudioCDVolumes& shared();

    // What is known of the CD holding path: none while it was never read (a read starts), else the CD or no
    // CD. Non-blocking; main thread (the read's answer comes back there).
    [[nodiscard]] std::optional<std::optional<AudioCDVolume>> cached(const QString& path);
    // The same for the first mounted CD (AudioCDVolume::findMounted).
    [[nodiscard]] std::optional<std::optional<AudioCDVolume>> cachedMounted();
    // The CD holding path, read now when nothing fresh is known. Blocking: workers only.
    [[nodiscard]] std::optional<AudioCDVolume> containing(const QString& path);

    // Drops the answers of paths at or under path and of the CDs rooted there.
    void forget(const QString& path);

Q_SIGNALS:
    void didRead(const QString& path);
    // The CD of path (empty: the first mounted CD) is now another than before.
    void answerChanged(const QString& path);

private:
    struct Entry {
        std::optional<AudioCDVolume> volume;
        QElapsedTimer age;
        quint64 generation = 0;
    };

    std::optional<std::optional<AudioCDVolume>> lookUp(const QString& key, bool* isStale);
    void startRead(const QString& key);
    // Answers whether the stored answer differs from the one known before.
    bool store(const QString& key, const std::optional<AudioCDVolume>& volume, quint64 generation);
    [[nodiscard]] std::optional<AudioCDVolume> read(const QString& key) const;

    Reader m_containing;
    std::function<std::optional<AudioCDVolume>()> m_mounted;
    QMutex m_mutex;
    QHash<QString, Entry> m_entries;
    QSet<QString> m_reading;
    // Bumped by forget(): a read that began before it is not kept.
    quint64 m_generation = 0;
};

} // namespace Pallesk
