/*
 * Turns the kernel's mountinfo text into entries, finds the mount that holds a path, and looks up
 * a device's label. current reads the file and hands it to parse, which runs unescaped on the
 * fields it keeps; holding then searches the resulting list. label works apart from these, on a
 * folder of links. Nothing is cached between calls.
 */
#include "MountTable.h"

#include "LocalPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Pallesk::MountTable {

QByteArray unescaped(const QByteArray& field)
{
    QByteArray text;
    text.reserve(field.size());
    for (qsizetype index = 0; index < field.size(); ++index) {
        // The third digit sits at index + 3, so that position must exist. "My\040Disk" gives octal
        // 040 = 32, a space; a backslash with no octal number after it is kept as it stands.
        if (field[index] == '\\' && index + 3 < field.size()) {
            bool isNumber = false;
            const int value = field.mid(index + 1, 3).toInt(&isNumber, 8);
            if (isNumber) {
                text.append(char(value));
                index += 3;
                continue;
            }
        }
        text.append(field[index]);
    }
    return text;
}

QList<MountTableEntry> parse(const QByteArray& mountInfo)
{
    QList<MountTableEntry> entries;
    for (const QByteArray& line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // id parent major:minor root mount-point options [optional fields...] - type source options
        const auto separator = fields.indexOf(QByteArrayLiteral("-"), 6);
        // In "36 35 98:0 / /mnt/a rw shared:1 - ext4 /dev/sda1 rw" the separator is field 7, so
        // the type is field 8 and the source field 9. The number of optional fields varies, hence
        // the search from 6.
        if (separator < 0 || separator + 1 >= fields.size())
            continue;
        const QByteArray source =
            separator + 2 < fields.size() ? unescaped(fields.at(separator + 2)) : QByteArray();
        // Fields are unescaped after the split, as a resolved space would otherwise cut a path in
        // two.
        entries.append({unescaped(fields.at(4)), unescaped(fields.at(separator + 1)), source});
    }
    return entries;
}

QList<MountTableEntry> current()
{
    for (const char* name : {"/proc/thread-self/mountinfo", "/proc/self/mountinfo"}) {
        QFile file(QString::fromLatin1(name));
        if (file.open(QIODevice::ReadOnly))
            return parse(file.readAll());
    }
    return {};
}

std::optional<MountTableEntry> holding(const QList<MountTableEntry>& entries, const QByteArray& path)
{
    std::optional<MountTableEntry> best;
    for (const auto& entry : entries) {
        const QByteArray& point = entry.mountPoint;
        // The added slash keeps "/mnt/a" from holding "/mnt/ab"; the root needs its own case, as
        // it already ends in one.
        const bool holds =
            point == "/" ? path.startsWith('/') : path == point || path.startsWith(point + '/');
        if (holds && (!best || point.size() >= best->mountPoint.size()))
            best = entry;
    }
    return best;
}

std::optional<QString> label(const QString& device, const QString& labelsFolder)
{
    const QString target = QFileInfo(device).canonicalFilePath();
    const QString cleanDevice = QDir::cleanPath(device);
    const QDir labels(labelsFolder);
    for (const auto& entry : labels.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        // The link names the device, or a link to it ("/dev/disk/by-label/X" is "../../sdb1").
        const bool names = entry.symLinkTarget() == cleanDevice ||
                           (!target.isEmpty() && entry.canonicalFilePath() == target);
        if (!names)
            continue;
        QByteArray name = LocalPath::toBytes(entry.fileName());
        // Decoding goes into a byte buffer, so a multi-byte character escaped as several bytes is
        // whole again before fromBytes sees it.
        QByteArray decoded;
        for (qsizetype index = 0; index < name.size(); ++index) {
            if (name.at(index) == '\\' && index + 3 < name.size() && name.at(index + 1) == 'x') {
                bool ok = false;
                const int value = name.mid(index + 2, 2).toInt(&ok, 16);
                if (ok) {
                    decoded.append(char(value));
                    index += 3;
                    continue;
                }
            }
            decoded.append(name.at(index));
        }
        return LocalPath::fromBytes(decoded);
    }
    return std::nullopt;
}

} // namespace Pallesk::MountTable
