#pragma once

#include "UniqueFd.h"
#include "ZipDirectory.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <map>
#include <optional>
#include <vector>

struct archive;
struct archive_entry;

namespace Pallesk {

// The targets of a ZIP's symbolic links under ZIP's traditional encryption (zip -P). libarchive decrypts
// member data only: of such a link it hands out the stored bytes (the 12-byte encryption header and the
// encrypted target) as the target, which makes a link to nonsense, or none at all when they start with a
// zero byte. Here the link's bytes are read from the file by the central directory and decrypted with the
// password; the result must match the directory's CRC-32 and size, so a wrong password that passes the one
// byte the encryption checks a password by (one in 256 do) is still found wrong. The directory is read at
// the first link asked for, through the one descriptor opened then and kept for every link's read. Holds the
// key state the password sets up (never the password itself), wiped when it ends. Blocking (reads the file);
// one thread at a time.
class ZipLinkDecryption {
public:
    enum class Outcome { decrypted, wrongPassword, unreadable };
    struct Target {
        Outcome outcome = Outcome::unreadable;
        QByteArray bytes;
    };

    ZipLinkDecryption(QString archivePath, QByteArrayView password);
    ~ZipLinkDecryption();
    ZipLinkDecryption(const ZipLinkDecryption&) = delete;
    ZipLinkDecryption& operator=(const ZipLinkDecryption&) = delete;

    // The target of the next link member of that stored name: the n-th call for a name decrypts the n-th
    // link entry of the name in the order of their local headers, the order libarchive reads them in.
    // unreadable: no such entry, a directory or local header that cannot be read, or a link that is not
    // stored under the traditional encryption (libarchive refuses compressed and AES-encrypted links).
    [[nodiscard]] Target next(const QByteArray& storedName);

    // Whether the entry the reader is at is one whose target this decrypts: a symbolic link of a ZIP whose
    // data is encrypted.
    [[nodiscard]] static bool appliesTo(struct archive* reader, struct archive_entry* entry);

private:
    // The cipher's state: three keys that every plain byte updates.
    struct Keys {
        quint32 k0 = 0x12345678;
        quint32 k1 = 0x23456789;
        quint32 k2 = 0x34567890;

        void update(quint8 plain);
        [[nodiscard]] quint8 decrypt(quint8 encrypted);
    };

    [[nodiscard]] Target decrypt(const ZipDirectory::Link& link) const;

    QString m_archivePath;
    UniqueFd m_file;
    Keys m_start;
    std::optional<std::map<QByteArray, std::vector<ZipDirectory::Link>>> m_links;
    std::map<QByteArray, size_t> m_asked;
};

} // namespace Pallesk
