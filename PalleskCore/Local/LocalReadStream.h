#pragma once

#include "PullStream.h"
#include "UniqueFd.h"

#include <QByteArray>
#include <QString>

namespace Pallesk {

// The bytes of one local file in chunks of 1 MiB (every chunk but the last is whole), read on demand with
// no read-ahead. A read failure throws FileSystemProviderError for the file; when the reading job is
// cancelled, next() throws CancellationError rather than ending as if the file were complete.
class LocalReadStream final : public PullStream<QByteArray> {
public:
    static constexpr qsizetype chunkSize = 1024 * 1024;

    // Opens the file (following links), failing here when it cannot. FIFOs and sockets are refused: reading
    // them would wait for a peer instead of reading a file.
    static PullStreamPtr<QByteArray> open(const QString& path);

    std::optional<QByteArray> next() override;

private:
    LocalReadStream(UniqueFd fd, QString path) : m_fd(std::move(fd)), m_path(std::move(path)) {}

    UniqueFd m_fd;
    QString m_path;
};

} // namespace Pallesk
