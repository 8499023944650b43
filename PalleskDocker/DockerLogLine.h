#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <optional>

namespace Pallesk {

// One line of a container's log: its text without stamp and line break, whether the container wrote it to
// standard error, and the instant of its stamp (UTC, millisecond precision of QDateTime) when it had one.
struct DockerLogLine {
    QString text;
    bool isError = false;
    std::optional<QDateTime> date;

    friend bool operator==(const DockerLogLine& a, const DockerLogLine& b)
    {
        return a.text == b.text && a.isError == b.isError && a.date == b.date;
    }
};

} // namespace Pallesk

Q_DECLARE_METATYPE(Pallesk::DockerLogLine)
