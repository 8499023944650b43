/*
 * Reads a container's log in steps, each call returning only lines not returned before. The newest
 * timestamp seen, or the send time when lines carry none, becomes the "since" of the next request.
 * One mutex guards this state and is held during the engine calls, so the getters wait for a
 * running read.
 */
#include "DockerContainerLogs.h"

#include "DockerLogParser.h"

#include <QDateTime>

namespace Pallesk {

DockerContainerLogs::DockerContainerLogs(DockerEngine engine, QString containerID, Clock clock)
    : m_engine(std::move(engine)), m_containerID(std::move(containerID)),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentSecsSinceEpoch(); }))
{}

QList<DockerLogLine> DockerContainerLogs::readNewLines()
{
    const std::scoped_lock lock(m_mutex);
    // Asked until one answer arrives, then remembered; if the request throws, the next read asks
    // again.
    if (!m_hasTTY)
        m_hasTTY = m_engine.containerDetails(m_containerID).hasTTY.value_or(false);
    const QString query = queryLocked();
    // Taken before the request, so that lines written while it runs fall within the next "since".
    const qint64 sentAt = m_clock();
    const auto parsed = DockerLogParser::parse(m_engine.containerLogs(m_containerID, query), !*m_hasTTY);

    QList<DockerLogLine> lines;
    lines.reserve(parsed.size());
    std::optional<LogTimestamp> newest;
    for (const auto& line : parsed) {
        // "since" is sent in whole seconds, so the engine repeats lines of that second; those up
        // to the last timestamp are dropped.
        if (m_lastTimestamp && line.timestamp && *line.timestamp <= *m_lastTimestamp)
            continue;
        if (line.timestamp && (!newest || *line.timestamp > *newest))
            newest = line.timestamp;
        lines.append(line.line);
    }
    if (newest)
        m_lastTimestamp = newest;
    else if (!lines.isEmpty())
        m_stamplessSince = sentAt;
    return lines;
}

QString DockerContainerLogs::logsQuery() const
{
    const std::scoped_lock lock(m_mutex);
    return queryLocked();
}

// The caller must hold m_mutex.
QString DockerContainerLogs::queryLocked() const
{
    QString query = QStringLiteral("stdout=1&stderr=1&timestamps=1");
    std::optional<qint64> since = m_stamplessSince;
    // The later start wins: a last timestamp at second 100 and a stampless read at 105 give
    // since=105.
    if (m_lastTimestamp)
        since = std::max(m_lastTimestamp->seconds, since.value_or(m_lastTimestamp->seconds));
    if (since)
        return query + QStringLiteral("&since=") + QString::number(*since);
    return query + QStringLiteral("&tail=") + QString::number(initialTailLineCount);
}

std::optional<bool> DockerContainerLogs::hasTTY() const
{
    const std::scoped_lock lock(m_mutex);
    return m_hasTTY;
}

std::optional<LogTimestamp> DockerContainerLogs::lastTimestamp() const
{
    const std::scoped_lock lock(m_mutex);
    return m_lastTimestamp;
}

} // namespace Pallesk
