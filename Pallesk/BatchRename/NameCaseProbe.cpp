#include "NameCaseProbe.h"

#include "LocalFileSystemProvider.h"
#include "MountTable.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef FS_CASEFOLD_FL
#define FS_CASEFOLD_FL 0x40000000
#endif

namespace Pallesk::NameCaseProbe {
namespace {

bool hasCasefoldFlag(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    const bool read = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    return read && (flags & FS_CASEFOLD_FL);
}

QString caseSwapped(const QString& name)
{
    QString swapped = name;
    for (QChar& c : swapped)
        c = c.isUpper() ? c.toLower() : c.toUpper();
    return swapped;
}

// Looks an entry up under its name with the case swapped: something answers only on a folder that ignores
// case. Needs an entry whose swapped name is another text that no entry has.
bool swappedLookupFindsSameFile(const QString& folder)
{
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const QSet<QString> present(names.cbegin(), names.cend());
    for (const QString& name : names) {
        const QString swapped = caseSwapped(name);
        if (swapped == name || present.contains(swapped))
            continue;
        struct stat found {};
        if (::lstat(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), &found) != 0)
            continue;
        // The swapped name is no entry of the listing; finding it means the look-up ignored case. (FUSE
        // file systems may give one file another inode number per look-up, so inodes are not compared.)
        return ::lstat(QFile::encodeName(folder + QLatin1Char('/') + swapped).constData(), &found) == 0;
    }
    return false;
}

} // namespace

bool localFolderIsCaseInsensitive(const QString& folderPath)
{
    const QByteArray folder = QFile::encodeName(folderPath);
    if (hasCasefoldFlag(folder))
        return true;
    const auto mount = MountTable::holding(MountTable::current(), folder);
    if (!mount)
        return false;
    const QByteArray& type = mount->type;
    if (type == "vfat" || type == "msdos" || type == "exfat" || type == "hfsplus" || type == "cifs" ||
        type == "smb3")
        return true;
    if (type == "fuseblk" || type == "fuse" || type.startsWith("fuse."))
        return swappedLookupFindsSameFile(folderPath);
    return false;
}

bool namesAreCaseInsensitive(const FileSystemProvider& provider, const QString& folderPath)
{
    if (!dynamic_cast<const LocalFileSystemProvider*>(&provider))
        return false;
    return localFolderIsCaseInsensitive(folderPath);
}

} // namespace Pallesk::NameCaseProbe
