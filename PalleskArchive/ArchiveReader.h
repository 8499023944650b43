#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

struct archive;
struct archive_entry;

namespace Pallesk {

class ZipLinkDecryption;

// The one reader of archives through libarchive: every filter and format it supports, an optional
// passphrase (held by libarchive in memory only, and as the keys ZIP's traditional encryption derives from
// it by the link decryption), forward only. A ZIP link's target under that encryption, which libarchive
// gives encrypted, is decrypted with the passphrase (ZipLinkDecryption): one that does not check out is
// passwordRequired, one that cannot be read is left unknown. Each pass opens its own reader; a reader is
// used by one thread at a time. Errors are ArchiveError: passwordRequired when libarchive's message
// mentions the passphrase, else toolFailed with libarchive's text.
class ArchiveReader {
public:
    static constexpr qsizetype blockSize = 262144;

    struct Entry {
        enum class Kind { file, directory, symbolicLink };

        // Cleaned: relative, "/"-separated, no empty, "." or ".." component (normalizedEntryPath).
        QString path;
        Kind kind = Kind::file;
        // The uncompressed size a file's header gives; none for folders and links. Only ever shown or
        // compared, never used to size a buffer.
        std::optional<qint64> sizeInBytes;
        std::optional<QDateTime> modifiedAt;
        // The low twelve mode bits, set-id and sticky bits included.
        quint16 mode = 0;
        std::optional<QString> linkDestination;
        // For a hard link: the cleaned path of the earlier member it links to.
        std::optional<QString> hardLinkTarget;
        // libarchive marks the member's data or metadata as encrypted.
        bool isEncrypted = false;
        // The archive is a ZIP archive, the one format libarchive decrypts: only there does a password help.
        bool canBeDecrypted = false;
        // The member's place among the members this reader handed out (0 for the first), so that a later
        // pass finds the same member again when a path occurs twice.
        qint64 ordinal = 0;
    };

    // A member's header as libarchive gives it, taken cheaply (no conversion, no cleaning).
    struct Header {
        enum class NameEncoding { none, ascii, utf8, localBytes };
        QByteArray name;
        NameEncoding nameEncoding = NameEncoding::none;
        int fileType = 0;
        std::optional<qint64> size;
        std::optional<qint64> modifiedSeconds;
        quint16 mode = 0;
        std::optional<QByteArray> linkDestination;
        std::optional<QByteArray> hardLinkTarget;
        bool isEncrypted = false;
        bool canBeDecrypted = false;
    };

    // Opens the archive at the local path (taken as its bytes); positioned before the first member.
    [[nodiscard]] static std::unique_ptr<ArchiveReader> open(const QString& archivePath,
                                                             const std::optional<QString>& passphrase);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // The next member, skipping what was not read of the current one; none at the end.
    [[nodiscard]] std::optional<Entry> nextEntry();
    // The next header, every one (also those whose member is skipped); none at the end. With entryOf and an
    // ordinal counted over the entries it gives, the same members as nextEntry.
    [[nodiscard]] std::optional<Header> nextHeader();
    // The member of a header: its cleaned path and its facts (the ordinal left 0); none when it is skipped.
    [[nodiscard]] static std::optional<Entry> entryOf(const Header& header);
    // The next chunk of the current member's data, at most blockSize bytes; empty once it is exhausted.
    [[nodiscard]] QByteArray readChunk();

    // The cleaned path of a stored member name, or none when the member is skipped: nothing left, a ".."
    // component, a top-level "__MACOSX" folder, or a component that may not become a local name (the rule
    // of FileNaming::isUsableListedName: empty, ".", ".." and "/" are gone with the cleaning, so a NUL).
    [[nodiscard]] static std::optional<QString> normalizedEntryPath(const QString& storedName);

private:
    ArchiveReader(struct archive* handle, QString archiveName);
    [[noreturn]] void throwCurrentError() const;
    [[nodiscard]] std::optional<QByteArray> decryptedLinkTarget(archive_entry* header);

    struct DirectData {
        qint64 offset = 0;
        qint64 remaining = 0;
    };
    [[nodiscard]] std::optional<DirectData> directData(archive_entry* header, const Entry& entry) const;
    [[nodiscard]] QByteArray readDirectChunk();

    struct archive* m_handle;
    QString m_archiveName;
    qint64 m_nextOrdinal = 0;
    archive_entry* m_header = nullptr;
    QByteArray m_buffer;
    int m_fd = -1;
    // The current member's data where it is read from the file itself.
    std::optional<DirectData> m_direct;
    // With a passphrase: the targets of encrypted ZIP links.
    std::unique_ptr<ZipLinkDecryption> m_links;
};

} // namespace Pallesk
