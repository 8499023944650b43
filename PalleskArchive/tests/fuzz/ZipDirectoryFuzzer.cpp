// Fuzz target over the ZIP central-directory reader: any bytes, as a file and as a directory buffer, must
// end in a summary or an error, never a crash, a hang or an allocation sized by the input. The seed corpus
// (zip-directory-corpus/) replays as a plain test on every run.
#include "Error.h"
#include "ZipDirectory.h"

#include <QString>

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Pallesk;
    try {
        (void)ZipDirectory::summarizeEntries(
            QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const Error&) {
    }
    const int fd = ::memfd_create("zip-directory-fuzz", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    for (size_t written = 0; written < size;) {
        const ssize_t count = ::write(fd, data + written, size - written);
        if (count <= 0)
            break;
        written += size_t(count);
    }
    try {
        (void)ZipDirectory::read(QStringLiteral("/proc/self/fd/") + QString::number(fd));
    } catch (const Error&) {
    }
    ::close(fd);
    return 0;
}
