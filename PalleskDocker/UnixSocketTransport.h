#pragma once

#include "DockerTransport.h"

#include <QByteArrayView>

namespace Pallesk {

// HTTP/1.1 over the engine's Unix-domain socket: a new connection per request ("Connection: close"), the
// reply read to the end of the stream and parsed whole. No state between requests.
class UnixSocketTransport final : public DockerTransport {
public:
    explicit UnixSocketTransport(QString socketPath) : m_socketPath(std::move(socketPath)) {}

    [[nodiscard]] const QString& socketPath() const { return m_socketPath; }

    DockerResponse send(const QString& method, const QString& path,
                        std::chrono::seconds silence = dockerQuerySilence) const override;

    // The request text sent for a method and target.
    [[nodiscard]] static QByteArray requestBytes(const QString& method, const QString& path);
    // Status line, headers and body of a whole reply; noAnswer when it is not one.
    [[nodiscard]] static DockerResponse parseResponse(QByteArrayView reply);
    // A body in chunked transfer encoding, decoded; noAnswer when it is malformed. A body that ends without
    // its last (empty) chunk gives what came.
    [[nodiscard]] static QByteArray decodeChunked(QByteArrayView body);

    // The most a reply may hold; a larger one counts as no usable answer.
    static constexpr qsizetype maximumReplySize = qsizetype(512) * 1024 * 1024;

private:
    QString m_socketPath;
};

} // namespace Pallesk
