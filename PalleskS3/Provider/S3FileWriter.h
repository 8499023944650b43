#pragma once

#include "FileWriter.h"
#include "S3BackgroundTask.h"
#include "S3Limits.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace Pallesk {

class S3Client;

// Writes one object: under one part size it goes up in one PutObject at finish, otherwise as a multipart
// upload of parts of that size, several uploading at once, put together at finish. Cancelling (or destroying
// an unfinished writer) aborts the multipart upload, so nothing replaces the object that was there.
class S3FileWriter final : public FileWriter {
public:
    struct Target {
        QString bucket;
        QString key;
        // The provider path, for errors.
        QString path;
        QString contentType;
    };

    S3FileWriter(std::shared_ptr<S3Client> client, Target target, qint64 partSize, S3Limits limits);
    ~S3FileWriter() override;

    void write(const QByteArray& chunk) override;
    void finish() override;
    void cancel() noexcept override;

    [[nodiscard]] qint64 partSize() const { return m_partSize; }

private:
    using Part = std::pair<qint64, QString>;

    // A part or a whole file refused as too large, and the server's own failures, for the file in words;
    // other failures unchanged.
    [[nodiscard]] std::exception_ptr uploadFailure(std::exception_ptr error, bool wholeFile) const;
    void uploadPart(QByteArray bytes);
    [[nodiscard]] QString startUploadIfNeeded();
    void sendCompletion();

    std::shared_ptr<S3Client> m_client;
    Target m_target;
    qint64 m_partSize;
    S3Limits m_limits;
    QByteArray m_buffer;
    qint64 m_written = 0;
    std::optional<QString> m_uploadID;
    std::deque<std::unique_ptr<S3BackgroundTask<Part>>> m_partsInFlight;
    QList<Part> m_completedParts;
    qint64 m_nextPartNumber = 1;
    bool m_ended = false;
};

} // namespace Pallesk
