// Feeds arbitrary bytes to the FLAC block splitter, the picture parser and the JPEG size reader, the parts
// that read lengths out of files: they may refuse the bytes, never read past them, crash or hang.
#include "FLACCoverReader.h"
#include "FLACTagWriter.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Pallesk;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto parsed = FLACTagWriter::parseBlocks(bytes)) {
        for (const auto& block : parsed->blocks) {
            if (block.type == FLACTagWriter::picture)
                (void)FLACCoverReader::parsePicture(block.body);
        }
        (void)FLACTagWriter::assemble(parsed->blocks, parsed->audio);
    }
    (void)FLACCoverReader::parsePicture(bytes);
    (void)FLACTagWriter::imagePixelSize(bytes);
    return 0;
}
