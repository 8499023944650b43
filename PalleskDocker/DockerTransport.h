#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <chrono>
#include <memory>

namespace Pallesk {

// One reply of the engine: its status code, its headers (names lower-cased, the last of a repeated name wins)
// and its body after transfer decoding.
struct DockerResponse {
    int statusCode = 0;
    QByteArray body;
    QHash<QString, QString> headers;

    friend bool operator==(const DockerResponse& a, const DockerResponse& b)
    {
        return a.statusCode == b.statusCode && a.body == b.body;
    }
};

// How long an exchange may stay silent: queries answer at once; starting, stopping, removing and pruning may
// keep the engine quiet until the work ends (a stop waits for the container's own time-out first).
inline constexpr std::chrono::seconds dockerQuerySilence{60};
inline constexpr std::chrono::seconds dockerWorkSilence{600};

// One HTTP request (method and target, no body) per call, answered by the status code and body whatever the
// code. Throws DockerError::notRunning when the engine cannot be reached, noAnswer when no usable reply
// comes. Blocking; safe to call from many threads at once.
class DockerTransport {
public:
    virtual ~DockerTransport() = default;
    virtual DockerResponse send(const QString& method, const QString& path,
                                std::chrono::seconds silence = dockerQuerySilence) const = 0;
};

using DockerTransportPtr = std::shared_ptr<const DockerTransport>;

} // namespace Pallesk
