// Fuzz target over the ZIP central-directory reader and the decryption of the links it finds: any bytes, as
// a file and as a directory buffer, must end in a summary, links, targets or an error, never a crash, a hang
// or an allocation sized by the input. The seed corpus (zip-directory-corpus/) replays as a plain test on
// every run.
#include "Error.h"
#include "ZipDirectory.h"
#include "ZipLinkDecryption.h"

#include <QString>

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Pallesk;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        (void)ZipDirectory::summarizeEntries(bytes);
    } catch (const Error&) {
    }
    try {
        (void)ZipDirectory::linksAmong(bytes);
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
    const QString path = QStringLiteral("/proc/self/fd/") + QString::number(fd);
    try {
        (void)ZipDirectory::read(path);
    } catch (const Error&) {
    }
    try {
        ZipLinkDecryption decryption(path, "pw");
        for (const ZipDirectory::Link& link : ZipDirectory::symbolicLinks(path))
            (void)decryption.next(link.name);
    } catch (const Error&) {
    }
    ::close(fd);
    return 0;
}
