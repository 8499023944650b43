#pragma once

#include "ArchiveReader.h"
#include "FileItem.h"

#include <QHash>
#include <QList>
#include <QString>

#include <deque>
#include <optional>

namespace Pallesk {

// Everything a pane asks of a browsed archive, from one pass over its member headers (no member data is
// read): the item of every path, the children of every folder, modes and link destinations. Paths are
// provider paths ("/" is the archive's root, a member docs/a.txt is "/docs/a.txt"), compared exactly.
// Folders that members only imply get made-up items (no date, size or mode; never hidden). A path that
// occurs twice keeps the later member: its item, mode, link destination and ordinal, the member every read
// and export of the path uses. hasEncryptedEntries counts only members a password can open (ZIP).
class ArchiveIndex {
public:
    struct Member {
        FileItem item;
        // Absent for made-up folders.
        std::optional<quint16> mode;
        std::optional<QString> linkDestination;
        std::optional<qint64> ordinal;
    };

    // Reads every header of the archive; checks the job's cancellation between members.
    [[nodiscard]] static ArchiveIndex read(const QString& archivePath,
                                           const std::optional<QString>& passphrase);

    // Records one member (in archive order).
    void add(const ArchiveReader::Entry& entry);

    // The items directly inside the folder, or none when the path is no folder of the index.
    [[nodiscard]] std::optional<QList<FileItem>> contents(const QString& folderPath) const;
    // The member at a path other than "/".
    [[nodiscard]] const Member* member(const QString& path) const;
    // The number of children of a folder path, or none.
    [[nodiscard]] std::optional<int> childCount(const QString& folderPath) const;
    [[nodiscard]] bool hasEncryptedEntries() const { return m_hasEncryptedEntries; }
    [[nodiscard]] qsizetype memberCount() const { return qsizetype(m_storage.size()); }

private:
    // A member made ready off the thread that files it.
    struct Prepared {
        Member member;
        QString parent;
        bool isDirectory = false;
        bool isEncrypted = false;
    };
    [[nodiscard]] static Prepared prepare(const ArchiveReader::Entry& entry);
    void addPrepared(Prepared prepared);
    void registerInParents(const QString& path, const QString& pathParent);

    // The members in the order they were first seen, and where each path's member is.
    std::deque<Member> m_storage;
    QHash<QString, qsizetype> m_members;
    QHash<QString, QList<QString>> m_childPaths{{QStringLiteral("/"), {}}};
    bool m_hasEncryptedEntries = false;
    QString m_lastRegisteredParent;
    // The child list of m_lastRegisteredParent while m_childPaths has the size it had then (no rehash).
    QList<QString>* m_lastChildren = nullptr;
    qsizetype m_childPathsSizeThen = 0;
};

} // namespace Pallesk
