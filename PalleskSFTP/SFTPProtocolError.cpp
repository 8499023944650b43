#include "SFTPProtocolError.h"

namespace Pallesk {

SFTPProtocolError SFTPProtocolError::unsupportedVersion(quint32 version)
{
    return {Kind::unsupportedVersion, version};
}

SFTPProtocolError SFTPProtocolError::malformedPacket()
{
    return {Kind::malformedPacket, 0};
}

SFTPProtocolError SFTPProtocolError::unexpectedResponse()
{
    return {Kind::unexpectedResponse, 0};
}

QString SFTPProtocolError::description() const
{
    switch (m_kind) {
    case Kind::unsupportedVersion:
        return QStringLiteral("The server speaks SFTP version %1, which Pallesk doesn’t support.")
            .arg(m_version);
    case Kind::malformedPacket:
        return QStringLiteral("The server sent a malformed SFTP packet.");
    case Kind::unexpectedResponse:
        return QStringLiteral("The server sent an unexpected SFTP response.");
    }
    return {};
}

} // namespace Pallesk
