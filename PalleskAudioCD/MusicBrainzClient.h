#pragma once

#include "AudioCDInfo.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace Pallesk {

class HttpSession;

// The client of the disc-lookup web service (its JSON form) and of the cover archive. Every request is a GET
// with the caller's User-Agent and "Accept: application/json", a 60-second idle time-out and no retry; 2xx
// gives the body, 404 nothing, any other status AudioCDError::lookupFailed, and a request that does not
// complete its HttpError (or CancellationError when the calling job is cancelled). Redirections are followed
// over http and https only. Replies are read through QJsonDocument; any shape other than the expected one
// means no release, never an error. The two base addresses are the settings webServiceKey and coverArtKey.
// Requests block: call off the main thread. A copyable value; copies share the session.
class MusicBrainzClient {
public:
    static inline const QString webServiceKey = QStringLiteral("MusicBrainzWebServiceURL");
    static inline const QString coverArtKey = QStringLiteral("CoverArtArchiveReleaseURL");
    static inline const QString defaultWebServiceURL = QStringLiteral("https://musicbrainz.org/ws/2/");
    static inline const QString defaultCoverArtURL = QStringLiteral("https://coverartarchive.org/release/");
    // The most a reply or a cover may hold.
    static constexpr qint64 maximumReplySize = 16 * 1024 * 1024;

    MusicBrainzClient(QByteArray userAgent, std::shared_ptr<HttpSession> session);

    [[nodiscard]] static QUrl webServiceBaseURL();
    [[nodiscard]] static QUrl coverArtBaseURL();

    // The first release of the reply with a medium that carries discID; none when the disc is unknown, the
    // reply does not decode or no medium carries the identifier.
    [[nodiscard]] std::optional<AudioCDRelease> lookUpRelease(const QString& discID) const;
    // The release's front image as the archive serves it (500 pixels); none on 404, and none without a
    // request for an identifier that is no canonical UUID.
    [[nodiscard]] std::optional<QByteArray> fetchFrontCover(const QString& releaseID) const;

    // The release built from a reply of the disc-identifier request.
    [[nodiscard]] static std::optional<AudioCDRelease> releaseFromReply(const QByteArray& json,
                                                                        const QString& discID);

private:
    [[nodiscard]] std::optional<QByteArray> fetchData(const QUrl& url) const;

    QByteArray m_userAgent;
    std::shared_ptr<HttpSession> m_session;
};

} // namespace Pallesk
