#pragma once

#include "Error.h"

#include <QtGlobal>

namespace Pallesk {

// The server broke the SFTP protocol: a version we cannot speak, a packet too short for its fields, or a
// packet type we never asked for.
class SFTPProtocolError : public Error {
public:
    enum class Kind { unsupportedVersion, malformedPacket, unexpectedResponse };

    [[nodiscard]] static SFTPProtocolError unsupportedVersion(quint32 version);
    [[nodiscard]] static SFTPProtocolError malformedPacket();
    [[nodiscard]] static SFTPProtocolError unexpectedResponse();

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] quint32 version() const { return m_version; }
    [[nodiscard]] QString description() const override;

    friend bool operator==(const SFTPProtocolError& a, const SFTPProtocolError& b)
    {
        return a.m_kind == b.m_kind && a.m_version == b.m_version;
    }

private:
    SFTPProtocolError(Kind kind, quint32 version) : m_kind(kind), m_version(version) {}

    Kind m_kind;
    quint32 m_version;
};

} // namespace Pallesk
