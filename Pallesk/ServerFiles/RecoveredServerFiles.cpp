/*
 * Walks the cache folder for files that carry the editor's unsynced mark and renames each into the
 * same relative place below another folder. The mark comes off only after its file has moved, so a
 * copy that could not be moved stays marked in the cache. A failure skips that file and the walk
 * goes on.
 */
#include "RecoveredServerFiles.h"

#include "ExtendedAttributes.h"
#include "LocalPath.h"
#include "ServerFileEditor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace Pallesk::RecoveredServerFiles {

namespace {

bool exists(const QString& path)
{
    // lstat does not follow a link, so a dangling one also counts as taking the name.
    struct stat status {};
    return ::lstat(LocalPath::toBytes(path).constData(), &status) == 0;
}

// The path itself when free, else "name 2.ext", "name 3.ext"...
QString freePath(const QString& path)
{
    if (!exists(path))
        return path;
    const QFileInfo info(path);
    // The number goes before the last dot: a taken "notes.tar.gz" is tried as "notes.tar 2.gz".
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int number = 2;; ++number) {
        const QString candidate =
            info.path() + QLatin1Char('/') + base + QLatin1Char(' ') + QString::number(number) + suffix;
        if (!exists(candidate))
            return candidate;
    }
}

} // namespace

QString defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Pallesk/Recovered Server Files");
}

QStringList moveAside(const QString& cacheRoot, const QString& folder)
{
    QStringList moved;
    const QDir root(cacheRoot);
    QDirIterator files(cacheRoot, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (!ExtendedAttributes::get(path, QString::fromLatin1(ServerFileEditor::unsyncedAttribute)))
            continue;
        // The relative path keeps files of one name apart: "a1/x.txt" and "b2/x.txt" land in
        // different folders below the target.
        const QString target = freePath(folder + QLatin1Char('/') + root.relativeFilePath(path));
        if (!QDir().mkpath(QFileInfo(target).path()))
            continue;
        if (QFile::rename(path, target)) {
            (void)ExtendedAttributes::remove(target,
                                             QString::fromLatin1(ServerFileEditor::unsyncedAttribute));
            moved.append(target);
        }
    }
    return moved;
}

} // namespace Pallesk::RecoveredServerFiles
