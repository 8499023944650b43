/*
 * Finds the shipped tool, examines what stands at the tool path, and either links it there
 * directly or builds the commands that do so with more rights. The tool path is examined with
 * lstat(), so a link is judged by its own stored destination, even when that target is gone. The
 * direct route throws at the first step that fails; the queries answer false or nothing instead.
 */
#include "CommandLineToolFiles.h"

#include "Error.h"
#include "LocalPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace Pallesk::CommandLineToolFiles {

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void fail(const QString& what, const QString& path, int error)
{
    throw GenericError(
        QStringLiteral("%1 “%2”: %3").arg(what, LocalPath::displayText(path), systemReason(error)));
}

QString program(const QString& name)
{
    // Only these two folders are searched, not PATH. When neither has the program, a /usr/bin path
    // is returned anyway, so the result is always absolute.
    const auto found =
        QStandardPaths::findExecutable(name, {QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    return found.isEmpty() ? QStringLiteral("/usr/bin/") + name : found;
}

// mkdir -p, keeping the reason of the step that failed.
void makeFolders(const QString& folder)
{
    const auto bytes = LocalPath::toBytes(QDir::cleanPath(folder));
    // Each prefix ends at a slash or at the end of the path: “/usr/local/bin” tries /usr,
    // /usr/local and /usr/local/bin. Starting at 1 skips the leading slash.
    for (qsizetype end = 1; end <= bytes.size(); ++end) {
        if (end < bytes.size() && bytes.at(end) != '/')
            continue;
        const auto prefix = bytes.left(end);
        if (::mkdir(prefix.constData(), 0755) == 0 || errno == EEXIST) {
            // EEXIST also comes back for a plain file of that name, hence this test; stat()
            // follows links, so a link to a folder is accepted.
            struct stat info {};
            if (::stat(prefix.constData(), &info) == 0 && S_ISDIR(info.st_mode))
                continue;
            fail(QStringLiteral("Couldn’t create the folder"), folder, ENOTDIR);
        }
        fail(QStringLiteral("Couldn’t create the folder"), folder, errno);
    }
}

} // namespace

std::optional<QString> bundledTool()
{
    // An application in /opt/app/bin gives /opt/app/share/pallesk/pallesk.
    const auto path =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/..") + ownershipSuffix);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

std::optional<QString> linkDestination(const QString& path)
{
    const auto bytes = LocalPath::toBytes(path);
    struct stat info {};
    if (::lstat(bytes.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return std::nullopt;
    // readlink() cuts a long target short without an error, so a completely filled buffer may be
    // incomplete and is doubled. A 300-byte target gets 301 bytes and fits at the first try.
    QByteArray target(qMax<qsizetype>(info.st_size, 255) + 1, '\0');
    for (;;) {
        const auto length = ::readlink(bytes.constData(), target.data(), size_t(target.size()));
        if (length < 0)
            return std::nullopt;
        if (length < target.size())
            return LocalPath::fromBytes(target.left(length));
        target.resize(target.size() * 2);
    }
}

bool itemExists(const QString& path)
{
    struct stat info {};
    return ::lstat(LocalPath::toBytes(path).constData(), &info) == 0;
}

bool isOtherToolInstalled(const QString& path)
{
    if (!itemExists(path))
        return false;
    const auto destination = linkDestination(path);
    return !destination || !destination->endsWith(QLatin1String(ownershipSuffix));
}

void installDirectly(const QString& source, const QString& folder, const QString& toolPath)
{
    makeFolders(folder);
    const auto tool = LocalPath::toBytes(toolPath);
    struct stat info {};
    // symlink() fails on an existing name, so the old item has to go first. With lstat() a link to
    // a folder counts as a link and is unlinked.
    if (::lstat(tool.constData(), &info) == 0) {
        // A folder is only removed when empty: a replaced command never takes files with it.
        const int removed = S_ISDIR(info.st_mode) ? ::rmdir(tool.constData()) : ::unlink(tool.constData());
        if (removed != 0)
            fail(QStringLiteral("Couldn’t remove"), toolPath, errno);
    }
    if (::symlink(LocalPath::toBytes(source).constData(), tool.constData()) != 0)
        fail(QStringLiteral("Couldn’t create the link"), toolPath, errno);
}

QList<QStringList> privilegedCommands(const QString& source, const QString& folder, const QString& toolPath,
                                      bool folderExists)
{
    QList<QStringList> commands;
    if (!folderExists)
        commands.append(
            {program(QStringLiteral("mkdir")), QStringLiteral("-p"), QStringLiteral("--"), folder});
    // -T: a folder standing at the tool path makes ln fail instead of linking inside it.
    commands.append(
        {program(QStringLiteral("ln")), QStringLiteral("-sfnT"), QStringLiteral("--"), source, toolPath});
    return commands;
}

} // namespace Pallesk::CommandLineToolFiles
