#include "ZipDirectory.h"

#include "LocalPath.h"
#include "MakeProviderError.h"
#include "UniqueFd.h"

#include <QByteArray>

#include <cerrno>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace Pallesk {

namespace {

constexpr quint64 endSignature = 0x06054B50;
constexpr quint64 zip64LocatorSignature = 0x07064B50;
constexpr quint64 zip64EndSignature = 0x06064B50;
constexpr quint64 fileHeaderSignature = 0x02014B50;
constexpr qint64 endRecordSize = 22;
constexpr qint64 largestTail = endRecordSize + 65535;
constexpr qint64 zip64EndReadSize = 56;
constexpr qint64 fileHeaderSize = 46;
constexpr quint64 maximum32 = 0xFFFFFFFF;
constexpr quint64 maximumSize = quint64(std::numeric_limits<qint64>::max());

// Reads a file open for reading; path only names it in errors.
class OpenFile {
public:
    OpenFile(int fd, const QString& path) : m_fd(fd), m_path(path) {}

    [[nodiscard]] qint64 size() const
    {
        const off_t end = ::lseek(m_fd, 0, SEEK_END);
        if (end < 0)
            throw posixProviderError(errno, m_path);
        return qint64(end);
    }

    // Up to length bytes at offset (fewer at the end of the file); length is bounded by the file's size.
    [[nodiscard]] QByteArray read(qint64 offset, qint64 length) const
    {
        std::optional<QByteArray> bytes = ZipDirectory::readAt(m_fd, quint64(offset), length);
        if (!bytes)
            throw posixProviderError(errno, m_path);
        return *std::move(bytes);
    }

private:
    int m_fd;
    const QString& m_path;
};

UniqueFd openForReading(const QString& path)
{
    UniqueFd fd(::open(LocalPath::toBytes(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        throw posixProviderError(errno, path);
    return fd;
}

struct DirectoryPlace {
    quint64 size = 0;
    quint64 offset = 0;
};

DirectoryPlace zip64Place(const OpenFile& file, QByteArrayView tail, qint64 end, qint64 fileSize,
                          DirectoryPlace place)
{
    const qint64 locator = end - 20;
    if (locator < 0 || ZipDirectory::readLittleEndian(tail, locator, 4) != zip64LocatorSignature)
        return place;
    const auto recordOffset = ZipDirectory::readLittleEndian(tail, locator + 8, 8);
    if (!recordOffset || *recordOffset >= quint64(fileSize))
        return place;
    const QByteArray record = file.read(qint64(*recordOffset), zip64EndReadSize);
    if (ZipDirectory::readLittleEndian(record, 0, 4) != zip64EndSignature)
        return place;
    const auto size = ZipDirectory::readLittleEndian(record, 40, 8);
    const auto offset = ZipDirectory::readLittleEndian(record, 48, 8);
    if (!size || !offset)
        return place;
    return {*size, *offset};
}

// The totals of a walk over the central directory, which is read in pieces: its size comes from the file.
struct Walk {
    qint64 count = 0;
    quint64 total = 0;
    quint8 flagByte = 0;
    bool ended = false;
    // Where the members' local headers start, kept while no directory entry is marked encrypted.
    std::vector<quint64> localHeaders;
    // Where the symbolic links go, when they are wanted.
    std::vector<ZipDirectory::Link>* links = nullptr;
};

constexpr quint64 localHeaderSignature = 0x04034B50;

// The offset of a member's local header: the directory's, or the ZIP64 extra record's value after the sizes
// that the directory marks as too large (Info-ZIP's order: uncompressed, compressed, offset).
std::optional<quint64> localHeaderOffset(QByteArrayView bytes, qint64 header, qint64 extraStart,
                                         qint64 extraLength)
{
    const auto offset = ZipDirectory::readLittleEndian(bytes, header + 42, 4);
    if (!offset || *offset != maximum32)
        return offset;
    int index = 0;
    if (ZipDirectory::readLittleEndian(bytes, header + 24, 4) == maximum32)
        ++index;
    if (ZipDirectory::readLittleEndian(bytes, header + 20, 4) == maximum32)
        ++index;
    for (qint64 record = extraStart; record + 4 <= extraStart + extraLength;) {
        const auto id = ZipDirectory::readLittleEndian(bytes, record, 2);
        const auto dataSize = ZipDirectory::readLittleEndian(bytes, record + 2, 2);
        if (!id || !dataSize)
            return std::nullopt;
        if (*id == 0x0001)
            return qint64(*dataSize) >= 8 * (index + 1)
                       ? ZipDirectory::readLittleEndian(bytes, record + 4 + 8 * index, 8)
                       : std::nullopt;
        record += 4 + qint64(*dataSize);
    }
    return std::nullopt;
}

constexpr quint64 unixHost = 3;
constexpr quint64 fileTypeMask = 0170000;
constexpr quint64 symbolicLinkType = 0120000;

// Takes the header at position when a Unix zip made it of a symbolic link: its name, sizes, checksum and
// the offset of its local header.
void collectLink(QByteArrayView bytes, qint64 position, qint64 nameLength, qint64 extraLength, Walk& walk)
{
    const auto madeBy = ZipDirectory::readLittleEndian(bytes, position + 4, 2);
    const auto attributes = ZipDirectory::readLittleEndian(bytes, position + 38, 4);
    if (!madeBy || !attributes || (*madeBy >> 8) != unixHost ||
        ((*attributes >> 16) & fileTypeMask) != symbolicLinkType)
        return;
    const qint64 nameStart = position + fileHeaderSize;
    const auto crc = ZipDirectory::readLittleEndian(bytes, position + 16, 4);
    const auto compressed = ZipDirectory::readLittleEndian(bytes, position + 20, 4);
    const auto uncompressed = ZipDirectory::readLittleEndian(bytes, position + 24, 4);
    const auto local = localHeaderOffset(bytes, position, nameStart + nameLength, extraLength);
    if (!crc || !compressed || !uncompressed || !local || *compressed == maximum32 ||
        *uncompressed == maximum32 || nameStart + nameLength > bytes.size())
        return;
    walk.links->push_back({bytes.sliced(nameStart, nameLength).toByteArray(), *local, *compressed,
                           *uncompressed, quint32(*crc)});
}

constexpr qint64 readPiece = 1024 * 1024;

// Walks the whole file headers at the start of bytes and answers where the first one not walked starts.
// Without atEnd a header that is not whole yet waits for the next piece; at the end it is walked as far as
// the bytes go. Anything that is not a file header ends the walk.
qint64 walkHeaders(QByteArrayView bytes, bool atEnd, Walk& walk)
{
    qint64 position = 0;
    while (true) {
        const auto signature = ZipDirectory::readLittleEndian(bytes, position, 4);
        if (!signature) {
            walk.ended = atEnd;
            return position;
        }
        if (*signature != fileHeaderSignature) {
            walk.ended = true;
            return position;
        }
        const auto flags = ZipDirectory::readLittleEndian(bytes, position + 8, 2);
        const auto size = ZipDirectory::readLittleEndian(bytes, position + 24, 4);
        const auto nameLength = ZipDirectory::readLittleEndian(bytes, position + 28, 2);
        const auto extraLength = ZipDirectory::readLittleEndian(bytes, position + 30, 2);
        const auto commentLength = ZipDirectory::readLittleEndian(bytes, position + 32, 2);
        if (!flags || !size || !nameLength || !extraLength || !commentLength) {
            if (atEnd)
                throw ZipDirectoryError();
            return position;
        }
        const qint64 extraStart = position + fileHeaderSize + qint64(*nameLength);
        const qint64 next = extraStart + qint64(*extraLength) + qint64(*commentLength);
        if (!atEnd && next > bytes.size())
            return position;
        const quint64 memberSize =
            *size == maximum32
                ? ZipDirectory::zip64UncompressedSize(bytes, extraStart, qint64(*extraLength)).value_or(0)
                : *size;
        if (memberSize > maximumSize - walk.total)
            throw ZipDirectoryError();
        walk.total += memberSize;
        ++walk.count;
        walk.flagByte |= quint8(*flags & 0xFF);
        if ((walk.flagByte & 1) != 0) {
            walk.localHeaders.clear();
        } else if (const auto local = localHeaderOffset(bytes, position, extraStart, qint64(*extraLength))) {
            walk.localHeaders.push_back(*local);
        }
        if (walk.links)
            collectLink(bytes, position, qint64(*nameLength), qint64(*extraLength), walk);
        position = next;
    }
}

ZipDirectory summary(const Walk& walk)
{
    return {walk.count, qint64(walk.total), (walk.flagByte & 1) != 0};
}

// The walk over the file's central directory, read in pieces.
void walkDirectory(const OpenFile& file, qint64 fileSize, Walk& walk)
{
    const qint64 tailLength = std::min(fileSize, largestTail);
    const QByteArray tail = file.read(fileSize - tailLength, tailLength);
    const auto end = ZipDirectory::findEndOfCentralDirectory(tail);
    if (!end)
        throw ZipDirectoryError();
    DirectoryPlace place{*ZipDirectory::readLittleEndian(tail, *end + 12, 4),
                         *ZipDirectory::readLittleEndian(tail, *end + 16, 4)};
    if (place.offset == maximum32)
        place = zip64Place(file, tail, *end, fileSize, place);
    if (place.offset > quint64(fileSize) || place.size > quint64(fileSize) - place.offset)
        throw ZipDirectoryError();
    QByteArray pending;
    qint64 offset = qint64(place.offset);
    qint64 remaining = qint64(place.size);
    while (!walk.ended) {
        const QByteArray piece = file.read(offset, std::min(remaining, readPiece));
        offset += piece.size();
        remaining = piece.isEmpty() ? 0 : remaining - piece.size();
        pending.append(piece);
        pending.remove(0, qsizetype(walkHeaders(pending, remaining == 0, walk)));
        if (remaining == 0)
            break;
    }
}

} // namespace

QString ZipDirectoryError::description() const
{
    return QStringLiteral("The file is not a ZIP archive.");
}

ZipDirectory ZipDirectory::read(const QString& path, bool checksLocalHeaders)
{
    const UniqueFd fd = openForReading(path);
    const OpenFile file(fd.get(), path);
    const qint64 fileSize = file.size();
    Walk walk;
    walkDirectory(file, fileSize, walk);
    ZipDirectory directory = summary(walk);
    // A directory can clear the flag that the member's own header sets: the tools that unpack it go by the
    // local header and would want a password that nobody was asked for.
    for (const quint64 local : walk.localHeaders) {
        if (directory.isEncrypted || !checksLocalHeaders)
            break;
        if (local > quint64(fileSize))
            continue;
        const QByteArray header = file.read(qint64(local), 8);
        directory.isEncrypted = readLittleEndian(header, 0, 4) == localHeaderSignature &&
                                (readLittleEndian(header, 6, 2).value_or(0) & 1) != 0;
    }
    return directory;
}

std::vector<ZipDirectory::Link> ZipDirectory::symbolicLinks(const QString& path)
{
    const UniqueFd fd = openForReading(path);
    return symbolicLinks(fd.get(), path);
}

std::vector<ZipDirectory::Link> ZipDirectory::symbolicLinks(int fd, const QString& path)
{
    const OpenFile file(fd, path);
    std::vector<Link> links;
    Walk walk;
    walk.links = &links;
    walkDirectory(file, file.size(), walk);
    return links;
}

std::optional<QByteArray> ZipDirectory::readAt(int fd, quint64 offset, qint64 length)
{
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    qint64 done = 0;
    while (done < length) {
        const ssize_t count = ::pread(fd, bytes.data() + done, size_t(length - done), off_t(offset + done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            break;
        done += count;
    }
    bytes.truncate(qsizetype(done));
    return bytes;
}

std::vector<ZipDirectory::Link> ZipDirectory::linksAmong(QByteArrayView directory)
{
    std::vector<Link> links;
    Walk walk;
    walk.links = &links;
    (void)walkHeaders(directory, true, walk);
    return links;
}

std::optional<quint64> ZipDirectory::readLittleEndian(QByteArrayView bytes, qint64 offset, int width)
{
    if ((width != 2 && width != 4 && width != 8) || offset < 0 || offset > bytes.size() - width)
        return std::nullopt;
    quint64 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[qsizetype(offset + i)]);
    return value;
}

std::optional<qint64> ZipDirectory::findEndOfCentralDirectory(QByteArrayView tail)
{
    // The signature nearest the end, unless a comment holds the signature's bytes: then the record whose
    // comment length reaches exactly to the end of the file is the real one.
    std::optional<qint64> nearest;
    for (qint64 offset = tail.size() - endRecordSize; offset >= 0; --offset) {
        if (readLittleEndian(tail, offset, 4) != endSignature)
            continue;
        if (!nearest)
            nearest = offset;
        if (offset + endRecordSize + qint64(*readLittleEndian(tail, offset + 20, 2)) == tail.size())
            return offset;
    }
    return nearest;
}

ZipDirectory ZipDirectory::summarizeEntries(QByteArrayView directory)
{
    Walk walk;
    (void)walkHeaders(directory, true, walk);
    return summary(walk);
}

std::optional<quint64> ZipDirectory::zip64UncompressedSize(QByteArrayView bytes, qint64 start, qint64 length)
{
    const qint64 end = start + length;
    for (qint64 record = start; record + 4 <= end;) {
        const auto id = readLittleEndian(bytes, record, 2);
        const auto dataSize = readLittleEndian(bytes, record + 2, 2);
        if (!id || !dataSize)
            return std::nullopt;
        if (*id == 0x0001)
            return readLittleEndian(bytes, record + 4, 8);
        record += 4 + qint64(*dataSize);
    }
    return std::nullopt;
}

} // namespace Pallesk
