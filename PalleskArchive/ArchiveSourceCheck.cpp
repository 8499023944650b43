/*
 * Walks the items an archive is to be made from and turns what the chosen format can’t hold, or
 * what can’t be read, into one sentence for the user. check runs a single Walk over all items, so
 * the count and the limit on kept problems span them together; visit and visitFolder call each
 * other down the tree. description then works from the Result alone, without touching the disk
 * again.
 */
#include "ArchiveSourceCheck.h"

#include "ArchiveError.h"
#include "CancellationToken.h"
#include "LocalPath.h"

#include <QScopeGuard>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pallesk::ArchiveSourceCheck {

namespace {

class Walk {
public:
    Walk(CompressionFormat format, qsizetype maximumKept) : m_format(format), m_maximumKept(maximumKept) {}

    void visit(const QByteArray& path, const QByteArray& shown)
    {
        struct stat status {};
        // lstat looks at a link itself, so a symbolic link ends in the default case: it is neither
        // followed nor reported, even when its target is gone.
        if (::lstat(path.constData(), &status) != 0) {
            if (errno == ENOENT)
                add(shown, Problem::Kind::missing);
            return;
        }
        switch (status.st_mode & S_IFMT) {
        case S_IFREG:
            if (!canAccess(path, R_OK))
                add(shown, Problem::Kind::unreadable);
            return;
        case S_IFDIR:
            // Listing a folder needs read permission, and reaching its items by path needs search
            // permission. Without either one the folder counts as one problem and nothing below it
            // is visited.
            if (!canAccess(path, R_OK | X_OK)) {
                add(shown, Problem::Kind::unreadable);
                return;
            }
            visitFolder(path, shown);
            return;
        case S_IFSOCK:
            // 7-Zip keeps a socket's entry; ZIP and tar have no form for one.
            if (m_format != CompressionFormat::sevenZip)
                add(shown, Problem::Kind::socket);
            return;
        case S_IFIFO:
            if (m_format == CompressionFormat::zip)
                add(shown, Problem::Kind::namedPipe);
            return;
        case S_IFCHR:
        case S_IFBLK:
            if (m_format == CompressionFormat::zip)
                add(shown, Problem::Kind::device);
            return;
        default:
            return;
        }
    }

    Result result;

private:
    static bool canAccess(const QByteArray& path, int mode)
    {
        // AT_EACCESS asks for the effective user and group; without it faccessat would answer for
        // the real ones.
        return ::faccessat(AT_FDCWD, path.constData(), mode, AT_EACCESS) == 0;
    }

    void visitFolder(const QByteArray& path, const QByteArray& shown)
    {
        checkCancelled();
        DIR* folder = ::opendir(path.constData());
        if (!folder) {
            add(shown, Problem::Kind::unreadable);
            return;
        }
        // The folder stays open while its subfolders are walked, one descriptor for each level of
        // depth, and is closed also when something deeper throws.
        const auto closer = qScopeGuard([folder] { ::closedir(folder); });
        while (const dirent* entry = ::readdir(folder)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            visit(path + '/' + name, shown + '/' + name);
        }
    }

    void add(const QByteArray& shown, Problem::Kind kind)
    {
        // Counted even when the list is full: five problems with a limit of 3 give a count of 5
        // and a list of three.
        ++result.count;
        if (result.problems.size() < m_maximumKept)
            result.problems.append({LocalPath::fromBytes(shown), kind});
    }

    CompressionFormat m_format;
    qsizetype m_maximumKept;
};

// "it’s a socket" for one item, "a socket" beside its name in a list.
QString reason(Problem::Kind kind, bool alone)
{
    switch (kind) {
    case Problem::Kind::socket:
        return alone ? QStringLiteral("it’s a socket") : QStringLiteral("a socket");
    case Problem::Kind::namedPipe:
        return alone ? QStringLiteral("it’s a named pipe") : QStringLiteral("a named pipe");
    case Problem::Kind::device:
        return alone ? QStringLiteral("it’s a device") : QStringLiteral("a device");
    case Problem::Kind::unreadable:
        return alone ? QStringLiteral("Pallesk isn’t allowed to read it") : QStringLiteral("not readable");
    case Problem::Kind::missing:
        return alone ? QStringLiteral("it’s no longer there") : QStringLiteral("no longer there");
    }
    return {};
}

} // namespace

Result check(const QStringList& itemNames, const QString& folderPath, CompressionFormat format,
             qsizetype maximumKept)
{
    Walk walk(format, maximumKept);
    const QByteArray folder = LocalPath::toBytes(folderPath);
    for (const auto& name : itemNames) {
        const QByteArray bytes = LocalPath::toBytes(name);
        // The root folder’s path already ends in a slash. The shown path starts at the item’s own
        // name, so the folder it lies in never appears in a message.
        walk.visit(folder.endsWith('/') ? folder + bytes : folder + '/' + bytes, bytes);
    }
    return walk.result;
}

QString description(const Result& result, const QString& archiveName)
{
    if (result.problems.isEmpty())
        return {};
    const QString into =
        QStringLiteral(" can’t be stored in ") + quotedName(archiveName) + QStringLiteral(": ");
    const QString nothing = QStringLiteral(" Nothing was compressed.");
    if (result.count == 1) {
        const auto& problem = result.problems.first();
        return quotedName(problem.path) + into + reason(problem.kind, true) + u'.' + nothing;
    }
    QStringList named;
    for (const auto& problem : result.problems)
        named.append(quotedName(problem.path) + QStringLiteral(" (") + reason(problem.kind, false) + u')');
    // Five problems with three kept read "…, … and 2 more". When none are left over, at least two
    // names are in the list, as a count of 1 returned above, so taking the last still leaves one
    // to join.
    const qint64 more = result.count - result.problems.size();
    QString list;
    if (more > 0) {
        list = named.join(QStringLiteral(", ")) + QStringLiteral(" and %1 more").arg(more);
    } else {
        const QString last = named.takeLast();
        list = named.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    }
    return QStringLiteral("%1 items").arg(result.count) + into + list + u'.' + nothing;
}

} // namespace Pallesk::ArchiveSourceCheck
