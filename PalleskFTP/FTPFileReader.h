#pragma once

#include "CancellationToken.h"
#include "FTPClient.h"
#include "PullStream.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <thread>

namespace Pallesk {

class FTPBytePipe;

// The chunks of one FTP download: the request runs on a thread of its own into a bounded pipe, and next()
// takes what it delivered, in the sizes libcurl delivered it. Destroying the reader stops the download (its
// next write is refused and its request is cancelled) and returns the connection to the pool. A download the
// server ended before the size it announced fails with TransferError::readEndedEarly.
class FTPFileReader final : public PullStream<QByteArray> {
public:
    // Starts the download and waits for its first chunk (or its end), so a missing file fails here.
    [[nodiscard]] static std::unique_ptr<FTPFileReader> open(FTPClientPtr client, const QString& path);
    ~FTPFileReader() override;

    std::optional<QByteArray> next() override;

private:
    FTPFileReader(FTPClientPtr client, QString path);

    std::shared_ptr<FTPBytePipe> m_pipe;
    CancellationToken m_downloadToken;
    std::thread m_download;
    std::optional<std::optional<QByteArray>> m_first;
};

} // namespace Pallesk
