/*
 * Helpers for the local tests: running work on a thread with fewer privileges or its own mounts,
 * setting up mounts and fixture files, measuring sparse files and catching provider errors.
 * runOnThread is the base of the first group, because the changed user ids or mount namespace
 * belong to that one thread and end with it, leaving the test process as it was. The mount helpers
 * act on the calling thread's namespace, so they belong inside runWithPrivateMounts.
 */
#include "LocalTestSupport.h"

#include "LocalPath.h"

#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sched.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace Pallesk::Testing {

// An exception that leaves a std::thread ends the process, so it is kept and thrown again in the
// caller after the join. The join also keeps the captured locals alive for as long as the thread
// uses them.
void runOnThread(const std::function<void()>& work)
{
    std::exception_ptr error;
    std::thread([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
    }).join();
    if (error)
        std::rethrow_exception(error);
}

bool canDropPrivileges()
{
    return ::geteuid() == 0;
}

namespace {
// The order matters: groups first, user id last, because without root the thread may no longer
// change its groups. Real, effective and saved ids are all set, so there is no saved root id to
// return to.
void dropPrivilegesOfThisThread()
{
    // Raw system calls change the calling thread only; glibc's wrappers would change every thread.
    if (::syscall(SYS_setgroups, 0, nullptr) != 0 ||
        ::syscall(SYS_setresgid, unprivilegedId, unprivilegedId, unprivilegedId) != 0 ||
        ::syscall(SYS_setresuid, unprivilegedId, unprivilegedId, unprivilegedId) != 0)
        throw std::runtime_error(std::string("dropping privileges failed: ") + std::strerror(errno));
}

void makePrivateMountNamespace()
{
    if (::unshare(CLONE_NEWNS) != 0)
        throw std::runtime_error(std::string("unshare failed: ") + std::strerror(errno));
    // The new namespace starts as a copy whose mounts may still be shared with the old one. Making
    // them all private stops later mounts from spreading back to the rest of the system.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        throw std::runtime_error(std::string("making mounts private failed: ") + std::strerror(errno));
}
} // namespace

void runWithoutPrivileges(const std::function<void()>& work)
{
    runOnThread([&] {
        // Without root the work runs with the ids it already has.
        if (::geteuid() == 0)
            dropPrivilegesOfThisThread();
        work();
    });
}

bool canMakePrivateMounts()
{
    if (::geteuid() != 0)
        return false;
    bool possible = false;
    // Root alone is not enough, as in a container that lacks the needed capability, so the call is
    // tried for real. It affects only this short-lived thread.
    runOnThread([&] { possible = ::unshare(CLONE_NEWNS) == 0; });
    return possible;
}

void runWithPrivateMounts(const std::function<void()>& work)
{
    runOnThread([&] {
        makePrivateMountNamespace();
        work();
    });
}

void mountTmpfs(const QString& path, qint64 sizeInBytes, const QString& options)
{
    // Options follow the size after a comma: 4096 with "mode=0755" gives "size=4096,mode=0755".
    auto data = QStringLiteral("size=%1").arg(sizeInBytes);
    if (!options.isEmpty())
        data += QLatin1Char(',') + options;
    if (::mount("tmpfs", LocalPath::toBytes(path).constData(), "tmpfs", 0, data.toUtf8().constData()) != 0)
        throw std::runtime_error(std::string("mounting a tmpfs failed: ") + std::strerror(errno));
}

void bindMount(const QString& source, const QString& target)
{
    if (::mount(LocalPath::toBytes(source).constData(), LocalPath::toBytes(target).constData(), nullptr,
                MS_BIND, nullptr) != 0)
        throw std::runtime_error(std::string("bind mount failed: ") + std::strerror(errno));
}

void bindReadOnly(const QString& path)
{
    // Binding the path onto itself makes it a mount of its own. The remount that follows can then
    // make just that mount read-only and leave the file system beneath it writable.
    bindMount(path, path);
    if (::mount("none", LocalPath::toBytes(path).constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                nullptr) != 0)
        throw std::runtime_error(std::string("read-only remount failed: ") + std::strerror(errno));
}

// Returns standard output only. The exit code is -1 when the command could not be started or its
// shell did not exit normally.
QByteArray shellOutput(const QString& command, int* exitCode)
{
    FILE* pipe = ::popen(LocalPath::toBytes(command).constData(), "r");
    if (!pipe) {
        if (exitCode)
            *exitCode = -1;
        return {};
    }
    QByteArray output;
    char buffer[4096];
    size_t count = 0;
    // The output is read to its end before pclose, so a command with much output is not left
    // blocked on a full pipe or cut off.
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, qsizetype(count));
    const int status = ::pclose(pipe);
    if (exitCode)
        *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

QString shellQuote(const QString& text)
{
    auto quoted = text;
    // Nothing can be escaped inside single quotes, so each quote closes the text, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    quoted.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// A file that cannot be opened also gives an empty array, so an empty result does not prove that
// the file exists.
QByteArray fileContents(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeFileContents(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the fixture file " + path.toStdString());
    file.write(contents);
}

// The same size and seed give the same bytes. Whole 32-bit words are filled first and the rest
// byte by byte: for a size of 10, two words cover 8 bytes and the loop adds 2.
QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    const qsizetype words = size / 4;
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), words);
    for (qsizetype i = words * 4; i < size; ++i)
        bytes[i] = char(generator.generate());
    return bytes;
}

void writeSparseFile(const QString& path, qint64 size, const QList<QPair<qint64, QByteArray>>& data)
{
    const int fd =
        ::open(LocalPath::toBytes(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot make the sparse fixture " + path.toStdString());
    // Setting the length first makes the whole file a hole; only the given pieces are then written
    // as data.
    bool written = ::ftruncate(fd, size) == 0;
    // After the first failure the remaining writes are skipped, but the descriptor is still closed
    // before the throw.
    for (const auto& [offset, bytes] : data)
        written = written && ::pwrite(fd, bytes.constData(), bytes.size(), offset) == bytes.size();
    ::close(fd);
    if (!written)
        throw std::runtime_error("cannot fill the sparse fixture " + path.toStdString());
}

// Returns offset and length of each stretch of data, in file order; a file that cannot be opened
// gives an empty list. With 8192 bytes of hole and then 4096 of data, the result is one pair, 8192
// and 4096.
QList<QPair<qint64, qint64>> dataSpans(const QString& path)
{
    QList<QPair<qint64, qint64>> spans;
    const int fd = ::open(LocalPath::toBytes(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return spans;
    for (off_t offset = 0;;) {
        const off_t data = ::lseek(fd, offset, SEEK_DATA);
        const off_t hole = data < 0 ? -1 : ::lseek(fd, data, SEEK_HOLE);
        // Past the last data the first lseek fails, both values are -1 and the loop ends. The end
        // of the file counts as a hole, so data reaching it still forms a span.
        if (hole <= data)
            break;
        spans.append({data, hole - data});
        offset = hole;
    }
    ::close(fd);
    return spans;
}

qint64 allocatedBytes(const QString& path)
{
    struct stat status {};
    if (::lstat(LocalPath::toBytes(path).constData(), &status) != 0)
        return -1;
    // st_blocks counts units of 512 bytes whatever the file system's block size, so 8 means 4096
    // bytes. Holes are not counted.
    return qint64(status.st_blocks) * 512;
}

// Returns the provider error that the work throws, so that tests can compare it. ADD_FAILURE
// records a failure without leaving the function, so a substitute error is returned; the test
// still fails even if it expected operationFailed.
FileSystemProviderError providerErrorOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const FileSystemProviderError& error) {
        return error;
    } catch (const std::exception& other) {
        ADD_FAILURE() << "expected a provider error, got: " << other.what();
        return FileSystemProviderError::operationFailed({}, QStringLiteral("unexpected error"));
    }
    ADD_FAILURE() << "expected a provider error, nothing was thrown";
    return FileSystemProviderError::operationFailed({}, QStringLiteral("no error"));
}

} // namespace Pallesk::Testing
