#pragma once

#include "CancellationToken.h"
#include "PullStream.h"
#include "WebDAVClient.h"

#include <QByteArray>

#include <deque>
#include <memory>
#include <optional>

namespace Pallesk {

// The bytes of one WebDAV file in order: 8 MiB ranged GETs, up to four running ahead of the consumer on
// threads of their own, each chunk one range. A range counts only as 206 with the asked Content-Range and
// exactly the asked length (or a 200 holding the whole file, when the one range asked was the whole file);
// anything else fails the read, so no wrong or short data is ever handed out. A range that finds the file
// ending before the size the read began with (a shorter range, or 416 for one past the end) fails with
// TransferError::readEndedEarly. A file of unknown size is read with one plain GET to its end; an empty one
// sends nothing. Destroying the reader cancels what runs. A connection that breaks or stalls fails the read
// with an HttpError that names the file.
class WebDAVFileReader final : public PullStream<QByteArray> {
public:
    static constexpr qint64 rangeSize = 8 * 1024 * 1024;
    static constexpr std::size_t rangesInFlight = 4;

    WebDAVFileReader(WebDAVClientPtr client, QString path, std::optional<qint64> sizeInBytes);
    ~WebDAVFileReader() override;

    std::optional<QByteArray> next() override;

    // The Range value of the bytes from first to last, inclusive.
    [[nodiscard]] static QByteArray rangeHeader(qint64 first, qint64 last);

    struct Range;

private:
    std::optional<QByteArray> nextPiece();
    void startRanges();
    std::optional<QByteArray> nextOfUnknownSize();
    void finishReading();

    WebDAVClientPtr m_client;
    QString m_path;
    std::optional<qint64> m_size;
    qint64 m_nextOffset = 0;
    std::deque<std::shared_ptr<Range>> m_inFlight;
    std::unique_ptr<HttpTransfer> m_wholeFile;
    bool m_isFinished = false;
};

} // namespace Pallesk
