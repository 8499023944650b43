/*
 * Rebuilds a FLAC file's metadata in memory and puts the result in the old file's place. write
 * reads everything with readWhole, has metadataBlocks split it into blocks and an audio offset,
 * then filters the blocks and appends the new ones. assemble serialises them and replaceAtomically
 * sends them out ahead of the untouched audio bytes. parseBlocks and assemble are inverses:
 * assembling what was parsed gives the same bytes again.
 */
#include "FLACTagWriter.h"

#include "FileSystemProviderError.h"
#include "MakeProviderError.h"
#include "UniqueFd.h"

#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace Pallesk {

namespace {

// Picture bodies use this order: 258 becomes 00 00 01 02.
void appendBigEndian32(QByteArray& bytes, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
}

// Comment bodies store their lengths the other way round from the rest of FLAC: 258 becomes 02 01
// 00 00.
void appendLittleEndian32(QByteArray& bytes, quint32 value)
{
    for (int shift = 0; shift <= 24; shift += 8)
        bytes.append(char((value >> shift) & 0xFF));
}

// The whole file in one buffer of its size, read straight into it.
QByteArray readWhole(const QString& path)
{
    const UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        throw posixProviderError(errno, path);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throw posixProviderError(errno, path);
    QByteArray bytes;
    qsizetype filled = 0;
    // The one byte beyond the stated size leaves room for the final read that returns 0, so an
    // unchanged file needs no second allocation. A size of 0, or of 2 GiB and more, starts with 64
    // KiB and grows by doubling.
    qsizetype capacity =
        info.st_size > 0 && info.st_size < (qint64(1) << 31) ? qsizetype(info.st_size) + 1 : 1 << 16;
    bytes.resize(capacity);
    for (;;) {
        // A read into no space would return 0 and look like the end of the file, so a full buffer
        // grows first.
        if (filled == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t count = ::read(fd.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw posixProviderError(errno, path);
        if (count == 0)
            break;
        filled += count;
    }
    bytes.truncate(filled);
    return bytes;
}

// Writes head and then tail, in as few calls as the kernel allows.
void writeAll(int fd, QByteArrayView head, QByteArrayView tail, const QString& path)
{
    while (!head.isEmpty() || !tail.isEmpty()) {
        // iovec has no const pointer, hence the casts; writev only reads from the buffers.
        iovec parts[2] = {{const_cast<char*>(head.data()), size_t(head.size())},
                          {const_cast<char*>(tail.data()), size_t(tail.size())}};
        const ssize_t count = ::writev(fd, parts, 2);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw posixProviderError(errno, path);
        // The kernel may take only part of the data. With 10 bytes of head, 100 of tail and a
        // count of 30, the head is used up and the tail loses 20, so the next call carries on at
        // the right byte.
        const qsizetype fromHead = std::min<qsizetype>(count, head.size());
        head = head.sliced(fromHead);
        tail = tail.sliced(count - fromHead);
    }
}

// The metadata blocks of a FLAC file and where its audio frames begin; none when the bytes do not begin with
// "fLaC" or a header or body runs past their end.
std::optional<QList<FLACTagWriter::Block>> metadataBlocks(const QByteArray& bytes, qsizetype* audioOffset)
{
    if (!bytes.startsWith("fLaC"))
        return std::nullopt;
    QList<FLACTagWriter::Block> blocks;
    qsizetype offset = 4;
    for (;;) {
        // Running out of bytes before a block with the last flag makes the whole file malformed.
        // The audio offset is set only on success.
        if (bytes.size() - offset < 4)
            return std::nullopt;
        const auto header = reinterpret_cast<const uchar*>(bytes.constData() + offset);
        const bool isLast = header[0] & 0x80;
        const qsizetype length = (qsizetype(header[1]) << 16) | (qsizetype(header[2]) << 8) | header[3];
        offset += 4;
        if (bytes.size() - offset < length)
            return std::nullopt;
        blocks.append({header[0] & 0x7F, bytes.mid(offset, length)});
        offset += length;
        if (isLast)
            break;
    }
    *audioOffset = offset;
    return blocks;
}

// Writes head and tail to a hidden new file beside path and renames it over path; the hidden file never
// outlives a failure.
void replaceAtomically(const QString& path, QByteArrayView head, QByteArrayView tail)
{
    const QFileInfo info(path);
    // The new file must lie in the same folder because rename can't cross file systems.
    const QString hidden = info.absolutePath() + QStringLiteral("/.") +
                           QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                           QStringLiteral(".flac");
    const QByteArray hiddenName = QFile::encodeName(hidden);
    struct stat original {};
    const bool hasMode = ::stat(QFile::encodeName(path).constData(), &original) == 0;
    // O_EXCL refuses a name that already exists. The old file's permission bits are asked for,
    // subject to the process umask, or 0644 when they can't be read.
    UniqueFd fd(::open(hiddenName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                       hasMode ? (original.st_mode & 07777) : 0644));
    if (!fd)
        throw posixProviderError(errno, path);
    // Creating the file stays outside the try, so unlink only touches a file that this call made.
    try {
        writeAll(fd.get(), head, tail, path);
        // Closed and checked before the rename, since some file systems report a failed write only
        // on close.
        if (fd.close() != 0)
            throw posixProviderError(errno, path);
        if (::rename(hiddenName.constData(), QFile::encodeName(path).constData()) != 0)
            throw posixProviderError(errno, path);
    } catch (...) {
        ::unlink(hiddenName.constData());
        throw;
    }
}

} // namespace

std::optional<FLACTagWriter::Parsed> FLACTagWriter::parseBlocks(const QByteArray& bytes)
{
    qsizetype audioOffset = 0;
    auto blocks = metadataBlocks(bytes, &audioOffset);
    if (!blocks)
        return std::nullopt;
    // The audio part is a copy here; write works from the offset instead and so avoids a second
    // buffer of that size.
    return Parsed{std::move(*blocks), bytes.mid(audioOffset)};
}

QByteArray FLACTagWriter::assemble(const QList<Block>& blocks, const QByteArray& audio)
{
    QByteArray bytes("fLaC");
    for (qsizetype index = 0; index < blocks.size(); ++index) {
        const Block& block = blocks[index];
        // The length field has 24 bits. Kept blocks fit because their lengths were read from such
        // a field; write checks the new ones before they get here.
        Q_ASSERT(block.body.size() <= maximumBodySize);
        // Only the final block carries the last flag, worked out afresh from the position: type 6
        // is written as 0x06 in the middle and as 0x86 at the end.
        bytes.append(char((block.type & 0x7F) | (index + 1 == blocks.size() ? 0x80 : 0)));
        const auto length = quint32(block.body.size());
        bytes.append(char((length >> 16) & 0xFF))
            .append(char((length >> 8) & 0xFF))
            .append(char(length & 0xFF));
        bytes.append(block.body);
    }
    return bytes + audio;
}

// Lays out the vendor with its length, the number of comments, then each comment as its length and
// NAME=value.
QByteArray FLACTagWriter::vorbisCommentBody(const Comments& comments)
{
    const QByteArray vendor("Pallesk");
    QByteArray body;
    appendLittleEndian32(body, quint32(vendor.size()));
    body.append(vendor);
    appendLittleEndian32(body, quint32(comments.size()));
    for (const auto& [name, value] : comments) {
        const QByteArray comment = name.toUtf8() + '=' + value.toUtf8();
        // The length counts UTF-8 bytes, not characters. TITLE with the value Hi gives the 8 bytes
        // TITLE=Hi, preceded by 08 00 00 00.
        appendLittleEndian32(body, quint32(comment.size()));
        body.append(comment);
    }
    return body;
}

QByteArray FLACTagWriter::pictureBody(const QByteArray& jpeg)
{
    const QByteArray mime("image/jpeg");
    // A size that can't be found is written as 0 by 0; the picture is still stored.
    const QSize size = imagePixelSize(jpeg);
    QByteArray body;
    appendBigEndian32(body, 3);
    appendBigEndian32(body, quint32(mime.size()));
    body.append(mime);
    // An empty description: a length of 0 and no text.
    appendBigEndian32(body, 0);
    appendBigEndian32(body, quint32(size.width()));
    appendBigEndian32(body, quint32(size.height()));
    // 24 bits per pixel, then a palette size of 0, which stands for an image without a palette.
    appendBigEndian32(body, 24);
    appendBigEndian32(body, 0);
    appendBigEndian32(body, quint32(jpeg.size()));
    return body + jpeg;
}

QSize FLACTagWriter::imagePixelSize(const QByteArray& image)
{
    // Walks the JPEG's marker segments to the first start-of-frame, which holds the height and width.
    const auto bytes = reinterpret_cast<const uchar*>(image.constData());
    const qsizetype size = image.size();
    // A JPEG starts with the marker FF D8, which has no length field, so the walk begins right
    // after it.
    if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return {0, 0};
    qsizetype offset = 2;
    while (offset + 4 <= size) {
        if (bytes[offset] != 0xFF)
            return {0, 0};
        const uchar marker = bytes[offset + 1];
        // Any number of FF fill bytes may stand before a marker, so step on by one and look again.
        if (marker == 0xFF) {
            ++offset;
            continue;
        }
        const qsizetype length = (qsizetype(bytes[offset + 2]) << 8) | bytes[offset + 3];
        // C4, C8 and CC lie within the start-of-frame range but don't begin a frame; C4, for one,
        // holds Huffman tables.
        const bool isFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (isFrame) {
            // The length counts its own 2 bytes, then 1 for precision and 2 each for height and
            // width, which makes 7. With the 2 marker bytes, 9 must be present.
            if (length < 7 || offset + 9 > size)
                return {0, 0};
            const int height = (bytes[offset + 5] << 8) | bytes[offset + 6];
            const int width = (bytes[offset + 7] << 8) | bytes[offset + 8];
            return {width, height};
        }
        if (length < 2)
            return {0, 0};
        // Steps over the marker and the segment: a length of 16 moves 18 bytes on.
        offset += 2 + length;
    }
    return {0, 0};
}

void FLACTagWriter::write(const Comments& comments, const std::optional<QByteArray>& jpeg,
                          const QString& path)
{
    const QByteArray original = readWhole(path);
    qsizetype audioOffset = 0;
    auto parsed = metadataBlocks(original, &audioOffset);
    if (!parsed)
        throw FileSystemProviderError::operationFailed(
            path, QStringLiteral("The file isn’t a well-formed FLAC file."));
    QList<Block> blocks;
    for (auto& block : *parsed) {
        // Keeping the order leaves STREAMINFO in front, where FLAC requires it; the new blocks are
        // appended behind.
        if (block.type != padding && block.type != vorbisComment && block.type != picture)
            blocks.append(std::move(block));
    }
    Block tags{vorbisComment, vorbisCommentBody(comments)};
    // Tags that don't fit are an error, raised before the disk is touched, while an oversized
    // cover is merely dropped.
    if (tags.body.size() > maximumBodySize)
        throw FileSystemProviderError::operationFailed(
            path, QStringLiteral("The tags are too long for a FLAC file."));
    blocks.append(std::move(tags));
    // A cover too large for a block's 24-bit length is left out rather than written with a wrong length.
    if (jpeg) {
        Block cover{picture, pictureBody(*jpeg)};
        if (cover.body.size() <= maximumBodySize)
            blocks.append(std::move(cover));
    }
    // The audio frames go out from the buffer they were read into, after the new blocks.
    replaceAtomically(path, assemble(blocks, {}), QByteArrayView(original).sliced(audioOffset));
}

} // namespace Pallesk
