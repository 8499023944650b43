/*
 * Turns a target path into a short text entry and back, with file access layered on top. Creation
 * writes the output of contents() to a new file; reading loads the bytes, parses them with
 * targetPath(), and resolveFolder() then tests the result on disk. The writing side throws on
 * failure, while the reading side answers with an absent value.
 */
#include "AliasFile.h"

#include "LocalPath.h"
#include "MakeProviderError.h"
#include "ProviderPath.h"
#include "UniqueFd.h"

#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pallesk::AliasFile {

namespace {

// A file of more than 65536 bytes is not taken for an alias, which bounds the buffer read()
// allocates.
constexpr qint64 maximumEntrySize = 64 * 1024;

QByteArray fileURL(const QString& path)
{
    return QByteArrayLiteral("file://") + LocalPath::toBytes(path).toPercentEncoding("/");
}

// Desktop-entry string escapes for a value written on one line.
QByteArray escapedValue(const QByteArray& value)
{
    QByteArray escaped;
    for (const char character : value) {
        switch (character) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\t':
            escaped += "\\t";
            break;
        default:
            escaped += character;
        }
    }
    return escaped;
}

void writeAll(int fd, const QByteArray& bytes, const QString& path)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        // One call may take fewer bytes than offered, so the loop goes on from the count so far;
        // an interrupted call is simply repeated.
        const auto count = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throw posixProviderError(errno, path);
        }
        written += count;
    }
}

} // namespace

QByteArray contents(const QString& targetPath)
{
    const QString name = ProviderPath::lastComponent(targetPath);
    QByteArray text = "[Desktop Entry]\nType=Link\n";
    text += "Name=" + escapedValue(LocalPath::toBytes(name)) + '\n';
    text += "URL=" + fileURL(targetPath) + '\n';
    return text;
}

std::optional<QString> targetPath(const QByteArray& contents)
{
    bool inEntry = false;
    bool isLink = false;
    std::optional<QByteArray> url;
    bool sawGroup = false;
    for (const QByteArray& rawLine : contents.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            // The main group must come first.
            if (!sawGroup && line != "[Desktop Entry]")
                return std::nullopt;
            sawGroup = true;
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!sawGroup)
            return std::nullopt;
        if (!inEntry)
            continue;
        const auto equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        // The last Type decides, but the first URL is kept.
        if (key == "Type")
            isLink = value == "Link";
        else if (key == "URL" && !url)
            url = value;
    }
    if (!isLink || !url || !url->startsWith("file://"))
        return std::nullopt;
    QByteArray rest = url->mid(7);
    // file://localhost/path names this computer too.
    if (rest.startsWith("localhost/"))
        rest = rest.mid(9);
    if (!rest.startsWith('/'))
        return std::nullopt;
    const QByteArray path = QByteArray::fromPercentEncoding(rest);
    // Tested after decoding, because "%00" becomes a NUL only then and would cut the path short in
    // system calls.
    if (path.contains('\0'))
        return std::nullopt;
    return ProviderPath::normalize(LocalPath::fromBytes(path));
}

void create(const QString& aliasPath, const QString& targetPath)
{
    const QByteArray bytes = LocalPath::toBytes(aliasPath);
    // O_EXCL tests for an existing item and creates the file in one step. The cleanup below is
    // reached only after this succeeded, so it cannot remove an item that was there before.
    UniqueFd fd(::open(bytes.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!fd.isValid())
        throw posixProviderError(errno, aliasPath);
    try {
        writeAll(fd.get(), contents(targetPath), aliasPath);
        if (::fsync(fd.get()) != 0)
            throw posixProviderError(errno, aliasPath);
    } catch (...) {
        // Never leave a half-written alias behind.
        ::unlink(bytes.constData());
        throw;
    }
}

std::optional<QString> read(const QString& path)
{
    const QByteArray bytes = LocalPath::toBytes(path);
    // O_NONBLOCK keeps the open from waiting on a pipe without a writer, which fstat then rules
    // out. With O_NOFOLLOW a symbolic link at path is not read as an alias.
    UniqueFd fd(::open(bytes.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!fd.isValid())
        return std::nullopt;
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maximumEntrySize)
        return std::nullopt;
    QByteArray text(qsizetype(status.st_size), Qt::Uninitialized);
    qint64 done = 0;
    while (done < text.size()) {
        const auto count = ::read(fd.get(), text.data() + done, size_t(text.size() - done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        done += count;
    }
    // The file may have shrunk since fstat; cutting to the bytes read keeps uninitialized ones out
    // of the parser.
    text.truncate(qsizetype(done));
    return targetPath(text);
}

std::optional<QString> resolveFolder(const QString& path)
{
    const auto target = read(path);
    if (!target)
        return std::nullopt;
    struct stat status {};
    // stat follows links, so a target that is a symbolic link to a folder counts as a folder.
    if (::stat(LocalPath::toBytes(*target).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return std::nullopt;
    return target;
}

} // namespace Pallesk::AliasFile
