/*
 * Stores each sign-on token as one JSON file and finds it again by a name computed from the
 * settings. read and save both go through filePath, so they agree on the file as long as the
 * settings give the same key. save makes the folders first, writes and flushes a temporary file
 * beside the target, and only then renames it, so the order of its steps matters.
 */
#include "AWSSSOTokenCache.h"

#include "LocalPath.h"
#include "MakeProviderError.h"
#include "SignatureHashes.h"
#include "UniqueFd.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pallesk {

namespace {

// Creates the folder and its missing parents, new ones owner-only.
void makeFolders(const QString& directory)
{
    // cleanPath drops doubled and trailing slashes, so the loop below meets no empty piece.
    const QByteArray path = LocalPath::toBytes(QDir::cleanPath(directory));
    // The search starts at 1 to step over the leading slash. "/home/u/.aws" gives "/home",
    // "/home/u" and, once no slash is left, the whole path.
    for (qsizetype slash = path.indexOf('/', 1);; slash = path.indexOf('/', slash + 1)) {
        const QByteArray prefix = slash < 0 ? path : path.left(slash);
        // EEXIST counts as success and leaves the mode of that folder as it was.
        if (::mkdir(prefix.constData(), 0700) != 0 && errno != EEXIST)
            throw posixProviderError(errno, LocalPath::fromBytes(prefix));
        if (slash < 0)
            break;
    }
}

// write may take fewer bytes than offered, so the loop goes on from the count already done, and a
// signal that interrupts it only causes another try. The path serves only the error.
void writeAll(int fd, const QByteArray& bytes, const QString& path)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            throw posixProviderError(errno, path);
        done += written;
    }
}

} // namespace

AWSSSOTokenCache::AWSSSOTokenCache(QString directory) : m_directory(std::move(directory)) {}

QString AWSSSOTokenCache::defaultDirectory()
{
    return QDir::homePath() + QStringLiteral("/.aws/sso/cache");
}

// Settings with the same session name share one file, whatever their start URLs are. SHA-1 gives
// 40 hexadecimal digits, so slashes and colons of a URL never reach the file name.
QString AWSSSOTokenCache::filePath(const AWSSSOSettings& settings) const
{
    const QString key = settings.sessionName.value_or(settings.startURL);
    return m_directory + u'/' + hexString(SignatureHashes::sha1(key.toUtf8())) + QStringLiteral(".json");
}

std::optional<AWSSSOCachedToken> AWSSSOTokenCache::read(const AWSSSOSettings& settings) const
{
    QFile file(filePath(settings));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return AWSSSOCachedToken::fromJson(file.readAll());
}

void AWSSSOTokenCache::save(const AWSSSOCachedToken& token, const AWSSSOSettings& settings) const
{
    makeFolders(m_directory);
    const QString target = filePath(settings);
    // The temporary file lies in the target's folder because rename can't cross file systems.
    // mkstemp writes the final name over the X characters in this buffer, which rename and unlink
    // use later.
    QByteArray temporary = LocalPath::toBytes(m_directory) + "/.pallesk-token-XXXXXX";
    // mkstemp creates the file exclusively with mode 0600.
    UniqueFd fd(::mkstemp(temporary.data()));
    if (!fd)
        throw posixProviderError(errno, target);
    // From here the temporary file exists, so a failure removes it before the error goes on to the
    // caller. The old token file stays untouched until the rename succeeds.
    try {
        writeAll(fd.get(), token.toJson(), target);
        // The chain stops at the first failing call, so errno still belongs to that call. The
        // flush comes before the rename so that the new name doesn't point to contents that
        // haven't reached the disk.
        if (::fchmod(fd.get(), 0600) != 0 || ::fsync(fd.get()) != 0 || fd.close() != 0)
            throw posixProviderError(errno, target);
        // rename swaps the file in one step: a reader sees the old token or the new one, never
        // half of either.
        if (::rename(temporary.constData(), LocalPath::toBytes(target).constData()) != 0)
            throw posixProviderError(errno, target);
    } catch (...) {
        ::unlink(temporary.constData());
        throw;
    }
}

} // namespace Pallesk
