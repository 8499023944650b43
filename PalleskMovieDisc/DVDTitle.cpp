/*
 * Builds the display texts for a title's streams and the key by which titles are matched as the
 * same extra, each from the object's own fields alone.
 */
#include "DVDTitle.h"

#include <cmath>

namespace Pallesk {

QString DVDTitle::VideoStream::summary() const
{
    QStringList parts;
    for (const auto* part : {&codec, &resolution, &standard, &aspectRatio}) {
        if (!part->isEmpty())
            parts.append(*part);
    }
    return parts.join(u' ');
}

QString DVDTitle::AudioStream::channelDescription() const
{
    QString channels;
    switch (channelCount) {
    case 1:
        channels = QStringLiteral("Mono");
        break;
    case 2:
        channels = QStringLiteral("Stereo");
        break;
    case 6:
        channels = QStringLiteral("5.1");
        break;
    case 8:
        channels = QStringLiteral("7.1");
        break;
    default:
        channels = QString::number(channelCount) + QStringLiteral(" channels");
    }
    return codec + u' ' + channels;
}

QString DVDTitle::extrasKey() const
{
    // The slash keeps the two numbers apart: title set 1 with 119.6 s gives "1/120", title set 11
    // with 20 s gives "11/20".
    return QString::number(titleSetNumber) + u'/' + QString::number(qint64(std::round(durationInSeconds)));
}

} // namespace Pallesk
