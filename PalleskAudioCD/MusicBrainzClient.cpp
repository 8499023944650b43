/*
 * Looks up a disc's release and its front cover over HTTP. lookUpRelease and fetchFrontCover build
 * their addresses from the configured bases and share fetchData, which turns the status into a
 * body, nothing or an error. Lookup replies go on to releaseFromReply, where decodeReply works
 * down through releases, media and tracks. The decoding helpers throw Undecodable on a wrong
 * shape, and releaseFromReply catches it, so it never reaches a caller.
 */
#include "MusicBrainzClient.h"

#include "AudioCDError.h"
#include "Defaults.h"
#include "HttpSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace Pallesk {

namespace {

// A member of a reply that is missing, or present with another type where it is required.
struct Undecodable {};

// A missing member reads as Undefined, so this one type test catches both an absent and a mistyped
// member.
QJsonValue required(const QJsonObject& object, const char* key, QJsonValue::Type type)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.type() != type)
        throw Undecodable{};
    return value;
}

// An optional member: absent or null gives none; another type than asked makes the reply undecodable.
std::optional<QJsonValue> optional(const QJsonObject& object, const char* key, QJsonValue::Type type)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (value.type() != type)
        throw Undecodable{};
    return value;
}

qint64 integer(const QJsonValue& value)
{
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number) || std::fabs(number) > 9.0e15)
        throw Undecodable{};
    return qint64(number);
}

// Checked explicitly because toObject would quietly give an empty object for another type.
QJsonObject object(const QJsonValue& value)
{
    if (!value.isObject())
        throw Undecodable{};
    return value.toObject();
}

// Each join phrase follows its own name: A with " & ", then B without one, gives "A & B".
QString joinedArtistCredit(const QJsonArray& credits)
{
    QString text;
    for (const QJsonValue& credit : credits) {
        const QJsonObject entry = object(credit);
        text += required(entry, "name", QJsonValue::String).toString();
        if (const auto join = optional(entry, "joinphrase", QJsonValue::String))
            text += join->toString();
    }
    return text;
}

// The tracks stay raw JSON here because decoding them needs the release's artist as a fallback.
struct Medium {
    int position = 0;
    QStringList discIDs;
    QJsonArray tracks;
};

Medium decodeMedium(const QJsonValue& value)
{
    const QJsonObject entry = object(value);
    Medium medium;
    medium.position = int(integer(required(entry, "position", QJsonValue::Double)));
    if (const auto discs = optional(entry, "discs", QJsonValue::Array)) {
        for (const QJsonValue& disc : discs->toArray())
            medium.discIDs.append(required(object(disc), "id", QJsonValue::String).toString());
    }
    if (const auto tracks = optional(entry, "tracks", QJsonValue::Array))
        medium.tracks = tracks->toArray();
    return medium;
}

AudioCDRelease::Track decodeTrack(const QJsonValue& value, const QString& releaseArtist)
{
    const QJsonObject entry = object(value);
    AudioCDRelease::Track track;
    track.number = int(integer(required(entry, "position", QJsonValue::Double)));
    track.title = required(entry, "title", QJsonValue::String).toString();
    const auto credit = optional(entry, "artist-credit", QJsonValue::Array);
    // A track without a credit of its own takes the release's; an empty credit list gives an empty
    // name instead.
    track.artist = credit ? joinedArtistCredit(credit->toArray()) : releaseArtist;
    // The length is in milliseconds: 215000 becomes 215.0 seconds. A null or absent length leaves
    // the default.
    if (const auto length = optional(entry, "length", QJsonValue::Double))
        track.durationInSeconds = double(integer(*length)) / 1000.0;
    return track;
}

// Decodes every release and medium (a required member wrong anywhere makes the whole reply undecodable), and
// builds the release of the first medium that carries discID.
std::optional<AudioCDRelease> decodeReply(const QJsonObject& root, const QString& discID)
{
    std::optional<AudioCDRelease> found;
    for (const QJsonValue& releaseValue : required(root, "releases", QJsonValue::Array).toArray()) {
        const QJsonObject entry = object(releaseValue);
        AudioCDRelease release;
        release.id = required(entry, "id", QJsonValue::String).toString();
        release.title = required(entry, "title", QJsonValue::String).toString();
        const auto date = optional(entry, "date", QJsonValue::String);
        // Keeps the year alone: 1997-05-12 gives 1997. A date shorter than four characters gives
        // no year.
        if (date && date->toString().size() >= 4)
            release.year = date->toString().left(4);
        release.artist = joinedArtistCredit(required(entry, "artist-credit", QJsonValue::Array).toArray());
        if (const auto archive = optional(entry, "cover-art-archive", QJsonValue::Object))
            release.hasFrontCover = required(archive->toObject(), "front", QJsonValue::Bool).toBool();
        const QJsonArray media = required(entry, "media", QJsonValue::Array).toArray();
        // Counts all the media of the release, not just those that list the disc.
        release.discCount = int(media.size());
        for (const QJsonValue& mediumValue : media) {
            const Medium medium = decodeMedium(mediumValue);
            // Decoded before the match is tested, so that a bad track on another medium, or after
            // a match, still rejects the reply.
            QList<AudioCDRelease::Track> tracks;
            for (const QJsonValue& trackValue : medium.tracks)
                tracks.append(decodeTrack(trackValue, release.artist));
            if (found || !medium.discIDs.contains(discID))
                continue;
            // Works on a copy, so the disc number and tracks of this medium stay out of the
            // release object that the loop goes on using.
            found = release;
            found->discNumber = medium.position;
            found->tracks = std::move(tracks);
        }
    }
    return found;
}

// The fallback applies only when no value is stored. Callers append their paths as plain text, so
// a stored address needs its closing slash.
QUrl settingURL(const QString& key, const QString& fallback)
{
    return QUrl(Defaults::standard().string(key).value_or(fallback));
}

bool isCanonicalUUID(const QString& text)
{
    // Static, so the pattern is built once, on first use. Hex digits of either case match.
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    return pattern.match(text).hasMatch();
}

} // namespace

MusicBrainzClient::MusicBrainzClient(QByteArray userAgent, std::shared_ptr<HttpSession> session)
    : m_userAgent(std::move(userAgent)), m_session(std::move(session))
{}

QUrl MusicBrainzClient::webServiceBaseURL()
{
    return settingURL(webServiceKey, defaultWebServiceURL);
}

QUrl MusicBrainzClient::coverArtBaseURL()
{
    return settingURL(coverArtKey, defaultCoverArtURL);
}

std::optional<QByteArray> MusicBrainzClient::fetchData(const QUrl& url) const
{
    HttpRequest request;
    request.url = url;
    request.headers = {{"User-Agent", m_userAgent}, {"Accept", "application/json"}};
    request.followsRedirects = true;
    request.idleTimeout = std::chrono::seconds(60);
    HttpResponse response = m_session->send(request, maximumReplySize);
    // Not found is an ordinary answer, so it is kept apart from the other statuses, which throw.
    if (response.statusCode == 404)
        return std::nullopt;
    if (response.statusCode < 200 || response.statusCode > 299)
        throw AudioCDError::lookupFailed(response.statusCode);
    // The body is a member of a local, which a plain return would copy; the explicit move avoids
    // that for a large cover.
    return std::move(response.body);
}

std::optional<AudioCDRelease> MusicBrainzClient::lookUpRelease(const QString& discID) const
{
    const QUrl base = webServiceBaseURL();
    // The identifier is percent-encoded so that it stays a single path segment. The query asks for
    // the artist credits, without which decodeReply would reject the reply. The text is already
    // encoded, hence strict parsing.
    QUrl url(base.toString(QUrl::FullyEncoded) + QStringLiteral("discid/") +
                 QString::fromLatin1(QUrl::toPercentEncoding(discID)) +
                 QStringLiteral("?inc=artist-credits%20recordings&fmt=json"),
             QUrl::StrictMode);
    const auto body = fetchData(url);
    if (!body)
        return std::nullopt;
    return releaseFromReply(*body, discID);
}

std::optional<QByteArray> MusicBrainzClient::fetchFrontCover(const QString& releaseID) const
{
    if (!isCanonicalUUID(releaseID))
        return std::nullopt;
    const QUrl url(coverArtBaseURL().toString(QUrl::FullyEncoded) + releaseID + QStringLiteral("/front-500"),
                   QUrl::StrictMode);
    return fetchData(url);
}

// Needs no network, so a stored reply can be decoded with it. Broken JSON, a root that isn't an
// object and a wrong shape within it all end as none.
std::optional<AudioCDRelease> MusicBrainzClient::releaseFromReply(const QByteArray& json,
                                                                  const QString& discID)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    try {
        return decodeReply(document.object(), discID);
    } catch (const Undecodable&) {
        return std::nullopt;
    }
}

} // namespace Pallesk
