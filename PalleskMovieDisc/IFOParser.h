#pragma once

#include "DVDTitle.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace Pallesk {

// The information files of a DVD-Video disc: the video manager (VIDEO_TS.IFO) with its title table, and the
// title sets (VTS_nn_0.IFO) with their video format, streams, chapters and program chain times. Every read
// tests its bounds; what lies beyond the data is left out.
namespace IFOParser {

// One row of the video manager's title table.
struct TitleEntry {
    int number = 0;
    int angleCount = 0;
    int chapterCount = 0;
    int titleSetNumber = 0;
    // The title's number inside its title set.
    int titleSetTitleNumber = 0;
    friend bool operator==(const TitleEntry&, const TitleEntry&) = default;
};

// What one title set gives its titles.
struct TitleSet {
    std::optional<DVDTitle::VideoStream> video;
    QList<DVDTitle::AudioStream> audioStreams;
    QStringList subtitleLanguageCodes;
    // By title number inside the title set.
    QHash<int, double> durationsInSeconds;
};

// The title table of video manager data, passing over entries beyond the data; none when the data does not
// start with "DVDVIDEO-VMG" or the table or its count lies beyond it.
[[nodiscard]] std::optional<QList<TitleEntry>> readTitleEntries(QByteArrayView videoManager);

// Whether title set data starts with "DVDVIDEO-VTS".
[[nodiscard]] bool isTitleSet(QByteArrayView data);
// The whole title set: its streams, and each title's duration from the distinct program chains that its
// chapters point to.
[[nodiscard]] TitleSet readTitleSet(QByteArrayView titleSet);

[[nodiscard]] std::optional<DVDTitle::VideoStream> readVideoStream(QByteArrayView titleSet);
[[nodiscard]] QList<DVDTitle::AudioStream> readAudioStreams(QByteArrayView titleSet);
[[nodiscard]] QStringList readSubtitleLanguageCodes(QByteArrayView titleSet);
// Program chain number (from 1) to its playback time.
[[nodiscard]] QHash<int, double> readProgramChainDurations(QByteArrayView titleSet);
// Title number (from 1) to the program chain numbers of its chapters, in chapter order.
[[nodiscard]] QHash<int, QList<int>> readTitleProgramChains(QByteArrayView titleSet);

// Two lower-case ASCII letters, or none.
[[nodiscard]] std::optional<QString> languageCode(quint8 first, quint8 second);
// Packed-decimal hours, minutes, seconds and a frame byte (rate in bits 7-6) as seconds.
[[nodiscard]] double playbackTime(quint8 hours, quint8 minutes, quint8 seconds, quint8 frames);

} // namespace IFOParser

} // namespace Pallesk
