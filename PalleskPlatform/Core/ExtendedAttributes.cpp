/*
 * Reads, writes and lists extended attributes by path, and reads them relative to an open folder.
 * The l-variants of the calls act on a symbolic link itself, not on its target. Reads try a stack
 * buffer first and need a second round only for larger values. getAt() prefers the relative system
 * call and falls back to get() with a joined path, remembering for the whole process when the call
 * is refused.
 */
#include "ExtendedAttributes.h"

#include "LocalPath.h"

#include <QDir>
#include <QTemporaryFile>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace Pallesk::ExtendedAttributes {

std::optional<QByteArray> get(const QString& path, const QString& name, qint64 maxSize)
{
    return get(LocalPath::toBytes(path), name.toUtf8().constData(), maxSize);
}

std::optional<QByteArray> get(const QByteArray& file, const char* attribute, qint64 maxSize)
{
    // Most values fit this buffer; only larger ones need their size asked first.
    char small[1024];
    const ssize_t direct = ::lgetxattr(file.constData(), attribute, small, sizeof small);
    if (direct >= 0)
        return direct > maxSize ? std::nullopt : std::optional<QByteArray>(QByteArray(small, direct));
    // ERANGE means the value is larger than the buffer; any other error, such as a missing
    // attribute, reads as absent.
    if (errno != ERANGE)
        return std::nullopt;
    const ssize_t size = ::lgetxattr(file.constData(), attribute, nullptr, 0);
    if (size < 0 || size > maxSize)
        return std::nullopt;
    QByteArray value(size, Qt::Uninitialized);
    const ssize_t read = ::lgetxattr(file.constData(), attribute, value.data(), value.size());
    // A value that changed size between the two calls is taken as unreadable.
    if (read != size)
        return std::nullopt;
    return value;
}

namespace {

// getxattrat(2), Linux 6.13 and later; older C libraries name neither the call nor its arguments.
constexpr long getxattratCall = 464;

// Memory layout the kernel expects: 8 + 4 + 4 = 16 bytes, with the buffer's address held as an
// integer. The size is passed along with the call.
struct XattrArguments {
    quint64 value;
    quint32 size;
    quint32 flags;
};

// Guards no other data, so relaxed access is enough: a thread that sees the old value just makes
// one more refused call.
std::atomic<bool> getxattratMissing{false};

ssize_t getRelative(int directoryFd, const char* entryName, const char* attribute, void* buffer, size_t size)
{
    XattrArguments arguments{quint64(reinterpret_cast<quintptr>(buffer)), quint32(size), 0};
    return ::syscall(getxattratCall, directoryFd, entryName, AT_SYMLINK_NOFOLLOW, attribute, &arguments,
                     sizeof arguments);
}

} // namespace

std::optional<QByteArray> getAt(int directoryFd, const QByteArray& folderPrefix, const char* entryName,
                                const char* attribute, qint64 maxSize)
{
    // Joined without a separator, so folderPrefix must end with a slash: "/a/" and "b" give
    // "/a/b". It is a lambda so that the string is built only on the fallback routes.
    const auto file = [&] { return folderPrefix + entryName; };
    if (getxattratMissing.load(std::memory_order_relaxed))
        return get(file(), attribute, maxSize);
    char small[1024];
    const ssize_t direct = getRelative(directoryFd, entryName, attribute, small, sizeof small);
    if (direct >= 0)
        return direct > maxSize ? std::nullopt : std::optional<QByteArray>(QByteArray(small, direct));
    if (errno == ENOSYS || errno == EPERM) {
        // Kernels without the call, or filters refusing it: the whole path always works.
        getxattratMissing.store(true, std::memory_order_relaxed);
        return get(file(), attribute, maxSize);
    }
    // Rare large values take the path route, which asks for the size first.
    if (errno != ERANGE)
        return std::nullopt;
    return get(file(), attribute, maxSize);
}

// Creates the attribute or replaces it, as the flags are 0. Answers 0 on success, else the errno
// value.
int set(const QString& path, const QString& name, const QByteArray& value)
{
    const auto file = LocalPath::toBytes(path);
    const auto attribute = name.toUtf8();
    if (::lsetxattr(file.constData(), attribute.constData(), value.constData(), value.size(), 0) != 0)
        return errno;
    return 0;
}

int remove(const QString& path, const QString& name)
{
    const auto file = LocalPath::toBytes(path);
    const auto attribute = name.toUtf8();
    // An attribute that is already absent counts as removed.
    if (::lremovexattr(file.constData(), attribute.constData()) != 0)
        return errno == ENODATA ? 0 : errno;
    return 0;
}

QStringList names(const QString& path)
{
    const auto file = LocalPath::toBytes(path);
    // The list can grow between asking its size and reading it, which gives ERANGE; the size is
    // then asked again, three tries in all before the answer is empty.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = ::llistxattr(file.constData(), nullptr, 0);
        if (size <= 0)
            return {};
        QByteArray buffer(size, Qt::Uninitialized);
        const ssize_t read = ::llistxattr(file.constData(), buffer.data(), buffer.size());
        if (read < 0) {
            if (errno == ERANGE)
                continue;
            return {};
        }
        QStringList result;
        // Each name ends with a null byte, so "user.a\0user.b\0" splits into two names and an
        // empty piece, which is skipped. left(read) drops unfilled bytes if the list shrank.
        for (const auto& entry : buffer.left(read).split('\0')) {
            if (!entry.isEmpty())
                result.append(QString::fromUtf8(entry));
        }
        return result;
    }
    return {};
}

bool supportsUserAttributes(const QString& folder)
{
    // Tests by really setting an attribute on a temporary file, which is deleted with probe. A
    // folder where no file can be created answers false.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".xattr-probe-XXXXXX")));
    if (!probe.open())
        return false;
    return set(probe.fileName(), QStringLiteral("user.pallesk.probe"), QByteArrayLiteral("1")) == 0;
}

} // namespace Pallesk::ExtendedAttributes
