#pragma once

#include "PullStream.h"
#include "S3BackgroundTask.h"
#include "S3Limits.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <memory>
#include <optional>

namespace Pallesk {

class HttpTransfer;
class S3Client;

// Reads one object in ranged GETs of the chunk size, several in flight, handing the chunks out in file order.
// A range counts only when S3 answers 206 with the matching Content-Range and exactly the bytes asked for (a
// 200 only when the range is the whole object), and every range carries If-Match with the object's ETag when
// it is known, so an object replaced mid-read fails instead of splicing two. An object of unknown size is
// read with one plain streamed GET. Destroying the reader cancels the requests still under way.
//
// `openFirstRange` asks for the first chunk before the reader exists: its answer also tells the object's size
// and ETag, so a small file costs one GET where a HEAD and a GET were two.
class S3FileReader final : public PullStream<QByteArray> {
public:
    struct Source {
        QString bucket;
        QString key;
        std::optional<QString> versionID;
        std::optional<qint64> sizeInBytes;
        std::optional<QString> etag;
        // The provider path, for errors.
        QString path;
    };

    // The answer to the first range of an object.
    struct FirstRange {
        enum class Outcome {
            // `chunk` holds the object's first bytes and `size` and `etag` describe it.
            read,
            // No object has the key.
            missing,
            // S3 refuses any range of an empty object (416): ask with a HEAD instead.
            unsatisfiable,
        };
        Outcome outcome = Outcome::missing;
        QByteArray chunk;
        qint64 size = 0;
        std::optional<QString> etag;
    };

    // Reads the first chunk of the object (the version, when the source names one); the source's size and
    // ETag are not used. Throws what S3 answers besides 404 and 416.
    [[nodiscard]] static FirstRange openFirstRange(S3Client& client, const Source& source, qint64 chunkSize);

    S3FileReader(std::shared_ptr<S3Client> client, Source source, S3Limits limits);
    // A reader that hands out the first range read by `openFirstRange` (whose size and ETag the source now
    // carries) and then reads on from its end.
    S3FileReader(std::shared_ptr<S3Client> client, Source source, S3Limits limits, QByteArray firstChunk);
    ~S3FileReader() override;

    std::optional<QByteArray> next() override;

    // A failure of reading the file at path, as the provider reports it: a connection that breaks or
    // stalls names the file.
    [[nodiscard]] static std::exception_ptr readFailure(std::exception_ptr error, const QString& path);

private:
    // Runs on a thread of its own, so it holds nothing of the reader.
    [[nodiscard]] static QByteArray fetch(const std::shared_ptr<S3Client>& client, const Source& source,
                                          qint64 first, qint64 end);
    [[nodiscard]] std::optional<QByteArray> nextStreamed();
    // Starts ranged reads after the next offset until the most allowed are in flight.
    void startFetches();

    std::shared_ptr<S3Client> m_client;
    Source m_source;
    S3Limits m_limits;
    qint64 m_nextOffset = 0;
    std::deque<std::unique_ptr<S3BackgroundTask<QByteArray>>> m_chunksInFlight;
    std::optional<QByteArray> m_firstChunk;
    std::unique_ptr<HttpTransfer> m_streamed;
    bool m_streamStarted = false;
};

} // namespace Pallesk
