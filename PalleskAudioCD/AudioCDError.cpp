#include "AudioCDError.h"

namespace Pallesk {

AudioCDError::AudioCDError(Kind kind, int status, QString trackName)
    : m_kind(kind), m_status(status), m_trackName(std::move(trackName))
{}

AudioCDError AudioCDError::lookupFailed(int statusCode)
{
    return {Kind::lookupFailed, statusCode, {}};
}

AudioCDError AudioCDError::encodingFailed(QString trackName, int status)
{
    return {Kind::encodingFailed, status, std::move(trackName)};
}

AudioCDError AudioCDError::unreadableTableOfContents()
{
    return {Kind::unreadableTableOfContents, 0, {}};
}

QString AudioCDError::description() const
{
    switch (m_kind) {
    case Kind::lookupFailed:
        return QStringLiteral("MusicBrainz didn’t answer (HTTP %1).").arg(m_status);
    case Kind::encodingFailed:
        return QStringLiteral("“%1” couldn’t be converted (error %2).").arg(m_trackName).arg(m_status);
    case Kind::unreadableTableOfContents:
        break;
    }
    return QStringLiteral("The CD’s track list couldn’t be read.");
}

} // namespace Pallesk
