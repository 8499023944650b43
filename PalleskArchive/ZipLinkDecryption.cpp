/*
 * Recovers the targets of encrypted symbolic links in a ZIP by reading the file itself. The
 * constructor runs the password through the key state in m_start. The first next() opens the
 * archive and groups its link entries by stored name, in order of local header offset. Each call
 * then counts the name in m_asked, picks the entry of that ordinal and passes it to decrypt(),
 * which works on a copy of m_start, so no link depends on the one before. Callers must ask in the
 * order of the members, or links of the same name get swapped.
 */
#include "ZipLinkDecryption.h"

#include "LocalPath.h"

#include <archive.h>
#include <archive_entry.h>

#include <array>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace Pallesk {

namespace {

// Entry n is the CRC-32 remainder of the single byte n, worked out at compile time. For n = 128,
// seven shifts bring the value to 1 and the eighth step yields 0xEDB88320.
constexpr std::array<quint32, 256> crcTable = [] {
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 value = n;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) != 0 ? 0xEDB88320u ^ (value >> 1) : value >> 1;
        table[n] = value;
    }
    return table;
}();

quint32 crcStep(quint32 crc, quint8 byte)
{
    return crcTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

// Starts from all ones and inverts at the end, as CRC-32 asks; the cipher's keys use the bare
// crcStep without either. No bytes give 0.
quint32 crc32Of(QByteArrayView bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : bytes)
        crc = crcStep(crc, quint8(byte));
    return ~crc;
}

constexpr quint64 localHeaderSignature = 0x04034B50;
constexpr qint64 localHeaderSize = 30;
constexpr qint64 encryptionHeaderSize = 12;
// Far beyond the longest target a symbolic link may have (PATH_MAX): what the file says never sizes more.
constexpr quint64 longestTarget = 64 * 1024;
constexpr quint64 encrypted = 0x0001;
constexpr quint64 sizesAfterData = 0x0008;
constexpr quint64 strongEncryption = 0x0040;

} // namespace

void ZipLinkDecryption::Keys::update(quint8 plain)
{
    k0 = crcStep(k0, plain);
    k1 = (k1 + (k0 & 0xFF)) * 134775813u + 1;
    k2 = crcStep(k2, quint8(k1 >> 24));
}

quint8 ZipLinkDecryption::Keys::decrypt(quint8 encrypted)
{
    // Kept to 16 bits, so the product below fits 32 bits. The key byte must be taken before
    // update(), which moves k2 on.
    const quint32 mixed = (k2 | 2) & 0xFFFF;
    const quint8 plain = encrypted ^ quint8((mixed * (mixed ^ 1)) >> 8);
    update(plain);
    return plain;
}

ZipLinkDecryption::ZipLinkDecryption(QString archivePath, QByteArrayView password)
    : m_archivePath(std::move(archivePath))
{
    for (const char byte : password)
        m_start.update(quint8(byte));
}

ZipLinkDecryption::~ZipLinkDecryption()
{
    ::explicit_bzero(&m_start, sizeof m_start);
}

bool ZipLinkDecryption::appliesTo(struct archive* reader, struct archive_entry* entry)
{
    // The low bits of a libarchive format code tell variants of one family apart; the mask drops
    // them before the comparison.
    return archive_entry_filetype(entry) == AE_IFLNK && archive_entry_is_data_encrypted(entry) &&
           (archive_format(reader) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ZIP;
}

ZipLinkDecryption::Target ZipLinkDecryption::next(const QByteArray& storedName)
{
    // Filled before anything can fail, so a failed open or read leaves an empty map and is not
    // tried again on later calls.
    if (!m_links) {
        m_links.emplace();
        // Non-blocking: a FIFO put in the archive's place must not hang the open (its reads then fail).
        m_file.reset(
            ::open(LocalPath::toBytes(m_archivePath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        try {
            if (m_file) {
                for (ZipDirectory::Link& link : ZipDirectory::symbolicLinks(m_file.get(), m_archivePath))
                    (*m_links)[link.name].push_back(std::move(link));
            }
        } catch (...) {
            // A directory that cannot be read decrypts no link: each one is unreadable.
        }
        for (auto& [name, links] : *m_links) {
            std::stable_sort(links.begin(), links.end(), [](const auto& a, const auto& b) {
                return a.localHeaderOffset < b.localHeaderOffset;
            });
        }
    }
    const auto found = m_links->find(storedName);
    // Counts calls, not successes: with two links of a name, the third call finds ordinal 2 out of
    // range and returns unreadable.
    const size_t ordinal = m_asked[storedName]++;
    if (found == m_links->end() || ordinal >= found->second.size())
        return {};
    return decrypt(found->second[ordinal]);
}

ZipLinkDecryption::Target ZipLinkDecryption::decrypt(const ZipDirectory::Link& link) const
{
    // A stored target of 5 bytes takes 17 with its encryption header; any other difference means
    // compression or another scheme. Testing the length first keeps the sum from overflowing and
    // the read below within 65,548 bytes.
    if (link.uncompressedSize > longestTarget ||
        link.compressedSize != link.uncompressedSize + encryptionHeaderSize)
        return {};
    const std::optional<QByteArray> read =
        ZipDirectory::readAt(m_file.get(), link.localHeaderOffset, localHeaderSize);
    if (!read)
        return {};
    const QByteArray& header = *read;
    const auto field = [&](qint64 offset, int width) {
        return ZipDirectory::readLittleEndian(header, offset, width).value_or(0);
    };
    const quint64 flags = field(6, 2);
    if (header.size() != localHeaderSize || field(0, 4) != localHeaderSignature || (flags & encrypted) == 0 ||
        (flags & strongEncryption) != 0 || field(8, 2) != 0)
        return {};
    // Name and extra field lengths come from the local header, whose extra field may differ from
    // the directory's. With a 4-byte name and no extra field the data starts 34 bytes after the
    // header's offset.
    const quint64 dataOffset =
        link.localHeaderOffset + quint64(localHeaderSize) + field(26, 2) + field(28, 2);
    std::optional<QByteArray> data =
        ZipDirectory::readAt(m_file.get(), dataOffset, qint64(link.compressedSize));
    if (!data || quint64(data->size()) != link.compressedSize)
        return {};
    QByteArray& bytes = *data;

    // The 12 header bytes have to be decrypted along with the target, since each plain byte
    // advances the keys for the next.
    Keys keys = m_start;
    for (qint64 i = 0; i < bytes.size(); ++i)
        bytes[qsizetype(i)] = char(keys.decrypt(quint8(bytes[qsizetype(i)])));
    ::explicit_bzero(&keys, sizeof keys);
    // The header's last byte is the high byte of the CRC, or of the time when the sizes follow the data.
    const quint8 check = (flags & sizesAfterData) != 0 ? quint8(field(10, 2) >> 8) : quint8(link.crc >> 24);
    QByteArray target = bytes.sliced(encryptionHeaderSize);
    if (quint8(bytes[encryptionHeaderSize - 1]) != check || crc32Of(target) != link.crc)
        return {Outcome::wrongPassword, {}};
    // The password is proven right by now, but a link target ends at its first zero byte, so this
    // one could not be made as stored.
    if (target.contains('\0'))
        return {};
    return {Outcome::decrypted, target};
}

} // namespace Pallesk
