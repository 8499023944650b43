/*
 * Answers requests for a disc's album information from held answers, or through one background
 * lookup shared by everyone waiting. info files the caller under the disc identifier and starts a
 * job for the first one; the job runs lookUpAudioCDInfo, and finishLookup then stores the result
 * and calls the waiters. The maps have no lock, so they must stay on the store's thread.
 */
#include "AudioCDInfoStore.h"

#include "Error.h"
#include "HttpSession.h"
#include "Jobs.h"

#include <QCoreApplication>

namespace Pallesk {

std::optional<AudioCDInfo> lookUpAudioCDInfo(const QString& discID, const MusicBrainzClient& client)
{
    AudioCDInfo info;
    try {
        info.release = client.lookUpRelease(discID);
    } catch (const CancellationError&) {
        // Cancellation passes through to the job; other failures become none, which finishLookup
        // doesn't store.
        throw;
    } catch (...) {
        return std::nullopt;
    }
    if (info.release && info.release->hasFrontCover) {
        try {
            info.coverJPEGData = client.fetchFrontCover(info.release->id);
        } catch (const CancellationError&) {
            throw;
        } catch (...) {
        }
    }
    return info;
}

AudioCDInfoStore::AudioCDInfoStore() = default;
AudioCDInfoStore::~AudioCDInfoStore() = default;

AudioCDInfoStore& AudioCDInfoStore::shared()
{
    static auto* store = [] {
        auto* made = new AudioCDInfoStore;
        if (auto* app = QCoreApplication::instance()) {
            // The move comes before setParent because Qt requires parent and child to live in the
            // same thread.
            made->moveToThread(app->thread());
            made->setParent(app);
        }
        return made;
    }();
    return *store;
}

void AudioCDInfoStore::setServices(Services services)
{
    m_services = std::move(services);
    m_client.reset();
}

bool AudioCDInfoStore::looksUpOnline() const
{
    return !m_services.looksUpOnline || m_services.looksUpOnline();
}

QByteArray AudioCDInfoStore::userAgent() const
{
    const QString version = m_services.appVersion.isEmpty() ? QStringLiteral("1.0") : m_services.appVersion;
    return (QStringLiteral("Pallesk/") + version + QStringLiteral(" ( ") + m_services.websiteURL +
            QStringLiteral(" )"))
        .toUtf8();
}

const MusicBrainzClient& AudioCDInfoStore::client()
{
    if (!m_client)
        m_client.emplace(userAgent(), std::make_shared<HttpSession>());
    return *m_client;
}

std::optional<AudioCDInfo> AudioCDInfoStore::cachedInfo(const AudioCDVolume& volume) const
{
    if (!looksUpOnline())
        return std::nullopt;
    const auto found = m_infoByDiscID.constFind(volume.tableOfContents.musicBrainzDiscID());
    return found == m_infoByDiscID.cend() ? std::nullopt : std::optional<AudioCDInfo>(*found);
}

void AudioCDInfoStore::info(const AudioCDVolume& volume, QObject* receiver,
                            std::function<void(const AudioCDInfo&)> done)
{
    const QPointer<QObject> guard(receiver);
    const auto answer = [guard, done = std::move(done)](const AudioCDInfo& info) {
        if (guard)
            done(info);
    };
    if (!looksUpOnline()) {
        Jobs::deliver(this, [answer] { answer(AudioCDInfo{}); });
        return;
    }
    const QString id = volume.tableOfContents.musicBrainzDiscID();
    if (const auto found = m_infoByDiscID.constFind(id); found != m_infoByDiscID.cend()) {
        // The answer is copied into the closure, so later changes to the map can't affect the
        // delivery.
        Jobs::deliver(this, [answer, info = *found] { answer(info); });
        return;
    }
    auto& waiters = m_waiters[id];
    waiters.emplace_back(guard, answer);
    // A second waiter means that a lookup for this disc is already running, and finishLookup will
    // serve both.
    if (waiters.size() > 1)
        return;
    // The job captures its own copy of the client, so setServices can reset m_client while the
    // lookup runs.
    Jobs::runOnThread(
        this, [id, lookupClient = client()] { return lookUpAudioCDInfo(id, lookupClient); },
        [this, id](JobResult<std::optional<AudioCDInfo>>& result) {
            finishLookup(id, result.hasValue() ? result.get() : std::nullopt);
        });
}

void AudioCDInfoStore::finishLookup(const QString& discID, const std::optional<AudioCDInfo>& result)
{
    // The waiters are taken out and the result stored before any callback runs. A callback may
    // thus call info again for the same disc: it finds the held answer, or after a failure starts
    // a new lookup, without disturbing this loop.
    const auto waiters = m_waiters.take(discID);
    if (result)
        m_infoByDiscID.insert(discID, *result);
    for (const auto& [receiver, done] : waiters) {
        if (receiver)
            done(result.value_or(AudioCDInfo{}));
    }
}

} // namespace Pallesk
