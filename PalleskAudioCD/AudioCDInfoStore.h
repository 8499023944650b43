#pragma once

#include "AudioCDInfo.h"
#include "AudioCDVolume.h"
#include "MusicBrainzClient.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

namespace Pallesk {

// The album information of audio CDs, shared by the pane, the inspector, the import sheet and the cover
// loader. Each disc identifier is looked up at most once at a time (callers asking while a lookup runs wait
// for it); an answer, also one without a release, is kept for the process's life; a failed request is not,
// so the next caller asks again. With online lookups off nothing is asked and nothing held is shown. The
// lookup (the release, then its front cover) runs on a thread of its own through MusicBrainzClient; the maps
// live on the main thread. The application installs its services at launch.
class AudioCDInfoStore : public QObject {
    Q_OBJECT
public:
    struct Services {
        // Read at every call; on when not installed.
        std::function<bool()> looksUpOnline;
        // The program's version ("1.0" when empty) and web site, for the User-Agent.
        QString appVersion;
        QString websiteURL;
    };

    AudioCDInfoStore();
    ~AudioCDInfoStore() override;

    static AudioCDInfoStore& shared();
    // Replaces the services; the client is made again with the new User-Agent.
    void setServices(Services services);

    [[nodiscard]] bool looksUpOnline() const;
    // "Pallesk/<version> ( <site> )".
    [[nodiscard]] QByteArray userAgent() const;

    // The information already held for the volume's disc; none when nothing is held or lookups are off.
    [[nodiscard]] std::optional<AudioCDInfo> cachedInfo(const AudioCDVolume& volume) const;
    // Calls done on the main thread with the disc's information (the empty information when lookups are
    // off or the request failed); not once receiver is gone. Never at once: always from the event loop.
    void info(const AudioCDVolume& volume, QObject* receiver, std::function<void(const AudioCDInfo&)> done);

    [[nodiscard]] bool isLookingUp(const QString& discID) const { return m_waiters.contains(discID); }

private:
    using Waiter = std::pair<QPointer<QObject>, std::function<void(const AudioCDInfo&)>>;

    void finishLookup(const QString& discID, const std::optional<AudioCDInfo>& result);
    [[nodiscard]] const MusicBrainzClient& client();

    Services m_services;
    std::optional<MusicBrainzClient> m_client;
    QHash<QString, AudioCDInfo> m_infoByDiscID;
    QHash<QString, std::vector<Waiter>> m_waiters;
};

// One lookup: the release of the disc and, when the archive has one, its front cover (a failing cover
// download leaves the release without one). None when the release request fails. Blocking.
[[nodiscard]] std::optional<AudioCDInfo> lookUpAudioCDInfo(const QString& discID,
                                                           const MusicBrainzClient& client);

} // namespace Pallesk
