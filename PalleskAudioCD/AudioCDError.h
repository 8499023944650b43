#pragma once

#include "Error.h"

#include <QString>

namespace Pallesk {

// The errors of audio-CD work: a lookup the service did not answer, a track that could not be converted or
// tagged, and a table of contents without audio. A track is named by its number and title, and a failed
// conversion says why in words (damaged audio data, a full disk, no permission…); FFmpeg's code goes only
// into the details. Equal when of the same kind with equal payloads.
class AudioCDError final : public Error {
public:
    enum class Kind { lookupFailed, encodingFailed, taggingFailed, unreadableTableOfContents };
    // Why a conversion failed, as FFmpeg's code tells it.
    enum class Reason {
        damagedAudio,
        unreadableDisc,
        missingTrack,
        unsupportedAudio,
        diskFull,
        noPermission,
        readOnlyDisk,
        fileTooLarge,
        outOfMemory,
        unknown
    };

    // statusCode: the HTTP status, 0 when the answer was no HTTP answer.
    [[nodiscard]] static AudioCDError lookupFailed(int statusCode);
    // status: FFmpeg's error code (AVERROR, a negated errno among them), 0 when it gave none.
    [[nodiscard]] static AudioCDError encodingFailed(int trackNumber, QString trackTitle, int status);
    [[nodiscard]] static AudioCDError taggingFailed(int trackNumber, QString trackTitle);
    [[nodiscard]] static AudioCDError unreadableTableOfContents();

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] int statusCode() const { return m_status; }
    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] int trackNumber() const { return m_trackNumber; }
    [[nodiscard]] const QString& trackTitle() const { return m_trackTitle; }
    [[nodiscard]] Reason reason() const;

    [[nodiscard]] QString description() const override;
    [[nodiscard]] std::optional<QString> recoverySuggestion() const override;
    [[nodiscard]] std::optional<QString> details() const override;

    // The reason behind one of FFmpeg's codes.
    [[nodiscard]] static Reason reasonOf(int status);

    friend bool operator==(const AudioCDError& a, const AudioCDError& b)
    {
        return a.m_kind == b.m_kind && a.m_status == b.m_status && a.m_trackNumber == b.m_trackNumber &&
               a.m_trackTitle == b.m_trackTitle;
    }

private:
    AudioCDError(Kind kind, int status, int trackNumber, QString trackTitle);

    // "Track 3 “Intro”", or "Track 3" without a title.
    [[nodiscard]] QString trackText() const;

    Kind m_kind;
    int m_status;
    int m_trackNumber;
    QString m_trackTitle;
};

// A table-of-contents file that is no property list of the expected shape (a key missing or of another type).
class TableOfContentsDecodingError final : public Error {
public:
    explicit TableOfContentsDecodingError(QString reason) : m_reason(std::move(reason)) {}
    [[nodiscard]] QString description() const override { return m_reason; }

private:
    QString m_reason;
};

} // namespace Pallesk
