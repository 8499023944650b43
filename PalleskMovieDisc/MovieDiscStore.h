#pragma once

#include "Jobs.h"
#include "NotificationCenter.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Pallesk {

// Keeps the discs read at root paths (the folders that hold BDMV or VIDEO_TS), so that a disc is read once
// while the program runs: callers asking for a disc whose read is running wait for that read instead of
// starting another. A read that found no disc is not kept; the next request reads again. When
// "Pallesk.VolumeWillUnmount" announces a volume (its path in userInfo "path"), the discs at that path and
// below it are forgotten; reads in flight go on and are kept when they end. Root paths are compared as
// exact texts. Main thread only; the read itself runs on the shared pool.
template <class Disc> class MovieDiscStore {
public:
    using ReadDisc = std::function<std::optional<Disc>(const QString& rootPath)>;
    using Done = std::function<void(const std::optional<Disc>& disc)>;

    explicit MovieDiscStore(ReadDisc readDisc) : m_readDisc(std::move(readDisc)), m_anchor(new QObject)
    {
        NotificationCenter::shared().observe(Notifications::volumeWillUnmount, m_anchor.get(),
                                             [this](const Notification& notification) {
                                                 const auto path = notification.userInfo.value(pathKey());
                                                 if (path.metaType() == QMetaType::fromType<QString>())
                                                     forgetDiscs(path.toString());
                                             });
    }
    MovieDiscStore(const MovieDiscStore&) = delete;
    MovieDiscStore& operator=(const MovieDiscStore&) = delete;

    // The finished reads that found a disc.
    [[nodiscard]] const QHash<QString, Disc>& discsByRootPath() const { return m_discs; }
    [[nodiscard]] bool isReading(const QString& rootPath) const { return m_reads.contains(rootPath); }

    // Calls done on the main thread with the disc at rootPath, or none when no disc could be read there: at
    // once for a kept disc, else when the running or a new read ends. Nothing is called once receiver is
    // gone; the read still ends and is kept.
    void disc(const QString& rootPath, QObject* receiver, Done done)
    {
        if (const auto found = m_discs.constFind(rootPath); found != m_discs.constEnd()) {
            done(*found);
            return;
        }
        auto& waiters = m_reads[rootPath];
        const bool starts = waiters.empty();
        waiters.emplace_back(QPointer<QObject>(receiver), std::move(done));
        if (!starts)
            return;
        Jobs::run(
            m_anchor.get(), [read = m_readDisc, rootPath] { return read(rootPath); },
            [this, rootPath](JobResult<std::optional<Disc>>& result) {
                finishRead(rootPath, result.hasValue() ? result.get() : std::nullopt);
            });
    }

    // Forgets the discs at volumePath and below it.
    void forgetDiscs(const QString& volumePath)
    {
        if (volumePath.isEmpty())
            return;
        const QString prefix = volumePath.endsWith(u'/') ? volumePath : volumePath + u'/';
        for (auto it = m_discs.begin(); it != m_discs.end();) {
            if (it.key() == volumePath || it.key().startsWith(prefix))
                it = m_discs.erase(it);
            else
                ++it;
        }
    }

private:
    static QString pathKey() { return QStringLiteral("path"); }

    void finishRead(const QString& rootPath, const std::optional<Disc>& disc)
    {
        auto waiters = m_reads.take(rootPath);
        if (disc)
            m_discs.insert(rootPath, *disc);
        else
            m_discs.remove(rootPath);
        for (auto& [receiver, done] : waiters) {
            if (receiver)
                done(disc);
        }
    }

    ReadDisc m_readDisc;
    std::unique_ptr<QObject> m_anchor;
    QHash<QString, Disc> m_discs;
    QHash<QString, std::vector<std::pair<QPointer<QObject>, Done>>> m_reads;
};

} // namespace Pallesk
