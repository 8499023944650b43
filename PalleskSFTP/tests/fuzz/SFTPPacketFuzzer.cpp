// Feeds arbitrary bytes to the framer and the reply decoder: they may refuse them, never crash or hang.
#include "SFTPPackets.h"
#include "SFTPProtocolError.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Pallesk;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        (void)decodePacket(bytes);
    } catch (const SFTPProtocolError&) {
    }
    SFTPPacketFramer framer;
    try {
        // The same bytes as a stream of framed packets, delivered in two pieces.
        framer.append(bytes.left(bytes.size() / 2));
        while (auto packet = framer.nextPacket())
            (void)decodePacket(*packet);
        framer.append(bytes.mid(bytes.size() / 2));
        while (auto packet = framer.nextPacket()) {
            try {
                (void)decodePacket(*packet);
            } catch (const SFTPProtocolError&) {
            }
        }
    } catch (const SFTPProtocolError&) {
    }
    return 0;
}
