/*
 * Reads and replaces one file while remembering whether its present contents were understood.
 * read() sets a state and a flag; write() looks at the flag, moves the old file aside when it is
 * set, then clears it and replaces the whole file. The flag starts unset, so read() has to come
 * before write() for an unreadable file to be kept. markUnreadable() fits between the two, and
 * appendLines() uses none of this state.
 */
#include "StoredFile.h"

#include "LocalPath.h"
#include "RenameWithoutReplacing.h"
#include "UniqueFd.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pallesk {

namespace {

// Enough numbered names for one second's worth of kept files.
constexpr int maximumKeptAsideNumber = 1000;

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString notRegularReason()
{
    return QStringLiteral("It isn’t a regular file, so it’s left as it is.");
}

// Opens a path that stat() found to be a regular file, without waiting: a pipe or a device swapped in
// meanwhile is neither waited on nor kept open (the fstat after opening decides).
UniqueFd openRegularFile(const QByteArray& path, int flags, struct stat& status)
{
    // O_NOCTTY keeps a terminal opened here from becoming the process's controlling terminal.
    UniqueFd fd(::open(path.constData(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd)
        return fd;
    if (::fstat(fd.get(), &status) != 0)
        return UniqueFd();
    if (!S_ISREG(status.st_mode)) {
        // Callers recognise a path that isn't a regular file by this value.
        errno = EINVAL;
        return UniqueFd();
    }
    return fd;
}

// The file's bytes, at most limit of them; nothing when it holds more or a read fails.
std::optional<QByteArray> readBounded(int fd, qint64 expectedSize, qint64 limit)
{
    QByteArray data;
    // The extra byte leaves room for the read that reports the end: a 100-byte file gets a
    // 101-byte buffer, so it needs no growth. At the limit, that byte shows that the file holds
    // too much.
    data.resize(qsizetype(std::min<qint64>(expectedSize, limit) + 1));
    qint64 total = 0;
    for (;;) {
        if (total == data.size()) {
            if (total > limit)
                return std::nullopt;
            // Reached when the file holds more than expected: 101 bytes read grow the buffer to
            // 4298, or to limit + 1 if that is less. Growing before the next read also matters
            // because a read of zero bytes would look like the end.
            data.resize(qsizetype(std::min<qint64>(limit + 1, total * 2 + 4096)));
        }
        const auto count = ::read(fd, data.data() + total, size_t(data.size() - total));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            break;
        total += count;
    }
    if (total > limit)
        return std::nullopt;
    data.resize(qsizetype(total));
    return data;
}

void writeAll(int fd, const QByteArray& data, const QString& path)
{
    qsizetype done = 0;
    while (done < data.size()) {
        // write() may take only part: after 4 of 10 bytes, the next call starts at byte 4 with 6
        // left.
        const auto written = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            throw StoredFileError(StoredFileError::Kind::failed, path, systemReason(errno));
        done += written;
    }
}

// The whole file at once: a temporary file beside it, renamed over it (through a link, over its target).
void writeWhole(const QString& path, const QByteArray& data)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw StoredFileError(StoredFileError::Kind::failed, path,
                              QStringLiteral("Its folder couldn’t be created."));
    QSaveFile file(path);
    // commit() runs only once all bytes were accepted; until then the old file stays in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw StoredFileError(StoredFileError::Kind::failed, path, file.errorString());
}

} // namespace

StoredFile::StoredFile(QString path, qint64 sizeLimit) : m_path(std::move(path)), m_sizeLimit(sizeLimit) {}

std::optional<QByteArray> StoredFile::read()
{
    const QByteArray bytes = LocalPath::toBytes(m_path);
    // Set before anything can fail, so the early returns leave it on; only a missing file or a
    // complete read clears it.
    m_mustKeepAside = true;
    struct stat status {};
    if (::stat(bytes.constData(), &status) != 0) {
        m_state = errno == ENOENT ? State::missing : State::unreadable;
        m_mustKeepAside = m_state != State::missing;
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
        m_state = State::notRegularFile;
        return std::nullopt;
    }
    // The call refills status from the open descriptor, so the size compared below belongs to the
    // file actually opened.
    UniqueFd fd = openRegularFile(bytes, O_RDONLY, status);
    if (!fd) {
        m_state = errno == EINVAL ? State::notRegularFile : State::unreadable;
        return std::nullopt;
    }
    auto data =
        status.st_size > m_sizeLimit ? std::nullopt : readBounded(fd.get(), status.st_size, m_sizeLimit);
    if (!data) {
        m_state = State::unreadable;
        return std::nullopt;
    }
    m_state = State::read;
    m_mustKeepAside = false;
    return data;
}

void StoredFile::markUnreadable()
{
    // After a missing file there is nothing to keep, and after a failed read the flag is already
    // set.
    if (m_state != State::read)
        return;
    m_state = State::unreadable;
    m_mustKeepAside = true;
}

void StoredFile::write(const QByteArray& data)
{
    // Cleared first, so keptAsidePath() speaks of this call alone, even when it throws.
    m_keptAside.reset();
    struct stat status {};
    const bool exists = ::stat(LocalPath::toBytes(m_path).constData(), &status) == 0;
    if (!exists && errno != ENOENT)
        throw StoredFileError(StoredFileError::Kind::failed, m_path, systemReason(errno));
    if (exists && !S_ISREG(status.st_mode)) {
        warnLeftAlone();
        throw StoredFileError(StoredFileError::Kind::notRegularFile, m_path, notRegularReason());
    }
    // An empty file holds nothing to keep.
    if (exists && m_mustKeepAside && status.st_size > 0)
        keepAside();
    // If keepAside() throws, this line isn't reached and the next write tries again. Once the old
    // file is moved, a failure in writeWhole() must not cause a second move.
    m_mustKeepAside = false;
    writeWhole(m_path, data);
}

void StoredFile::keepAside()
{
    // Through a link, the file written over is its target: that one is kept, in its own folder.
    const QString target = LocalPath::resolved(m_path).value_or(m_path);
    const QFileInfo info(target);
    // Taken once, so the attempts differ only in their number.
    const QDateTime now = QDateTime::currentDateTime();
    for (int number = 1; number <= maximumKeptAsideNumber; ++number) {
        const QString kept = info.dir().filePath(keptAsideName(info.fileName(), now, number));
        // The rename itself tests whether the name is free: EEXIST leads to the next number, and
        // an earlier kept file is not replaced.
        const int error = renameWithoutReplacing(LocalPath::toBytes(target), LocalPath::toBytes(kept));
        if (error == 0) {
            m_keptAside = kept;
            qWarning("Pallesk couldn’t read “%s” and kept it as “%s”.", qPrintable(m_path), qPrintable(kept));
            return;
        }
        if (error != EEXIST)
            throw StoredFileError(StoredFileError::Kind::failed, m_path,
                                  QStringLiteral("It couldn’t be read, and it couldn’t be kept aside: %1")
                                      .arg(systemReason(error)));
    }
    throw StoredFileError(StoredFileError::Kind::failed, m_path,
                          QStringLiteral("It couldn’t be read, and there’s no free name to keep it aside."));
}

void StoredFile::warnLeftAlone()
{
    // Logged once per object, though write() throws each time.
    if (std::exchange(m_warnedLeftAlone, true))
        return;
    qWarning("“%s” isn’t a regular file, so Pallesk leaves it as it is and doesn’t save it.",
             qPrintable(m_path));
}

void StoredFile::appendLines(const QString& path, const QByteArray& text)
{
    const QByteArray bytes = LocalPath::toBytes(path);
    struct stat status {};
    if (::stat(bytes.constData(), &status) != 0) {
        if (errno != ENOENT)
            throw StoredFileError(StoredFileError::Kind::failed, path, systemReason(errno));
        writeWhole(path, text);
        return;
    }
    if (!S_ISREG(status.st_mode))
        throw StoredFileError(StoredFileError::Kind::notRegularFile, path, notRegularReason());
    // Reading is needed for the check of the last byte; O_APPEND puts the write at the end as it
    // is then.
    UniqueFd fd = openRegularFile(bytes, O_RDWR | O_APPEND, status);
    if (!fd) {
        if (errno == EINVAL)
            throw StoredFileError(StoredFileError::Kind::notRegularFile, path, notRegularReason());
        throw StoredFileError(StoredFileError::Kind::failed, path, systemReason(errno));
    }
    QByteArray appended = text;
    if (status.st_size > 0) {
        char last = 0;
        ssize_t count = 0;
        do
            count = ::pread(fd.get(), &last, 1, status.st_size - 1);
        while (count < 0 && errno == EINTR);
        if (count < 0)
            throw StoredFileError(StoredFileError::Kind::failed, path, systemReason(errno));
        // With "a\nb" in the file, the byte at offset 2 is 'b', so "c\n" is written as "\nc\n". An
        // empty file skips this check, having no last byte.
        if (count == 1 && last != '\n')
            appended.prepend('\n');
    }
    // One write, so the line feed and the lines land together at the end.
    writeAll(fd.get(), appended, path);
    // The bytes are handed over; a failure to close changes nothing.
    fd.reset();
}

QString StoredFile::keptAsideName(const QString& fileName, const QDateTime& at, int number)
{
    // Only the last dot counts: "a.tar.gz" splits into "a.tar" and ".gz". With number 2, "a.json"
    // becomes "a (unreadable, 2026-12-29 12-05-32, 2).json".
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A leading dot starts a hidden name, not a suffix.
    const bool hasSuffix = dot > 0;
    const QString base = hasSuffix ? fileName.left(dot) : fileName;
    const QString suffix = hasSuffix ? fileName.mid(dot) : QString();
    QString mark = QStringLiteral("unreadable, ") + at.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    if (number > 1)
        mark += QStringLiteral(", %1").arg(number);
    // All three are filled in by one call, so a "%2" inside the file name is not taken for a
    // placeholder.
    return QStringLiteral("%1 (%2)%3").arg(base, mark, suffix);
}

StoredFileError::StoredFileError(Kind kind, QString path, QString reason)
    : m_kind(kind), m_path(std::move(path)), m_reason(std::move(reason))
{}

QString StoredFileError::description() const
{
    // The reason is left out here because recoverySuggestion() returns it.
    return QStringLiteral("“%1” couldn’t be saved.").arg(m_path);
}

} // namespace Pallesk
