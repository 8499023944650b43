#include "ArchiveCompressor.h"

#include "ArchiveError.h"
#include "ArchiveSourceCheck.h"
#include "ArchiveSpaceGuard.h"
#include "ArchiveStagingFolder.h"
#include "ArchiveToolRunner.h"
#include "LocalPath.h"
#include "MakeProviderError.h"
#include "MonotonicClock.h"
#include "ProviderPath.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>

#include <sys/stat.h>

namespace Pallesk::ArchiveCompressor {

namespace {

const QString zipTool = QStringLiteral("/usr/bin/zip");
const QString tarTool = QStringLiteral("/usr/bin/bsdtar");

bool exists(const QString& path)
{
    struct stat status {};
    return ::lstat(LocalPath::toBytes(path).constData(), &status) == 0;
}

// The longest file name, in bytes, of the file systems in use.
constexpr qsizetype longestNameBytes = 255;

// The base, cut at the end of a character (a grapheme, so no accent or emoji is split) when the base and
// the ending would make a name of more than 255 bytes.
QString fitted(const QString& base, const QString& ending)
{
    const qsizetype room = longestNameBytes - LocalPath::toBytes(ending).size();
    if (LocalPath::toBytes(base).size() <= room)
        return base;
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, base);
    qsizetype kept = 0;
    for (qsizetype next = boundaries.toNextBoundary(); next > 0; next = boundaries.toNextBoundary()) {
        if (LocalPath::toBytes(base.left(next)).size() > room)
            break;
        kept = next;
    }
    const QString cut = base.left(kept);
    // A cut that ends in a space would hide it before the number or the extension.
    const qsizetype end = std::distance(
        cut.begin(), std::find_if_not(cut.rbegin(), cut.rend(), [](QChar c) { return c.isSpace(); }).base());
    return cut.left(end > 0 ? end : kept);
}

// "<base> <number>.<extension>" for an archive name that ends in the format's extension; any other name is
// numbered before its last extension. The base is shortened where the name would pass 255 bytes.
QString numberedArchiveName(const QString& name, CompressionFormat format, qint64 number)
{
    const QString suffix = u'.' + CompressionFormats::fileExtension(format);
    const QString numberText = number < 2 ? QString() : u' ' + QString::number(number);
    qsizetype split = name.size();
    if (name.size() > suffix.size() && name.endsWith(suffix)) {
        split = name.size() - suffix.size();
    } else if (const qsizetype dot = name.lastIndexOf(u'.'); dot > 0) {
        split = dot;
    }
    const QString ending = numberText + name.mid(split);
    return fitted(name.left(split), ending) + ending;
}

// The tool's line as the user reads it: the archive's own place instead of the staging folder's.
ArchiveToolRunner::Reword withoutStagingPath(const ArchiveStagingFolder& staging,
                                             const QString& archiveFolder)
{
    return [staging = staging.path(), archiveFolder](const QString& line) {
        QString text = line;
        text.replace(staging + u'/', archiveFolder.endsWith(u'/') ? archiveFolder : archiveFolder + u'/');
        return text.replace(staging, archiveFolder);
    };
}

// A tool's failure for want of space: its line says that the disk is full (zip, and the tools that name
// the system's reason), or no room is left on the disk once it failed (bsdtar says no more than "Write
// error", or "Failed to open" the archive when no inode is left, for 7-Zip, xz and zstd too). The items
// were found readable before it ran, so what fails then is the writing.
bool isFullDiskFailure(const QString& message, const ArchiveSpaceGuard& space)
{
    return ArchiveToolRunner::reportsFullDisk(message) || space.isFull();
}

// The longest time between two looks at the disk while the tool writes. The runner calls the watch every few
// milliseconds, and each look is a statvfs, which on a network mount is a round trip to the server.
constexpr auto longestLookInterval = std::chrono::milliseconds(200);
// The fastest a tool is taken to write (4 bytes a nanosecond, 4 GB/s): the disk is looked at again before
// that speed could fill it, so a nearly full disk is looked at on every call.
constexpr qint64 fastestBytesPerNanosecond = 4;

// The watch that stops the tool once the disk is full (it throws fullDiskError), looking at the disk at its
// first call, then once the room left at the last look could have been written, and at least every
// longestLookInterval.
ArchiveToolRunner::Watch fullDiskWatch(const ArchiveSpaceGuard& space)
{
    return [&space, next = BootTimeClock::time_point()]() mutable {
        const auto now = BootTimeClock::now();
        if (now < next)
            return;
        const std::optional<qint64> room = space.bytesBeforeFull();
        if (room == 0)
            throw space.fullDiskError();
        const std::chrono::nanoseconds fillTime(room.value_or(std::numeric_limits<qint64>::max()) /
                                                fastestBytesPerNanosecond);
        next = now + std::min<std::chrono::nanoseconds>(fillTime, longestLookInterval);
    };
}

} // namespace

QString archiveName(const QStringList& itemNames, const QString& folderPath, CompressionFormat format)
{
    const QString base = itemNames.size() == 1 ? itemNames.first() : QStringLiteral("Archive");
    const QString name =
        numberedArchiveName(base + u'.' + CompressionFormats::fileExtension(format), format, 1);
    for (qint64 number = 1;; ++number) {
        const QString candidate = ProviderPath::join(folderPath, numberedArchiveName(name, format, number));
        if (!exists(candidate))
            return candidate;
    }
}

ToolCommand toolArguments(const QStringList& itemNames, const QString& archivePath, CompressionFormat format)
{
    ToolCommand command;
    if (format == CompressionFormat::zip) {
        command.executable = zipTool;
        // -MM: an item that vanished or cannot be read fails the archive, as with bsdtar, instead of
        // leaving it out of an archive that looks complete.
        command.arguments = {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-y"),
                             QStringLiteral("-MM"), archivePath};
    } else {
        command.executable = tarTool;
        command.arguments = {QStringLiteral("-c"), QStringLiteral("-a"), QStringLiteral("-f"), archivePath};
    }
    command.arguments.append(QStringLiteral("--"));
    command.arguments.append(itemNames);
    return command;
}

QString createArchive(const QStringList& itemNames, const QString& folderPath, const QString& archivePath,
                      CompressionFormat format)
{
    const QString name = numberedArchiveName(ProviderPath::lastComponent(archivePath), format, 1);
    const QString archiveFolder = ProviderPath::parent(archivePath).value_or(ProviderPath::root());
    // What the tools would leave out, or fail on without naming it, is named before any of them runs.
    const auto check = ArchiveSourceCheck::check(itemNames, folderPath, format);
    if (check.count > 0)
        throw ArchiveError::toolFailed(ArchiveSourceCheck::description(check, name));
    // How large the archive will be is known only once it is written: compressed, it is often far smaller
    // than its items (the logs compressed to make room on a nearly full disk), so their sizes refuse
    // nothing. A disk that is full already is said to be before anything is written; the tool is then
    // watched as it writes.
    const ArchiveSpaceGuard space(archiveFolder, name, ArchiveSpaceGuard::Work::creation);
    space.check();
    std::optional<ArchiveStagingFolder> staging;
    try {
        staging.emplace(archiveFolder, QStringLiteral(".pallesk-compressing-"));
    } catch (const FileSystemProviderError&) {
        if (space.isFull())
            throw space.fullDiskError();
        throw;
    }
    const QString written = staging->filePath(name);
    const auto command = toolArguments(itemNames, written, format);
    const auto reword = withoutStagingPath(*staging, archiveFolder);
    try {
        // zip warns on standard error ("zip warning: Permission denied") and says what failed on standard
        // output ("zip error: … (was zipping secret.txt)"), which the runner reads after it: no file of ours
        // on the disk that may be full.
        // zip removes what it wrote when a write fails, and may then say only that its output cannot be
        // sought ("zip -0 not supported for I/O on pipes or devices"): the free space is watched while
        // it writes, and the tool stopped once the disk is full.
        ArchiveToolRunner::run(command.executable, command.arguments, folderPath, {},
                               QStringLiteral("The archive couldn’t be created."), {}, fullDiskWatch(space),
                               reword);
    } catch (const ArchiveError& error) {
        // Asked while the partial archive still takes its space.
        if (isFullDiskFailure(error.text(), space))
            throw space.fullDiskError();
        throw;
    }
    try {
        return ArchiveStagingFolder::moveToFreeName(written, [&](qint64 number) {
            return ProviderPath::join(archiveFolder, numberedArchiveName(name, format, number));
        });
    } catch (const FileSystemProviderError&) {
        // A new name in a folder may need a block of its own.
        if (space.isFull())
            throw space.fullDiskError();
        throw;
    }
}

} // namespace Pallesk::ArchiveCompressor
