// Feeds arbitrary bytes to the reply parser and the answer decoders: they may refuse them, never crash, hang
// or allocate by what the bytes announce.
#include "DockerEngineRecords.h"
#include "DockerError.h"
#include "UnixSocketTransport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Pallesk;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray body = bytes;
    try {
        body = UnixSocketTransport::parseResponse(bytes).body;
    } catch (const DockerError&) {
    }
    try {
        (void)UnixSocketTransport::decodeChunked(bytes);
    } catch (const DockerError&) {
    }
    try {
        (void)DockerSystemUsage::decode(body);
    } catch (const DockerDecodingError&) {
    }
    try {
        (void)DockerContainerDetails::decode(body);
    } catch (const DockerDecodingError&) {
    }
    try {
        (void)DockerImageDetails::decode(body);
    } catch (const DockerDecodingError&) {
    }
    return 0;
}
