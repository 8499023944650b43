/*
 * Builds the errors of audio-CD work and turns their numeric status into text for the user. The
 * factories fill one set of fields for every kind, so what m_status means depends on m_kind. For a
 * failed conversion, reasonOf sorts the FFmpeg code into a Reason, from which description and
 * recoverySuggestion choose their wording. details works from the raw code instead, through
 * ffmpegCodeText.
 */
#include "AudioCDError.h"

extern "C" {
#include <libavutil/error.h>
}

#include <cerrno>
#include <cstring>

namespace Pallesk {

namespace {

// FFmpeg's own words for its codes that are no errno.
QString ffmpegCodeText(int status)
{
    // These codes are negative tags far below the errno range, so they can't be mistaken for a
    // negated errno.
    switch (status) {
    case AVERROR_INVALIDDATA:
        return QStringLiteral("Invalid data found when processing input");
    case AVERROR_EOF:
        return QStringLiteral("End of file");
    case AVERROR_STREAM_NOT_FOUND:
        return QStringLiteral("Stream not found");
    case AVERROR_DECODER_NOT_FOUND:
        return QStringLiteral("Decoder not found");
    case AVERROR_DEMUXER_NOT_FOUND:
        return QStringLiteral("Demuxer not found");
    case AVERROR_ENCODER_NOT_FOUND:
        return QStringLiteral("Encoder not found");
    case AVERROR_MUXER_NOT_FOUND:
        return QStringLiteral("Muxer not found");
    case AVERROR_PATCHWELCOME:
        return QStringLiteral("Not yet implemented in FFmpeg");
    case AVERROR_BUG:
    case AVERROR_BUG2:
        return QStringLiteral("Internal bug");
    default:
        break;
    }
    // A negated errno is turned back for strerror: on Linux -28 becomes 28, "No space left on
    // device". Zero, positive values and unknown tags give an empty string, which details takes as
    // having no text to add.
    if (status < 0 && status > -4096)
        return QString::fromLocal8Bit(std::strerror(-status));
    return {};
}

} // namespace

// Factories pass 0 or an empty title for what their kind doesn't use, so that equality can compare
// all the fields.
AudioCDError::AudioCDError(Kind kind, int status, int trackNumber, QString trackTitle)
    : m_kind(kind), m_status(status), m_trackNumber(trackNumber), m_trackTitle(std::move(trackTitle))
{}

AudioCDError AudioCDError::lookupFailed(int statusCode)
{
    // Here the status is an HTTP code, not an FFmpeg one, so check the kind before interpreting
    // it.
    return {Kind::lookupFailed, statusCode, 0, {}};
}

AudioCDError AudioCDError::encodingFailed(int trackNumber, QString trackTitle, int status)
{
    return {Kind::encodingFailed, status, trackNumber, std::move(trackTitle)};
}

AudioCDError AudioCDError::taggingFailed(int trackNumber, QString trackTitle)
{
    return {Kind::taggingFailed, 0, trackNumber, std::move(trackTitle)};
}

AudioCDError AudioCDError::unreadableTableOfContents()
{
    return {Kind::unreadableTableOfContents, 0, 0, {}};
}

AudioCDError::Reason AudioCDError::reasonOf(int status)
{
    // AVERROR negates the errno, so the cases match negative values only; 0 and positive numbers
    // end as unknown.
    switch (status) {
    // A decoder meeting data it cannot parse answers one of these.
    case AVERROR_INVALIDDATA:
    case AVERROR_EOF:
    case AVERROR_STREAM_NOT_FOUND:
    case AVERROR(EINVAL):
        return Reason::damagedAudio;
    case AVERROR(EIO):
        return Reason::unreadableDisc;
    case AVERROR(ENOENT):
    case AVERROR(ENXIO):
    case AVERROR(ENODEV):
        return Reason::missingTrack;
    case AVERROR_DECODER_NOT_FOUND:
    case AVERROR_DEMUXER_NOT_FOUND:
    case AVERROR_ENCODER_NOT_FOUND:
    case AVERROR_MUXER_NOT_FOUND:
    case AVERROR_PATCHWELCOME:
        return Reason::unsupportedAudio;
    case AVERROR(ENOSPC):
    case AVERROR(EDQUOT):
        return Reason::diskFull;
    case AVERROR(EACCES):
    case AVERROR(EPERM):
        return Reason::noPermission;
    case AVERROR(EROFS):
        return Reason::readOnlyDisk;
    case AVERROR(EFBIG):
        return Reason::fileTooLarge;
    case AVERROR(ENOMEM):
        return Reason::outOfMemory;
    default:
        return Reason::unknown;
    }
}

AudioCDError::Reason AudioCDError::reason() const
{
    // The kind is tested first so that an HTTP status is never read as an FFmpeg code.
    return m_kind == Kind::encodingFailed ? reasonOf(m_status) : Reason::unknown;
}

QString AudioCDError::trackText() const
{
    const QString number = QStringLiteral("Track %1").arg(m_trackNumber);
    return m_trackTitle.isEmpty() ? number : number + QStringLiteral(" \u201c") + m_trackTitle + u'\u201d';
}

QString AudioCDError::description() const
{
    // Only encodingFailed leaves this switch, to have its reason worded below; the other kinds
    // return their whole sentence. Without a default, a compiler's switch warning can point out a
    // newly added kind.
    switch (m_kind) {
    case Kind::lookupFailed:
        return QStringLiteral("MusicBrainz didn’t answer (HTTP %1).").arg(m_status);
    case Kind::taggingFailed:
        return trackText() + QStringLiteral(" was converted, but its tags couldn’t be written.");
    case Kind::encodingFailed:
        break;
    case Kind::unreadableTableOfContents:
        return QStringLiteral("The CD’s track list couldn’t be read.");
    }
    // Each text is a clause that must fit after "couldn’t be converted because" and before the
    // closing full stop.
    QString why;
    switch (reason()) {
    case Reason::damagedAudio:
        why = QStringLiteral("its audio data is damaged");
        break;
    case Reason::unreadableDisc:
        why = QStringLiteral("the CD couldn’t be read there");
        break;
    case Reason::missingTrack:
        why = QStringLiteral("its file is gone from the CD");
        break;
    case Reason::unsupportedAudio:
        why = QStringLiteral("its audio is in a form this computer’s FFmpeg can’t handle");
        break;
    case Reason::diskFull:
        why = QStringLiteral("the destination disk is full");
        break;
    case Reason::noPermission:
        why = QStringLiteral("Pallesk has no permission to read the track or write the file");
        break;
    case Reason::readOnlyDisk:
        why = QStringLiteral("the destination disk is read-only");
        break;
    case Reason::fileTooLarge:
        why = QStringLiteral("the file would be larger than its format allows");
        break;
    case Reason::outOfMemory:
        why = QStringLiteral("there wasn’t enough memory");
        break;
    // With no reason to name there is no clause to join, so this case returns a sentence of its
    // own.
    case Reason::unknown:
        return trackText() + QStringLiteral(" couldn’t be converted: FFmpeg stopped with an error.");
    }
    return trackText() + QStringLiteral(" couldn’t be converted because ") + why + u'.';
}

std::optional<QString> AudioCDError::recoverySuggestion() const
{
    if (m_kind != Kind::encodingFailed)
        return std::nullopt;
    switch (reason()) {
    case Reason::damagedAudio:
    case Reason::unreadableDisc:
        return QStringLiteral("Clean the CD and import the track again. The tracks before it are kept.");
    case Reason::missingTrack:
        return QStringLiteral("Insert the CD again and import the track again.");
    case Reason::diskFull:
        return QStringLiteral("Make room on the disk, or choose another folder, and import again.");
    case Reason::noPermission:
    case Reason::readOnlyDisk:
        return QStringLiteral("Choose a folder you can write to, and import again.");
    // Unsupported audio, a file too large, lack of memory and unknown causes offer no suggestion.
    default:
        return std::nullopt;
    }
}

std::optional<QString> AudioCDError::details() const
{
    // FFmpeg's errors are negative, so a positive status is not reported as one; 0 gets its own
    // sentence next.
    if (m_kind != Kind::encodingFailed || m_status > 0)
        return std::nullopt;
    if (m_status == 0)
        return QStringLiteral("FFmpeg gave no error code.");
    const QString text = ffmpegCodeText(m_status);
    // On Linux, -28 gives "FFmpeg error -28: No space left on device."; a code without text, such
    // as -5000, gives just "FFmpeg error -5000."
    return QStringLiteral("FFmpeg error %1").arg(m_status) +
           (text.isEmpty() ? QString() : QStringLiteral(": ") + text) + u'.';
}

} // namespace Pallesk
