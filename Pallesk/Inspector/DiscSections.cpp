/*
 * Turns disc data that has already been read into display texts and InspectorSection rows; no
 * widget is made here and no state is kept between calls. Blu-rays and DVDs follow one pattern: a
 * subtitle of the disc's kind plus its main feature, then sections in the order Movie, Audio,
 * Subtitles, Extras, the first three only with a main feature. Language codes become names through
 * the function that the caller passes in. The audio-CD functions take an optional lookup result
 * and fall back on the volume's own data wherever that result has no release.
 */
#include "DiscSections.h"

#include "InspectorTexts.h"

#include <QLocale>

namespace Pallesk::DiscSections {

namespace {

const QString separator = QStringLiteral(" \u2014 ");
const QString dash = QStringLiteral("\u2014");

// Shared by the Blu-ray and DVD subtitles, so that both word the main feature alike.
QString lengthAndChapters(double seconds, int chapters)
{
    return InspectorTexts::formattedDuration(seconds) + separator + chapterText(chapters);
}

} // namespace

QString chapterText(int count)
{
    // The exact count 1 alone is singular, so 0 gives "0 chapters". Larger counts follow the
    // locale's digit grouping: 1200 is "1,200 chapters" in US English.
    return count == 1 ? QStringLiteral("1 chapter") : QLocale().toString(count) + QStringLiteral(" chapters");
}

std::optional<InspectorSection> subtitleLanguagesSection(const QStringList& codes,
                                                         const LanguageName& languageName)
{
    // Repeats are judged by code, before naming, and the order of first appearance is kept: for
    // en, fr, en the naming function is called for en and fr only.
    QStringList seen;
    QStringList names;
    for (const auto& code : codes) {
        if (seen.contains(code))
            continue;
        seen.append(code);
        names.append(languageName(code));
    }
    // With nothing to list the caller gets no section at all, rather than a title over an empty
    // row.
    if (names.isEmpty())
        return std::nullopt;
    return InspectorSection{QStringLiteral("Subtitles"),
                            {{QStringLiteral("Languages"), names.join(QStringLiteral(", "))}}};
}

SectionRow extrasRow(const BluRayPlaylist& playlist)
{
    QString value = QStringLiteral("Playlist ") + playlist.name;
    // The resolution is optional and the stream list may be empty, so both are tested before the
    // value is read. Without a resolution the text ends after the playlist's name.
    if (!playlist.videoStreams.isEmpty() && playlist.videoStreams.first().resolution)
        value += QStringLiteral(", ") + *playlist.videoStreams.first().resolution;
    return {InspectorTexts::formattedDuration(playlist.durationInSeconds), value};
}

QString bluRaySubtitle(const BluRayDisc& disc)
{
    QString text = disc.isUltraHD ? QStringLiteral("Ultra HD Blu-ray") : QStringLiteral("Blu-ray");
    // A disc without a main feature keeps just its kind as the subtitle, with no separator left
    // hanging.
    if (disc.mainFeature)
        text += separator +
                lengthAndChapters(disc.mainFeature->durationInSeconds, disc.mainFeature->chapterCount);
    return text;
}

QList<InspectorSection> bluRaySections(const BluRayDisc& disc, const LanguageName& languageName)
{
    QList<InspectorSection> sections;
    // The rows in this block all describe the main feature; a disc without one can still show its
    // Extras below.
    if (const auto& feature = disc.mainFeature) {
        // The Movie section keeps its four rows whatever the disc holds: a feature without video
        // streams shows a dash. The first stream stands for the video.
        sections.append(
            {QStringLiteral("Movie"),
             {{QStringLiteral("Video"),
               feature->videoStreams.isEmpty() ? dash : feature->videoStreams.first().summary()},
              {QStringLiteral("Length"), InspectorTexts::formattedDuration(feature->durationInSeconds)},
              {QStringLiteral("Chapters"), QLocale().toString(feature->chapterCount)},
              {QStringLiteral("Playlist"), feature->name + QStringLiteral(".mpls")}}});
        // Tested first so that a feature without audio does not get an empty Audio section.
        if (!feature->audioStreams.isEmpty()) {
            InspectorSection audio{QStringLiteral("Audio"), {}};
            for (const auto& stream : feature->audioStreams)
                audio.rows.append({languageName(stream.languageCode), stream.codec});
            sections.append(audio);
        }
        if (auto subtitles = subtitleLanguagesSection(feature->subtitleLanguageCodes, languageName))
            sections.append(*subtitles);
    }
    if (!disc.extras.isEmpty()) {
        InspectorSection extras{QStringLiteral("Extras"), {}};
        for (const auto& playlist : disc.extras)
            extras.rows.append(extrasRow(playlist));
        sections.append(extras);
    }
    return sections;
}

QString dvdTitle(const QString& displayName)
{
    QString title = displayName;
    title.replace(u'_', u' ');
    // A single lower-case letter means that the name carries its own capitals, which are then
    // kept: "My_FILM" becomes "My FILM". Digits have no case, so "2001" counts as all capitals and
    // comes out of the steps below unchanged.
    if (title != title.toUpper())
        return title;
    QStringList words = title.split(u' ');
    for (auto& word : words) {
        // Two underscores in a row leave an empty word in the list. It is passed over but not
        // removed, so the join gives both spaces back.
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    }
    return words.join(u' ');
}

QString dvdSubtitle(const DVDDisc& disc)
{
    QString text = QStringLiteral("DVD");
    if (disc.mainFeature)
        text += separator +
                lengthAndChapters(disc.mainFeature->durationInSeconds, disc.mainFeature->chapterCount);
    return text;
}

QList<InspectorSection> dvdSections(const DVDDisc& disc, const LanguageName& languageName)
{
    const QLocale locale;
    QList<InspectorSection> sections;
    if (const auto& feature = disc.mainFeature) {
        InspectorSection movie{
            QStringLiteral("Movie"),
            {{QStringLiteral("Video"), feature->video ? feature->video->summary() : dash},
             {QStringLiteral("Length"), InspectorTexts::formattedDuration(feature->durationInSeconds)},
             {QStringLiteral("Chapters"), locale.toString(feature->chapterCount)}}};
        // One angle offers no choice, so the row appears from two angles up.
        if (feature->angleCount >= 2)
            movie.rows.append({QStringLiteral("Angles"), locale.toString(feature->angleCount)});
        // The number is the feature's own title number, set against the count for the whole disc,
        // as in "3 of 12".
        movie.rows.append(
            {QStringLiteral("Title"),
             locale.toString(feature->number) + QStringLiteral(" of ") + locale.toString(disc.titleCount)});
        sections.append(movie);
        if (!feature->audioStreams.isEmpty()) {
            InspectorSection audio{QStringLiteral("Audio"), {}};
            for (const auto& stream : feature->audioStreams) {
                // A DVD stream's language is optional, so a missing code is named here and never
                // reaches the naming function.
                audio.rows.append(
                    {stream.languageCode ? languageName(*stream.languageCode) : QStringLiteral("Unknown"),
                     stream.channelDescription() +
                         (stream.isCommentary ? QStringLiteral(", commentary") : QString())});
            }
            sections.append(audio);
        }
        if (auto subtitles = subtitleLanguagesSection(feature->subtitleLanguageCodes, languageName))
            sections.append(*subtitles);
    }
    if (!disc.extras.isEmpty()) {
        InspectorSection extras{QStringLiteral("Extras"), {}};
        for (const auto& title : disc.extras)
            extras.rows.append({InspectorTexts::formattedDuration(title.durationInSeconds),
                                QStringLiteral("Title ") + locale.toString(title.number)});
        sections.append(extras);
    }
    return sections;
}

QString audioCDTitle(const AudioCDVolume& volume, const std::optional<AudioCDInfo>& info)
{
    // Info can be present without a release, so both are tested; a lookup that found no release
    // still leaves the volume's name.
    return info && info->release ? info->release->title : volume.name;
}

QString audioCDSubtitle(const AudioCDVolume& volume, const std::optional<AudioCDInfo>& info)
{
    // Empty parts are left out before joining, so no separator is doubled. The track part is added
    // in every case, so the text is never empty: without a release, 12 tracks of 3723 seconds in
    // all give "12 tracks, 1:02:03".
    QStringList parts;
    if (info && info->release) {
        if (!info->release->artist.isEmpty())
            parts.append(info->release->artist);
        if (info->release->year && !info->release->year->isEmpty())
            parts.append(*info->release->year);
    }
    const auto count = volume.tracks.size();
    const QString tracks =
        count == 1 ? QStringLiteral("1 track") : QLocale().toString(count) + QStringLiteral(" tracks");
    parts.append(tracks + QStringLiteral(", ") +
                 InspectorTexts::formattedDuration(volume.durationInSeconds()));
    return parts.join(separator);
}

QString trackTitle(const AudioCDVolume::Track& track, const std::optional<AudioCDInfo>& info)
{
    if (info && info->release) {
        // Looked up by track number, not by position in the list. A release that lacks this number
        // falls through to the disc's own title.
        if (const auto named = info->release->track(track.number))
            return named->title;
    }
    return track.title;
}

} // namespace Pallesk::DiscSections
