/*
 * Gives a tool a private folder to write into and lets finished results leave it by rename. The
 * constructor makes the folder, moveToFreeName moves one path out, and moveWhole sends the folder
 * itself through the same loop. The destructor deletes the tree unless moveWhole has set m_moved.
 */
#include "ArchiveStagingFolder.h"

#include "LocalPath.h"
#include "LocalTreeRemover.h"
#include "MakeProviderError.h"
#include "ProviderPath.h"
#include "RenameWithoutReplacing.h"

#include <QFile>
#include <QUuid>

#include <cerrno>

#include <sys/stat.h>

namespace Pallesk {

namespace {

// The mode a folder made by mkdir(0777) would have: the process's umask read without changing it.
mode_t defaultFolderMode()
{
    QFile status(QStringLiteral("/proc/self/status"));
    // Stays in force when the status file cannot be opened or its Umask line does not parse.
    mode_t mask = 022;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The digits are octal: "0022" gives 022, and 0777 & ~022 is 0755.
                const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    mask = mode_t(value);
                break;
            }
        }
    }
    return 0777 & ~mask;
}

} // namespace

ArchiveStagingFolder::ArchiveStagingFolder(const QString& parentPath, const QString& prefix)
    : m_path(ProviderPath::join(parentPath,
                                prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()))
{
    if (::mkdir(LocalPath::toBytes(m_path).constData(), 0700) != 0)
        throw posixProviderError(errno, parentPath);
}

ArchiveStagingFolder::~ArchiveStagingFolder()
{
    if (!m_moved)
        (void)LocalTreeRemover::removeOwnTree(LocalPath::toBytes(m_path));
}

QString ArchiveStagingFolder::moveToFreeName(const QString& from, const Candidate& candidate)
{
    const QByteArray source = LocalPath::toBytes(from);
    // The rename itself finds out whether a name is taken, so no other process can slip in between
    // a check and the move. With the first two candidates taken, the third is returned.
    for (qint64 number = 1;; ++number) {
        const QString target = candidate(number);
        const int error = renameWithoutReplacing(source, LocalPath::toBytes(target));
        if (error == 0)
            return target;
        if (error != EEXIST && error != ENOTEMPTY)
            throw posixProviderError(error, target);
    }
}

QString ArchiveStagingFolder::moveWhole(const Candidate& candidate)
{
    (void)::chmod(LocalPath::toBytes(m_path).constData(), defaultFolderMode());
    const QString target = moveToFreeName(m_path, candidate);
    // Set only after the rename: if that throws, the destructor still removes the folder.
    m_moved = true;
    return target;
}

} // namespace Pallesk
