/*
 * Turns the facts read from a media file into titled lists of label and value texts. sections()
 * runs one builder per kind of track, and a builder gives nothing when the file has no track of
 * its kind. The builders take their values from the public text functions, of which those for
 * rates format through number(). No state is kept between calls.
 */
#include "MediaInfoSections.h"

#include "InspectorTexts.h"

#include <QLocale>

#include <cmath>

namespace Pallesk::MediaInfoSections {

namespace {

// The value with at most maxDigits fraction digits, trailing zeros dropped, thousands grouped.
QString number(double value, int maxDigits)
{
    const QLocale locale;
    QString text = locale.toString(value, 'f', maxDigits);
    // Without fraction digits the zeros at the end belong to the number itself: 320 would be cut
    // to 32. With two digits, 25 is first "25.00", then loses both zeros and the point.
    if (maxDigits > 0) {
        const QString point = locale.decimalPoint();
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

// Describes the first video track only. A missing fact leaves out its row, so a track of which
// nothing is known still gives a section, without rows.
std::optional<InspectorSection> videoSection(const MediaInfo& info, std::optional<qint64> fileSize)
{
    if (info.videoTracks.isEmpty())
        return std::nullopt;
    const auto& track = info.videoTracks.first();
    InspectorSection section{QStringLiteral("Video"), {}};
    if (!track.codec.isEmpty())
        section.rows.append({QStringLiteral("Codec"), track.codec});
    if (track.resolution)
        section.rows.append({QStringLiteral("Resolution"),
                             QString::number(qint64(track.resolution->width())) + QStringLiteral(" \u00D7 ") +
                                 QString::number(qint64(track.resolution->height()))});
    if (track.framesPerSecond)
        section.rows.append({QStringLiteral("Frame Rate"), frameRateText(*track.framesPerSecond)});
    if (track.bitsPerSecond)
        section.rows.append({QStringLiteral("Bit Rate"), bitRateText(*track.bitsPerSecond)});
    if (track.dynamicRange)
        section.rows.append({QStringLiteral("HDR"), *track.dynamicRange});
    // A duration of zero or less counts as unknown, which also keeps it out of the division below.
    // The overall rate covers the whole file, sound included: 10,000,000 bytes over 40 seconds are
    // 2,000,000 bits per second, so 2 Mbps.
    if (info.durationInSeconds > 0) {
        section.rows.append(
            {QStringLiteral("Duration"), InspectorTexts::formattedDuration(info.durationInSeconds)});
        if (fileSize)
            section.rows.append(
                {QStringLiteral("Overall"), bitRateText(double(*fileSize) * 8 / info.durationInSeconds)});
    }
    return section;
}

// The values without labels, for the single line a track gets when there are several, such as
// "AAC, Stereo, 48 kHz, 192 kbps" once joined.
QStringList audioFacts(const MediaInfo::AudioTrack& track)
{
    QStringList facts;
    if (!track.codec.isEmpty())
        facts.append(track.codec);
    if (track.channelCount)
        facts.append(channelText(*track.channelCount));
    if (track.sampleRate)
        facts.append(sampleRateText(*track.sampleRate));
    if (track.bitsPerSecond)
        facts.append(bitRateText(*track.bitsPerSecond));
    return facts;
}

// A single track gets a row for each known fact; several tracks get one row each. languageName
// must hold a function once a track has a language code, since calling an empty std::function
// throws.
std::optional<InspectorSection> audioSection(const MediaInfo& info, const LanguageName& languageName)
{
    if (info.audioTracks.isEmpty())
        return std::nullopt;
    InspectorSection section{QStringLiteral("Audio"), {}};
    if (info.audioTracks.size() == 1) {
        const auto& track = info.audioTracks.first();
        if (!track.codec.isEmpty())
            section.rows.append({QStringLiteral("Codec"), track.codec});
        if (track.channelCount)
            section.rows.append({QStringLiteral("Channels"), channelText(*track.channelCount)});
        if (track.sampleRate)
            section.rows.append({QStringLiteral("Sample Rate"), sampleRateText(*track.sampleRate)});
        if (track.bitsPerSecond)
            section.rows.append({QStringLiteral("Bit Rate"), bitRateText(*track.bitsPerSecond)});
        if (track.languageCode)
            section.rows.append({QStringLiteral("Language"), languageName(*track.languageCode)});
        if (track.name)
            section.rows.append({QStringLiteral("Title"), *track.name});
        // With a video track, the duration already stands in the video section.
        if (info.videoTracks.isEmpty() && info.durationInSeconds > 0)
            section.rows.append(
                {QStringLiteral("Duration"), InspectorTexts::formattedDuration(info.durationInSeconds)});
        return section;
    }
    for (qsizetype index = 0; index < info.audioTracks.size(); ++index) {
        const auto& track = info.audioTracks[index];
        // The number is the track's place among all audio tracks, counted from 1, so the second
        // track can be "Track 2" while the first is labelled by its language.
        const QString label = track.languageCode ? languageName(*track.languageCode)
                                                 : QStringLiteral("Track ") + QString::number(index + 1);
        auto facts = audioFacts(track);
        if (track.name)
            facts.append(QStringLiteral("\u201C") + *track.name + QStringLiteral("\u201D"));
        section.rows.append({label, facts.join(QStringLiteral(", "))});
    }
    return section;
}

// All tracks share one row, in their order and with repeats kept, for example "English (Forced),
// Unknown".
std::optional<InspectorSection> subtitlesSection(const MediaInfo& info, const LanguageName& languageName)
{
    if (info.subtitleTracks.isEmpty())
        return std::nullopt;
    QStringList entries;
    for (const auto& track : info.subtitleTracks) {
        QString entry = track.languageCode ? languageName(*track.languageCode) : QStringLiteral("Unknown");
        if (track.name)
            entry += QStringLiteral(" (") + *track.name + u')';
        entries.append(entry);
    }
    const QString label =
        info.subtitleTracks.size() == 1 ? QStringLiteral("Language") : QStringLiteral("Languages");
    return InspectorSection{QStringLiteral("Subtitles"), {{label, entries.join(QStringLiteral(", "))}}};
}

} // namespace

QString frameRateText(double framesPerSecond)
{
    return number(std::round(framesPerSecond * 100) / 100, 2) + QStringLiteral(" fps");
}

// The unit is chosen before rounding, so 999,999 is still given in kbps.
QString bitRateText(double bitsPerSecond)
{
    if (bitsPerSecond >= 1'000'000)
        return number(bitsPerSecond / 1'000'000, 1) + QStringLiteral(" Mbps");
    return number(bitsPerSecond / 1000, 0) + QStringLiteral(" kbps");
}

QString sampleRateText(double hertz)
{
    return number(hertz / 1000, 1) + QStringLiteral(" kHz");
}

QString channelText(int channelCount)
{
    // Only the count is known here, not the speaker layout: six channels are taken as 5.1 and
    // eight as 7.1.
    switch (channelCount) {
    case 1:
        return QStringLiteral("Mono");
    case 2:
        return QStringLiteral("Stereo");
    case 6:
        return QStringLiteral("5.1");
    case 8:
        return QStringLiteral("7.1");
    default:
        return QLocale().toString(channelCount) + QStringLiteral(" channels");
    }
}

QList<InspectorSection> sections(const MediaInfo& info, std::optional<qint64> fileSize,
                                 const LanguageName& languageName)
{
    QList<InspectorSection> result;
    for (auto section : {videoSection(info, fileSize), audioSection(info, languageName),
                         subtitlesSection(info, languageName)}) {
        if (section)
            result.append(*section);
    }
    return result;
}

} // namespace Pallesk::MediaInfoSections
