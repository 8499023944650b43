/*
 * Adds up files and bytes by walking a folder tree depth-first, each entry looked up relative to
 * its open parent folder. measure() handles the top item itself and hands a folder to a Tally,
 * whose running totals and set of seen hard links are shared by the whole recursion. Errors leave
 * as exceptions, so a partial total is never returned.
 */
#include "LocalTransferMeasure.h"

#include "CancellationToken.h"
#include "DirectoryReader.h"
#include "Error.h"
#include "LocalPath.h"
#include "MakeProviderError.h"

#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace Pallesk::LocalTransferMeasure {

namespace {

class Tally {
public:
    void add(const struct stat& status)
    {
        // Counted before the hard link check: a 10-byte file with two names in the tree gives 2
        // files but 10 bytes.
        ++m_measure.files;
        if (status.st_nlink > 1 && !m_linked.insert({status.st_dev, status.st_ino}).second)
            return;
        m_measure.bytes += status.st_size;
    }

    void addFolder(UniqueFd fd, const QByteArray& path)
    {
        if (m_token.isCancelled())
            throw CancellationError();
        DirectoryReader reader(std::move(fd));
        if (!reader.isOpen())
            fail(reader.error(), path);
        while (const dirent* entry = reader.next()) {
            const auto child = path + '/' + entry->d_name;
            struct stat status {};
            if (::fstatat(reader.fd(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                // The entry vanished after its name was read, so it no longer counts.
                if (errno == ENOENT)
                    continue;
                fail(errno, child);
            }
            if (!S_ISDIR(status.st_mode)) {
                add(status);
                continue;
            }
            // O_NOFOLLOW and O_DIRECTORY make this fail if the entry was swapped for a link or a
            // file since the lookup.
            UniqueFd folder(
                ::openat(reader.fd(), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!folder)
                fail(errno, child);
            addFolder(std::move(folder), child);
        }
        // A null entry ends the loop on a read failure as well as at the end of the folder; only
        // error() tells them apart.
        if (reader.error() != 0)
            fail(reader.error(), path);
    }

    [[nodiscard]] TransferMeasure result() const { return m_measure; }

private:
    [[noreturn]] static void fail(int error, const QByteArray& path)
    {
        throw posixProviderError(error, LocalPath::fromBytes(path));
    }

    CancellationToken m_token = CurrentCancellation::token();
    TransferMeasure m_measure;
    // Inode numbers are unique only within one file system, hence the device beside them.
    std::set<std::pair<dev_t, ino_t>> m_linked;
};

} // namespace

TransferMeasure measure(const QString& path)
{
    const auto bytes = LocalPath::toBytes(path);
    Tally tally;
    struct stat status {};
    if (::lstat(bytes.constData(), &status) != 0)
        throw posixProviderError(errno, path);
    if (!S_ISDIR(status.st_mode)) {
        tally.add(status);
        return tally.result();
    }
    UniqueFd folder(::open(bytes.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder)
        throw posixProviderError(errno, path);
    tally.addFolder(std::move(folder), bytes);
    return tally.result();
}

} // namespace Pallesk::LocalTransferMeasure
