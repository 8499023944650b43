#pragma once

#include "DockerEngine.h"
#include "DockerLogLine.h"
#include "LogTimestamp.h"

#include <QList>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

namespace Pallesk {

// Reads one container's logs piece by piece: each readNewLines() returns only what the container wrote
// since the previous call. The first read asks for the last 1000 lines; once a stamped line was handed out,
// reads ask "since" the second of the newest stamp and drop lines whose stamp is not strictly later. A read
// that handed out lines none of which carried a stamp makes later reads ask "since" the whole second at
// which that read went out, so the same stampless lines are not handed out again. Whether the container
// has a terminal (plain body) or not (multiplexed body) is asked once, by the first read whose inspection
// succeeds.
//
// Blocking (one inspection and one logs request at most); any thread but the main. Calls are serialised by
// a mutex, so a second read waits for the first. Errors are DockerError (notRunning, noAnswer,
// requestFailed) or DockerDecodingError, unchanged; a failed read leaves the position as it was.
class DockerContainerLogs {
public:
    static constexpr int initialTailLineCount = 1000;

    // Seconds since 1970 by the wall clock; tests pass their own.
    using Clock = std::function<qint64()>;

    DockerContainerLogs(DockerEngine engine, QString containerID, Clock clock = {});

    DockerContainerLogs(const DockerContainerLogs&) = delete;
    DockerContainerLogs& operator=(const DockerContainerLogs&) = delete;

    [[nodiscard]] QList<DockerLogLine> readNewLines();
    // The query of the next logs request, without "?".
    [[nodiscard]] QString logsQuery() const;

    [[nodiscard]] const QString& containerID() const { return m_containerID; }
    [[nodiscard]] std::optional<bool> hasTTY() const;
    [[nodiscard]] std::optional<LogTimestamp> lastTimestamp() const;

private:
    [[nodiscard]] QString queryLocked() const;

    const DockerEngine m_engine;
    const QString m_containerID;
    const Clock m_clock;
    mutable std::mutex m_mutex;
    std::optional<bool> m_hasTTY;
    std::optional<LogTimestamp> m_lastTimestamp;
    std::optional<qint64> m_stamplessSince;
};

} // namespace Pallesk
