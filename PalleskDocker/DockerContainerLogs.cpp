#include "DockerContainerLogs.h"

namespace Pallesk {

DockerContainerLogs::DockerContainerLogs(DockerEngine engine, QString containerID, Clock clock)
    : m_engine(std::move(engine)), m_containerID(std::move(containerID)), m_clock(std::move(clock))
{}

QList<DockerLogLine> DockerContainerLogs::readNewLines() { return {}; }
QString DockerContainerLogs::logsQuery() const { return {}; }
QString DockerContainerLogs::queryLocked() const { return {}; }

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
