#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace Pallesk {

// One mounted file system of the mount table, its fields as bytes with their escapes resolved.
struct MountTableEntry {
    QByteArray mountPoint;
    QByteArray type;
    // A block device ("/dev/sdb1"), a server share ("//host/share"), or a word ("tmpfs").
    QByteArray source;

    friend bool operator==(const MountTableEntry&, const MountTableEntry&) = default;
};

// The kernel's mount table (mountinfo).
namespace MountTable {

// A field with mountinfo's escapes resolved: space, tab, newline and backslash are "\" and three octal
// digits.
[[nodiscard]] QByteArray unescaped(const QByteArray& field);
// The entries of a mountinfo text, in order; lines that are not entries are skipped.
[[nodiscard]] QList<MountTableEntry> parse(const QByteArray& mountInfo);
// The mounts that the calling thread sees (a thread may have a mount namespace of its own); empty when they
// cannot be read.
[[nodiscard]] QList<MountTableEntry> current();
// The entry with the longest mount point holding the absolute, normalised path (the last one mounted there
// when mounts are stacked); none when no entry does.
[[nodiscard]] std::optional<MountTableEntry> holding(const QList<MountTableEntry>& entries,
                                                     const QByteArray& path);

// The label of a file system's device: the name under which the labels folder links to it ("\x20" escapes
// decoded); none without one.
[[nodiscard]] std::optional<QString>
label(const QString& device, const QString& labelsFolder = QStringLiteral("/dev/disk/by-label"));

} // namespace MountTable

} // namespace Pallesk
