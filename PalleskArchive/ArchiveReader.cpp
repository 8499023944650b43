#include "ArchiveReader.h"

#include "ArchiveError.h"
#include "LocalPath.h"
#include "ProviderPath.h"
#include "ZipLinkDecryption.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace Pallesk {

namespace {

bool isAscii(const char* text)
{
    for (; *text; ++text) {
        if (static_cast<unsigned char>(*text) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

std::unique_ptr<ArchiveReader> ArchiveReader::open(const QString& archivePath,
                                                   const std::optional<QString>& passphrase)
{
    struct archive* handle = archive_read_new();
    if (!handle)
        throw ArchiveError::toolFailed(QStringLiteral("The archive couldn’t be opened."));
    std::unique_ptr<ArchiveReader> reader(
        new ArchiveReader(handle, ProviderPath::lastComponent(archivePath)));
    archive_read_support_filter_all(handle);
    archive_read_support_format_all(handle);
    if (passphrase) {
        QByteArray bytes = passphrase->toUtf8();
        archive_read_add_passphrase(handle, bytes.constData());
        reader->m_links = std::make_unique<ZipLinkDecryption>(archivePath, bytes);
        bytes.fill('\0');
    }
    // Opened here, not by libarchive, so that stored members of a plain tar can be read straight from the
    // file (readChunk). Without blocking: a FIFO under an archive's name reads as an empty file.
    const int fd = ::open(LocalPath::toBytes(archivePath).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        throw ArchiveError::toolFailed(QStringLiteral("Failed to open '") + archivePath +
                                       QStringLiteral("': ") + QString::fromLocal8Bit(std::strerror(errno)));
    }
    reader->m_fd = fd;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (archive_read_open_fd(handle, fd, blockSize) != ARCHIVE_OK)
        reader->throwCurrentError();
    return reader;
}

ArchiveReader::ArchiveReader(struct archive* handle, QString archiveName)
    : m_handle(handle), m_archiveName(std::move(archiveName))
{}

ArchiveReader::~ArchiveReader()
{
    archive_read_free(m_handle);
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<ArchiveReader::Header> ArchiveReader::nextHeader()
{
    m_direct.reset();
    archive_entry* header = nullptr;
    const int status = archive_read_next_header(m_handle, &header);
    if (status == ARCHIVE_EOF)
        return std::nullopt;
    if (status < ARCHIVE_WARN)
        throwCurrentError();
    m_header = header;
    Header raw;
    // An ASCII name reads the same in every character set, so it needs no conversion to UTF-8 (which
    // libarchive makes through the locale).
    if (const char* bytes = archive_entry_pathname(header); bytes && isAscii(bytes)) {
        raw.name = QByteArray(bytes);
        raw.nameEncoding = Header::NameEncoding::ascii;
    } else if (const char* utf8 = archive_entry_pathname_utf8(header)) {
        raw.name = QByteArray(utf8);
        raw.nameEncoding = Header::NameEncoding::utf8;
    } else if (bytes) {
        raw.name = QByteArray(bytes);
        raw.nameEncoding = Header::NameEncoding::localBytes;
    }
    raw.fileType = archive_entry_filetype(header);
    if (archive_entry_size_is_set(header))
        raw.size = archive_entry_size(header);
    if (archive_entry_mtime_is_set(header))
        raw.modifiedSeconds = archive_entry_mtime(header);
    raw.mode = static_cast<quint16>(archive_entry_perm(header) & 07777);
    if (m_links && ZipLinkDecryption::appliesTo(m_handle, header))
        raw.linkDestination = decryptedLinkTarget(header);
    else if (const char* link = archive_entry_symlink_utf8(header))
        raw.linkDestination = QByteArray(link);
    if (const char* target = archive_entry_hardlink_utf8(header))
        raw.hardLinkTarget = QByteArray(target);
    raw.isEncrypted = archive_entry_is_encrypted(header) != 0;
    raw.canBeDecrypted = (archive_format(m_handle) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ZIP;
    return raw;
}

std::optional<ArchiveReader::Entry> ArchiveReader::entryOf(const Header& header)
{
    std::optional<QString> path;
    switch (header.nameEncoding) {
    case Header::NameEncoding::none:
        return std::nullopt;
    case Header::NameEncoding::ascii:
        path = normalizedEntryPath(QString::fromLatin1(header.name));
        break;
    case Header::NameEncoding::utf8:
        path = normalizedEntryPath(QString::fromUtf8(header.name));
        break;
    case Header::NameEncoding::localBytes:
        path = normalizedEntryPath(LocalPath::fromBytes(header.name));
        break;
    }
    if (!path)
        return std::nullopt;
    Entry entry;
    entry.path = std::move(*path);
    entry.kind = header.fileType == AE_IFLNK   ? Entry::Kind::symbolicLink
                 : header.fileType == AE_IFDIR ? Entry::Kind::directory
                                               : Entry::Kind::file;
    if (entry.kind == Entry::Kind::file)
        entry.sizeInBytes = header.size;
    if (header.modifiedSeconds)
        entry.modifiedAt = QDateTime::fromSecsSinceEpoch(*header.modifiedSeconds, Qt::UTC);
    entry.mode = header.mode;
    if (header.linkDestination)
        entry.linkDestination = QString::fromUtf8(*header.linkDestination);
    if (header.hardLinkTarget && entry.kind == Entry::Kind::file)
        entry.hardLinkTarget = normalizedEntryPath(QString::fromUtf8(*header.hardLinkTarget));
    entry.isEncrypted = header.isEncrypted;
    entry.canBeDecrypted = header.canBeDecrypted;
    return entry;
}

std::optional<ArchiveReader::Entry> ArchiveReader::nextEntry()
{
    while (auto header = nextHeader()) {
        auto entry = entryOf(*header);
        if (!entry)
            continue;
        entry->ordinal = m_nextOrdinal++;
        m_direct = directData(m_header, *entry);
        return entry;
    }
    return std::nullopt;
}

std::optional<ArchiveReader::DirectData> ArchiveReader::directData(archive_entry* header,
                                                                   const Entry& entry) const
{
    // A regular file stored whole in an uncompressed tar lies in the file as it is, from the position the
    // header ends at: it is read with one copy (the kernel's) instead of two.
    if (entry.kind != Entry::Kind::file || !entry.sizeInBytes || *entry.sizeInBytes <= 0 ||
        archive_entry_filetype(header) != AE_IFREG || archive_entry_hardlink(header) ||
        archive_entry_sparse_count(header) > 0 || archive_filter_count(m_handle) != 1 ||
        archive_filter_code(m_handle, 0) != ARCHIVE_FILTER_NONE ||
        (archive_format(m_handle) & ARCHIVE_FORMAT_BASE_MASK) != ARCHIVE_FORMAT_TAR)
        return std::nullopt;
    return DirectData{archive_filter_bytes(m_handle, 0), *entry.sizeInBytes};
}

QByteArray ArchiveReader::readDirectChunk()
{
    const qint64 wanted = std::min<qint64>(blockSize, m_direct->remaining);
    if (wanted <= 0)
        return {};
    if (!m_buffer.isDetached() || m_buffer.capacity() < blockSize)
        m_buffer = QByteArray(blockSize, Qt::Uninitialized);
    m_buffer.resize(wanted);
    qint64 done = 0;
    while (done < wanted) {
        const ssize_t count =
            ::pread(m_fd, m_buffer.data() + done, size_t(wanted - done), m_direct->offset + done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw ArchiveError::toolFailed(QString::fromLocal8Bit(std::strerror(errno)));
        if (count == 0)
            throw ArchiveError::toolFailed(QStringLiteral("Truncated tar archive"));
        done += count;
    }
    m_direct->offset += wanted;
    m_direct->remaining -= wanted;
    return m_buffer;
}

QByteArray ArchiveReader::readChunk()
{
    if (m_direct)
        return readDirectChunk();
    // The buffer of the chunk before is used again once its reader let go of it; a chunk that is still held
    // stays as it is and the next one gets a fresh buffer.
    if (!m_buffer.isDetached() || m_buffer.capacity() < blockSize)
        m_buffer = QByteArray(blockSize, Qt::Uninitialized);
    else
        m_buffer.resize(blockSize);
    const la_ssize_t count = archive_read_data(m_handle, m_buffer.data(), static_cast<size_t>(blockSize));
    // Data of an encrypted member that does not check out (a ZIP member's CRC, a deflated member that fails
    // to decompress) was read with a wrong password that passed the one byte ZIP's encryption checks it with
    // (one in 256 do).
    if (count < 0 && m_header) {
        const char* message = archive_error_string(m_handle);
        if (failureMeansWrongPassword(count == ARCHIVE_WARN, message ? QString::fromUtf8(message) : QString(),
                                      [&] { return archive_entry_is_data_encrypted(m_header) != 0; }))
            throw ArchiveError::passwordRequired(m_archiveName);
    }
    if (count < 0)
        throwCurrentError();
    m_buffer.truncate(static_cast<qsizetype>(count));
    return m_buffer;
}

std::optional<QString> ArchiveReader::normalizedEntryPath(const QString& storedName)
{
    // One scan: a name that is already clean (the usual case) comes back as it is, without copies; one
    // with empty or "." components (a leading "./" is common) is built once into a string of its size.
    const QStringView name(storedName);
    const qsizetype size = name.size();
    QString cleaned;
    bool isClean = true;
    bool isFirst = true;
    qsizetype start = 0;
    while (start <= size) {
        qsizetype end = name.indexOf(u'/', start);
        if (end < 0)
            end = size;
        const QStringView piece = name.sliced(start, end - start);
        if (piece.isEmpty() || piece == u".") {
            if (isClean) {
                isClean = false;
                cleaned.reserve(size);
                cleaned.append(name.first(std::max<qsizetype>(start - 1, 0)));
            }
        } else {
            if (piece == u".." || piece.contains(QChar(0)))
                return std::nullopt;
            if (isFirst && piece == u"__MACOSX")
                return std::nullopt;
            if (!isClean) {
                if (!cleaned.isEmpty())
                    cleaned.append(u'/');
                cleaned.append(piece);
            }
            isFirst = false;
        }
        start = end + 1;
    }
    if (isFirst)
        return std::nullopt;
    if (isClean)
        return storedName;
    return cleaned;
}

std::optional<QByteArray> ArchiveReader::decryptedLinkTarget(archive_entry* header)
{
    const char* name = archive_entry_pathname(header);
    ZipLinkDecryption::Target target = m_links->next(QByteArray(name ? name : ""));
    switch (target.outcome) {
    case ZipLinkDecryption::Outcome::decrypted:
        return std::move(target.bytes);
    case ZipLinkDecryption::Outcome::wrongPassword:
        throw ArchiveError::passwordRequired(m_archiveName);
    case ZipLinkDecryption::Outcome::unreadable:
        break;
    }
    return std::nullopt;
}

void ArchiveReader::throwCurrentError() const
{
    const char* message = archive_error_string(m_handle);
    const QString text =
        message ? QString::fromUtf8(message) : QStringLiteral("The archive couldn’t be read.");
    if (text.contains(QLatin1String("passphrase"), Qt::CaseInsensitive))
        throw ArchiveError::passwordRequired(m_archiveName);
    throw ArchiveError::toolFailed(text);
}

} // namespace Pallesk
