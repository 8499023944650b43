/*
 * Hands a shell command to a terminal application by way of a small script file that deletes
 * itself. run() first checks that some terminal can take a script, then write() prepares the
 * private folder and the file, and the terminal is started with its path. From then on the script
 * removes itself; if the start throws, run() removes it instead. Failures of the folder or file
 * surface as provider errors carrying the path concerned.
 */
#include "TerminalScript.h"

#include "LocalPath.h"
#include "MakeProviderError.h"
#include "ProviderPath.h"
#include "TerminalApp.h"
#include "TerminalAppError.h"

#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace Pallesk::TerminalScript {

namespace {

// Makes the folder (and its missing parents); the last one is made private. An existing last folder must be
// a real folder of this user, and is made private too.
void makePrivateFolder(const QString& path)
{
    const auto components = ProviderPath::components(path);
    QString current;
    for (qsizetype index = 0; index < components.size(); ++index) {
        current += QLatin1Char('/') + components.at(index);
        const bool last = index == components.size() - 1;
        const auto bytes = LocalPath::toBytes(current);
        // A failure other than EEXIST is not raised here: if the folder is missing as a result,
        // the lstat after the loop reports it. Existing parents are left as they are.
        if (::mkdir(bytes.constData(), last ? 0700 : 0755) == 0 || errno != EEXIST)
            continue;
        if (!last)
            continue;
        struct stat status {};
        // lstat does not follow a symbolic link, so a link in place of the last folder fails the
        // S_ISDIR test and gives EACCES.
        if (::lstat(bytes.constData(), &status) != 0)
            throw posixProviderError(errno, current);
        if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
            throw posixProviderError(EACCES, current);
        if ((status.st_mode & 07777) != 0700 && ::chmod(bytes.constData(), 0700) != 0)
            throw posixProviderError(errno, current);
    }
    const auto bytes = LocalPath::toBytes(path);
    struct stat status {};
    if (::lstat(bytes.constData(), &status) != 0)
        throw posixProviderError(errno, path);
    if (!S_ISDIR(status.st_mode))
        throw posixProviderError(ENOTDIR, path);
}

} // namespace

QString folderPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/Pallesk/Terminal");
}

QString fileName(const QString& name)
{
    auto safe = name;
    // A "/" would split the name into folders: "web/api" becomes something like
    // "web-api-3F2A91C0.command".
    safe.replace(QLatin1Char('/'), QLatin1Char('-'));
    const auto random = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper();
    return safe + QLatin1Char('-') + random + QStringLiteral(".command");
}

QByteArray contents(const QString& command)
{
    // The shell already has the file open when rm runs, so the command below it is still read.
    // "$0" is quoted because the name may hold spaces.
    return QByteArrayLiteral("#!/bin/sh\nrm -f \"$0\"\n") + command.toUtf8() + '\n';
}

QString write(const QString& name, const QString& command, const QString& folder)
{
    makePrivateFolder(folder);
    const auto path = ProviderPath::join(folder, fileName(name));

    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves no
    // partial script under the final name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileSystemProviderError::operationFailed(path, file.errorString());
    const auto text = contents(command);
    if (file.write(text) != text.size() || !file.commit())
        throw FileSystemProviderError::operationFailed(path, file.errorString());
    // Set after the commit, because only then does the file exist at this path.
    if (::chmod(LocalPath::toBytes(path).constData(), 0700) != 0)
        throw posixProviderError(errno, path);
    return path;
}

void run(const TerminalApp& terminal, const QString& name, const QString& command, const QString& folder)
{
    // The script holds what the command needs (an engine's address, a host): it is written only once a
    // terminal can take it.
    if (!terminal.scriptLaunch(folder))
        throw TerminalAppError::notInstalled({});
    const QString path = write(name, command, folder);
    try {
        terminal.runScript(path);
    } catch (...) {
        ::unlink(LocalPath::toBytes(path).constData());
        throw;
    }
}

} // namespace Pallesk::TerminalScript
