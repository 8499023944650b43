#pragma once

#include "PullStream.h"
#include "UniqueFd.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/types.h>

namespace Pallesk {

// The bytes of one local file in chunks of 1 MiB (every chunk but the last is whole), read on demand with
// no read-ahead. A read failure throws FileSystemProviderError for the file; when the reading job is
// cancelled, next() throws CancellationError rather than ending as if the file were complete.
class LocalReadStream final : public PullStream<QByteArray> {
public:
    static constexpr qsizetype chunkSize = 1024 * 1024;

    // Called with the type (st_mode) of what the open reached, links followed, before anything is read;
    // whatever it throws fails the open.
    using Accept = std::function<void(mode_t mode)>;

    // Opens the file (following links), failing here when it cannot. FIFOs and sockets are refused: reading
    // them would wait for a peer instead of reading a file. The open itself never waits (O_NONBLOCK), and
    // accept, when given, judges the opened descriptor first (fstat), so a link changed after a caller's own
    // look cannot lead the reads elsewhere.
    static PullStreamPtr<QByteArray> open(const QString& path, const Accept& accept = {});

    std::optional<QByteArray> next() override;

private:
    LocalReadStream(UniqueFd fd, QString path, std::optional<qint64> expectedSize)
        : m_fd(std::move(fd)), m_path(std::move(path)), m_expectedSize(expectedSize)
    {}

    UniqueFd m_fd;
    QString m_path;
    // A regular file's size when it was opened; a file that grew since is read on to its end.
    std::optional<qint64> m_expectedSize;
    qint64 m_offset = 0;
};

} // namespace Pallesk
