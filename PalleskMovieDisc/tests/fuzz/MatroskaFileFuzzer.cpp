// Fuzz target over the Matroska reader: any bytes, read as a file through positioned reads, must end in a
// result or none, never a crash, a hang or an allocation sized by the input. The seed corpus
// (matroska-corpus/: files from mkvmerge, hand-built structures, truncated and lying sizes) replays as a
// plain test on every run.
#include "MatroskaFile.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto file = Pallesk::MatroskaFile::read([&bytes](qint64 offset, qint64 count) {
        if (offset < 0 || offset >= bytes.size())
            return QByteArray();
        return bytes.mid(offset, count);
    });
    if (file) {
        // Touch every field so that a sanitizer sees any uninitialised value.
        volatile double sink = file->durationInSeconds;
        for (const auto& track : file->tracks)
            sink = sink + track.codec.size() + track.pixelWidth.value_or(0) + track.sampleRate.value_or(0);
    }
    return 0;
}
