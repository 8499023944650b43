#pragma once

#include "Error.h"

#include <QString>

namespace Pallesk {

// The errors of audio-CD work: a lookup the service did not answer, a track that could not be converted, and
// a table of contents without audio. Equal when of the same kind with equal payloads.
class AudioCDError final : public Error {
public:
    enum class Kind { lookupFailed, encodingFailed, unreadableTableOfContents };

    // statusCode: the HTTP status, 0 when the answer was no HTTP answer.
    [[nodiscard]] static AudioCDError lookupFailed(int statusCode);
    // status: the codec library's error code, -1 when it gave none.
    [[nodiscard]] static AudioCDError encodingFailed(QString trackName, int status);
    [[nodiscard]] static AudioCDError unreadableTableOfContents();

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] int statusCode() const { return m_status; }
    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] const QString& trackName() const { return m_trackName; }

    [[nodiscard]] QString description() const override;

    friend bool operator==(const AudioCDError& a, const AudioCDError& b)
    {
        return a.m_kind == b.m_kind && a.m_status == b.m_status && a.m_trackName == b.m_trackName;
    }

private:
    AudioCDError(Kind kind, int status, QString trackName);

    Kind m_kind;
    int m_status;
    QString m_trackName;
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
