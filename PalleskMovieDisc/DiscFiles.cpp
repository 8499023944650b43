/*
 * Reads files and folders through POSIX calls. Both folder listings run through listFolder, which
 * hands each entry to a visitor, while readWhole and regularFileSize work on a single path. A
 * failure comes back as an empty list or as no value, without the cause.
 */
#include "DiscFiles.h"

#include "DirectoryReader.h"
#include "LocalPath.h"
#include "UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pallesk::DiscFiles {

namespace {

// O_DIRECTORY makes the open fail for anything but a folder, so listFolder needs no separate test
// of the file type.
UniqueFd openFolder(const QString& folderPath)
{
    return UniqueFd(
        ::open(LocalPath::toBytes(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
}

template <class Visit> void listFolder(const QString& folderPath, Visit visit)
{
    auto fd = openFolder(folderPath);
    if (!fd)
        return;
    // The descriptor moves into the reader, so from here on it is reached through reader.fd().
    DirectoryReader reader(std::move(fd));
    if (!reader.isOpen())
        return;
    while (const dirent* entry = reader.next())
        visit(reader.fd(), entry->d_name);
}

} // namespace

std::optional<QByteArray> readWhole(const QString& path)
{
    // O_NONBLOCK so that a FIFO placed where a control file belongs cannot hold the read.
    UniqueFd fd(::open(LocalPath::toBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd)
        return std::nullopt;
    struct stat status {};
    // Asked of the open descriptor, so the file tested is the file read below; the size limit is
    // applied before the buffer is allocated.
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size >= wholeReadLimit)
        return std::nullopt;
    QByteArray data;
    data.resize(qsizetype(status.st_size));
    qsizetype filled = 0;
    while (filled < data.size()) {
        const auto got = ::read(fd.get(), data.data() + filled, size_t(data.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        // The file ended before the size fstat gave. Bytes added after that call are not read,
        // since the buffer keeps its size.
        if (got == 0)
            break;
        filled += got;
    }
    // A file that shrank while it was read is taken as far as it went.
    data.truncate(filled);
    return data;
}

QStringList entryNames(const QString& folderPath)
{
    QStringList names;
    listFolder(folderPath,
               [&](int, const char* name) { names.append(LocalPath::fromBytes(QByteArray(name))); });
    return names;
}

QList<SizedEntry> sizedEntries(const QString& folderPath)
{
    QList<SizedEntry> entries;
    listFolder(folderPath, [&](int folderFd, const char* name) {
        struct stat status {};
        // Flags of 0 follow links. The mode is looked at only after the call has succeeded, since
        // a failed one leaves nothing to judge.
        const bool regular = ::fstatat(folderFd, name, &status, 0) == 0 && S_ISREG(status.st_mode);
        entries.append({LocalPath::fromBytes(QByteArray(name)), regular ? qint64(status.st_size) : 0});
    });
    return entries;
}

std::optional<qint64> regularFileSize(const QString& path)
{
    struct stat status {};
    if (::stat(LocalPath::toBytes(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return qint64(status.st_size);
}

} // namespace Pallesk::DiscFiles
