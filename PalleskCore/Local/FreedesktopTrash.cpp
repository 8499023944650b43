#include "FreedesktopTrash.h"

#include "AvailableName.h"
#include "FileNaming.h"
#include "FileSystemProviderError.h"
#include "LocalPath.h"
#include "MakeProviderError.h"
#include "MountTable.h"
#include "ProviderPath.h"
#include "RenameWithoutReplacing.h"
#include "UniqueFd.h"

#include <QDateTime>
#include <QDir>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pallesk {

namespace {

// Makes a folder for this user only, where it is missing; answers whether a real folder (not a link) owned
// by this user is there now.
bool ensurePrivateFolder(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid();
}

bool ensureTrashFolders(const QByteArray& trash)
{
    return ensurePrivateFolder(trash) && ensurePrivateFolder(trash + "/files") &&
           ensurePrivateFolder(trash + "/info");
}

QByteArray realFolder(const QByteArray& path)
{
    char resolved[PATH_MAX];
    if (!::realpath(path.constData(), resolved))
        return {};
    return QByteArray(resolved);
}

QByteArray trashInfo(const QByteArray& recordedPath)
{
    const auto date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1();
    return "[Trash Info]\nPath=" + recordedPath.toPercentEncoding("/") + "\nDeletionDate=" + date + "\n";
}

bool writeAll(int fd, const QByteArray& data)
{
    for (qsizetype written = 0; written < data.size();) {
        const ssize_t step = ::write(fd, data.constData() + written, data.size() - written);
        if (step < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        written += step;
    }
    return true;
}

// The name an item gets in files/: its own, shortened where the info file's name (the name plus
// ".trashinfo") or a numbered variant would be longer than a file name can be.
QString trashName(const QString& name)
{
    constexpr qsizetype limit = 240;
    if (LocalPath::toBytes(name).size() <= limit)
        return name;
    const auto dot = name.lastIndexOf(QLatin1Char('.'));
    const auto extension = dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QString();
    auto base = name.left(name.size() - extension.size());
    while (!base.isEmpty() && LocalPath::toBytes(base + extension).size() > limit) {
        base.chop(1);
        if (!base.isEmpty() && base.back().isHighSurrogate())
            base.chop(1);
    }
    return base + extension;
}

QString noTrashReason()
{
    return QStringLiteral(
        "This volume has no Trash folder that can be used, so the item can’t be moved to the "
        "Trash.");
}

} // namespace

QString FreedesktopTrash::homeTrashPath()
{
    auto dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty() || !dataHome.startsWith(QLatin1Char('/')))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return ProviderPath::join(dataHome, QStringLiteral("Trash"));
}

QByteArray FreedesktopTrash::mountPointOf(const QByteArray& realPath)
{
    // The calling thread's own view of the mounts (a thread may have a mount namespace of its own).
    const auto mount = MountTable::holding(MountTable::current(), realPath);
    return mount ? mount->mountPoint : QByteArray("/");
}

QString FreedesktopTrash::moveToTrash(const QString& path)
{
    const auto canonical = ProviderPath::normalize(path);
    if (canonical == QStringLiteral("/"))
        throw FileSystemProviderError::operationFailed(
            path, QStringLiteral("The root folder can’t be moved to the Trash."));
    const auto item = LocalPath::toBytes(canonical);
    struct stat status {};
    if (::lstat(item.constData(), &status) != 0)
        throw posixProviderError(errno, path);

    // The original path is recorded with its folder resolved, the item itself as it is (a link stays a link).
    const auto folder =
        realFolder(LocalPath::toBytes(ProviderPath::parent(canonical).value_or(QStringLiteral("/"))));
    if (folder.isEmpty())
        throw posixProviderError(errno, path);
    const auto name = LocalPath::toBytes(ProviderPath::lastComponent(canonical));
    const QByteArray original = (folder == "/" ? QByteArray("/") : folder + '/') + name;

    const auto homeTrash = LocalPath::toBytes(homeTrashPath());
    const auto homeFolder =
        LocalPath::toBytes(ProviderPath::parent(homeTrashPath()).value_or(QStringLiteral("/")));
    QDir().mkpath(LocalPath::fromBytes(homeFolder));
    struct stat homeStatus {};
    if (::stat(homeFolder.constData(), &homeStatus) == 0 && homeStatus.st_dev == status.st_dev &&
        ensureTrashFolders(homeTrash)) {
        if (auto moved = moveInto(homeTrash, item, path, original))
            return *moved;
    }

    const auto mountPoint = mountPointOf(folder);
    const auto trash = volumeTrash(mountPoint);
    if (trash.isEmpty())
        throw FileSystemProviderError::operationFailed(path, noTrashReason());
    // Paths in a volume trash are recorded relative to the volume, so they survive another mount point.
    const auto relative = mountPoint == "/" ? original.mid(1) : original.mid(mountPoint.size() + 1);
    if (auto moved = moveInto(trash, item, path, relative))
        return *moved;
    throw FileSystemProviderError::operationFailed(path, noTrashReason());
}

QByteArray FreedesktopTrash::volumeTrash(const QByteArray& mountPoint)
{
    const QByteArray top = mountPoint == "/" ? QByteArray() : mountPoint;
    const auto uid = QByteArray::number(::geteuid());
    // An administrator's shared trash: a real sticky folder, holding one private folder per user.
    const auto shared = top + "/.Trash";
    struct stat status {};
    if (::lstat(shared.constData(), &status) == 0 && S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX)) {
        const auto own = shared + '/' + uid;
        if (ensureTrashFolders(own))
            return own;
    }
    const auto own = top + "/.Trash-" + uid;
    if (ensureTrashFolders(own))
        return own;
    return {};
}

std::optional<QString> FreedesktopTrash::moveInto(const QByteArray& trashFolder, const QByteArray& item,
                                                  const QString& itemPath, const QByteArray& recordedPath)
{
    const auto files = LocalPath::fromBytes(trashFolder + "/files");
    const auto info = trashFolder + "/info/";
    const auto name = trashName(ProviderPath::lastComponent(itemPath));
    bool crossedMount = false;
    const auto contents = trashInfo(recordedPath);
    const auto moved = FileNaming::createWithAvailableName(name, files, true, [&](const QString& candidate) {
        // The info file is made exclusively first: it reserves the name against other file managers.
        const auto infoPath =
            info + LocalPath::toBytes(ProviderPath::lastComponent(candidate)) + ".trashinfo";
        UniqueFd infoFile(
            ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!infoFile) {
            if (errno == EEXIST)
                throw FileSystemProviderError::alreadyExists(candidate);
            throw posixProviderError(errno, itemPath);
        }
        if (!writeAll(infoFile.get(), contents) || infoFile.close() != 0) {
            const int error = errno;
            ::unlink(infoPath.constData());
            throw posixProviderError(error, itemPath);
        }
        const auto target = LocalPath::toBytes(candidate);
        const int error = renameWithoutReplacing(item, target);
        if (error == 0)
            return;
        ::unlink(infoPath.constData());
        if (error == EEXIST)
            throw FileSystemProviderError::alreadyExists(candidate);
        if (error == EXDEV) {
            crossedMount = true;
            return;
        }
        throw posixProviderError(error, itemPath);
    });
    if (crossedMount)
        return std::nullopt;
    return moved;
}

} // namespace Pallesk
