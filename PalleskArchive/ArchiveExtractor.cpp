#include "ArchiveExtractor.h"

#include "ArchiveDiskExtraction.h"
#include "ArchiveError.h"
#include "ArchiveFormat.h"
#include "ArchiveOrigin.h"
#include "ArchiveReader.h"
#include "ArchiveSpaceGuard.h"
#include "ArchiveStagingFolder.h"
#include "ArchiveToolRunner.h"
#include "FileNaming.h"
#include "LocalPath.h"
#include "LocalTreeRemover.h"
#include "MakeProviderError.h"
#include "ProviderPath.h"
#include "ZipDirectory.h"

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cerrno>
#include <csignal>
#include <memory>

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>

namespace Pallesk::ArchiveExtractor {

namespace {

const QString tarTool = QStringLiteral("/usr/bin/bsdtar");
const QString gunzipTool = QStringLiteral("/usr/bin/gunzip");
const QString bunzip2Tool = QStringLiteral("/usr/bin/bunzip2");
const QString stagingPrefix = QStringLiteral(".pallesk-extracting-");
const QString macMetadataFolder = QStringLiteral("__MACOSX");

QString failureReason()
{
    return QStringLiteral("The archive couldn’t be extracted.");
}

qint64 fileSize(const QString& path)
{
    struct stat status {};
    if (::stat(LocalPath::toBytes(path).constData(), &status) != 0)
        return 0;
    return qint64(status.st_size);
}

bool existsWithoutFollowing(const QString& path, bool* isFolder = nullptr)
{
    struct stat status {};
    if (::lstat(LocalPath::toBytes(path).constData(), &status) != 0)
        return false;
    if (isFolder)
        *isFolder = S_ISDIR(status.st_mode);
    return true;
}

// Whether the process has a handler for the signal (the SigCgt mask of /proc/PID/status): a tool asked
// for progress before it installed its handler would be ended by the signal's default action.
bool catchesSignal(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("SigCgt:"))
            continue;
        bool ok = false;
        const quint64 mask = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (mask & (quint64(1) << (signal - 1))) != 0;
    }
    return false;
}

// Asks bsdtar for its "In: N bytes" line on every tick and reports it over the total.
ArchiveToolRunner::Tick tarInputTick(qint64 total, const Progress& progress)
{
    return [total, progress](qint64 pid, const QString& errorOutput) {
        const int signal = ArchiveToolRunner::progressSignal();
        if (catchesSignal(pid, signal))
            (void)::kill(pid_t(pid), signal);
        if (total < 1 || !progress)
            return;
        if (const auto bytes = lastReportedInputBytes(errorOutput))
            progress(double(*bytes) / double(total));
    };
}

void unpackWithTool(const QString& archivePath, ArchiveFormat format, const QString& baseName,
                    const ArchiveStagingFolder& staging, const Progress& progress,
                    const ArchiveSpaceGuard& guard, const ArchiveToolRunner::Reword& reword)
{
    const auto watch = [&guard] { guard.check(); };
    switch (format) {
    case ArchiveFormat::zip:
    case ArchiveFormat::libarchive:
        ArchiveToolRunner::run(
            tarTool,
            {QStringLiteral("-x"), QStringLiteral("-f"), archivePath, QStringLiteral("-C"), staging.path(),
             QStringLiteral("--no-same-owner"), QStringLiteral("--no-same-permissions")},
            {}, {}, failureReason(), tarInputTick(fileSize(archivePath), progress), watch, reword);
        return;
    case ArchiveFormat::gzip:
    case ArchiveFormat::bzip2: {
        // A base name that cannot be a file name ("..gz" gives ".") is numbered.
        const QString name = FileNaming::isUsableListedName(baseName)
                                 ? baseName
                                 : FileNaming::numberedName(baseName, 2, false);
        ArchiveToolRunner::run(format == ArchiveFormat::gzip ? gunzipTool : bunzip2Tool,
                               {QStringLiteral("-c"), archivePath}, {}, staging.filePath(name),
                               failureReason(), {}, watch, reword);
        return;
    }
    }
}

void unpackInProcess(const QString& archivePath, const QString& password, const ArchiveStagingFolder& staging,
                     const Progress& progress, const ArchiveSpaceGuard& guard)
{
    const qint64 total = fileSize(archivePath);
    QByteArray bytes = password.toUtf8();
    const auto wipe = qScopeGuard([&] { bytes.fill('\0'); });
    ArchiveDiskExtraction::extract(
        archivePath, staging.path(), bytes, failureReason(),
        [&](qint64 read) {
            if (total >= 1 && progress)
                progress(double(read) / double(total));
        },
        [&guard] { guard.check(); });
}

// The refusals of libarchive's disk writer (bsdtar's too) that keep a member from leaving the folder, said
// with the member's name; none for any other line.
std::optional<QString> refusalText(const QString& message, const QString& archiveName)
{
    static const QRegularExpression refusal(QStringLiteral(
        "^(.+): (Path contains '\\.\\.'|Path is absolute|Cannot extract through symlink .+)$"));
    const auto match = refusal.match(message);
    if (!match.hasMatch())
        return std::nullopt;
    const QString reason = match.captured(2);
    const QString why = reason.startsWith(QStringLiteral("Path contains"))
                            ? QStringLiteral("its name leads out of the folder it would be extracted to")
                        : reason.startsWith(QStringLiteral("Path is absolute"))
                            ? QStringLiteral("its name is an absolute path")
                            : QStringLiteral("it would be written through a symbolic link");
    return quotedName(match.captured(1)) + QStringLiteral(" wasn’t extracted: ") + why +
           QStringLiteral(", so nothing of ") + quotedName(archiveName) + QStringLiteral(" was kept.");
}

// A failure's line as the user reads it: without the staging folder's path, a refused member by its name.
QString reworded(const QString& line, const QString& archiveName, const QString& staging,
                 const QString& destination)
{
    QString text = line;
    text.replace(staging + u'/', QString());
    text.replace(staging, destination);
    return refusalText(text, archiveName).value_or(text);
}

// A failure as the user reads it: a passphrase that bsdtar wanted is the archive's password question, and so
// is a member of an encrypted ZIP whose data did not check out (bsdtar, with nobody to ask, tries an empty
// passphrase, which passes the one byte ZIP's traditional encryption checks it by for one member in 256);
// the runner has reworded the tools' lines already, the in-process lines are reworded and their names
// bounded here.
ArchiveError explained(const ArchiveError& error, const QString& archivePath, ArchiveFormat format,
                       const QString& staging, const QString& destination, bool byTool)
{
    const QString archiveName = ProviderPath::lastComponent(archivePath);
    if (error.kind() != ArchiveError::Kind::toolFailed)
        return error;
    if (byTool && error.text().contains(QStringLiteral("passphrase"), Qt::CaseInsensitive))
        return ArchiveError::passwordRequired(archiveName);
    if (byTool && format == ArchiveFormat::zip &&
        failureMeansWrongPassword(false, error.text(), [&] { return isEncrypted(archivePath); }))
        return ArchiveError::passwordRequired(archiveName);
    if (byTool)
        return error;
    return ArchiveError::toolFailed(
        ArchiveToolRunner::withNamesBounded(reworded(error.text(), archiveName, staging, destination)));
}

// What a ZIP's directory says its members take; none when it cannot be read.
std::optional<qint64> declaredSize(const QString& archivePath, ArchiveFormat format)
{
    if (format != ArchiveFormat::zip)
        return std::nullopt;
    try {
        return ZipDirectory::read(archivePath, false).uncompressedSizeInBytes;
    } catch (...) {
        return std::nullopt;
    }
}

// Whether the archive holds a member by another account than the one the extraction followed: a ZIP's
// directory or its first local header, the first member header libarchive reads of the other formats.
bool holdsMembers(const QString& archivePath, ArchiveFormat format)
{
    try {
        if (format == ArchiveFormat::zip) {
            if (ZipDirectory::read(archivePath, false).entryCount > 0)
                return true;
        } else if (format == ArchiveFormat::libarchive) {
            return ArchiveReader::open(archivePath, std::nullopt)->nextEntry().has_value();
        }
    } catch (...) {
    }
    if (format != ArchiveFormat::zip)
        return false;
    QFile file(archivePath);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("PK\x03\x04", 4);
}

QStringList entriesOf(const QString& folderPath)
{
    QStringList names;
    DIR* folder = ::opendir(LocalPath::toBytes(folderPath).constData());
    if (!folder)
        throw posixProviderError(errno, folderPath);
    const auto closer = qScopeGuard([folder] { ::closedir(folder); });
    while (const dirent* entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(LocalPath::fromBytes(name));
    }
    return names;
}

void removeMacMetadata(const ArchiveStagingFolder& staging)
{
    const QString path = staging.filePath(macMetadataFolder);
    if (!existsWithoutFollowing(path))
        return;
    if (const int error = LocalTreeRemover::removeOwnTree(LocalPath::toBytes(path)))
        throw posixProviderError(error, path);
}

QString placeResult(ArchiveStagingFolder& staging, const QString& destinationPath, const QString& baseName)
{
    const QStringList entries = entriesOf(staging.path());
    if (entries.size() == 1 && FileNaming::isUsableListedName(entries.first())) {
        const QString& name = entries.first();
        bool isFolder = false;
        (void)existsWithoutFollowing(staging.filePath(name), &isFolder);
        const QString target =
            ArchiveStagingFolder::moveToFreeName(staging.filePath(name), [&](qint64 number) {
                return FileNaming::candidatePath(name, destinationPath, !isFolder, number);
            });
        return target;
    }
    return staging.moveWhole([&](qint64 number) {
        const bool usable = FileNaming::isUsableListedName(baseName);
        return FileNaming::candidatePath(baseName, destinationPath, false,
                                         usable ? number : std::max<qint64>(number, 2));
    });
}

// nftw's callback has no context argument.
thread_local qint64* walkTotal = nullptr;

int addSize(const char*, const struct stat* status, int type, struct FTW*)
{
    if (type == FTW_F && S_ISREG(status->st_mode))
        *walkTotal += qint64(status->st_size);
    return 0;
}

} // namespace

bool isEncrypted(const QString& archivePath)
{
    if (ArchiveFormats::of(ProviderPath::lastComponent(archivePath)) != ArchiveFormat::zip)
        return false;
    try {
        return ZipDirectory::read(archivePath).isEncrypted;
    } catch (...) {
        return false;
    }
}

QString extract(const QString& archivePath, const QString& destinationPath,
                const std::optional<QString>& password, const Progress& progress)
{
    const QString archiveName = ProviderPath::lastComponent(archivePath);
    const auto format = ArchiveFormats::of(archiveName);
    if (!format)
        throw ArchiveError::unsupportedArchive(archiveName);
    const QString destination = ProviderPath::normalize(destinationPath);
    const QString baseName = ArchiveFormats::baseName(archiveName);
    const ArchiveSpaceGuard guard(destination, archiveName);
    if (const auto declared = declaredSize(archivePath, *format))
        guard.checkRoomFor(*declared);
    ArchiveStagingFolder staging(destination, stagingPrefix);
    const bool inProcess =
        password && (*format == ArchiveFormat::zip || *format == ArchiveFormat::libarchive);
    try {
        if (inProcess) {
            unpackInProcess(archivePath, *password, staging, progress, guard);
        } else {
            unpackWithTool(archivePath, *format, baseName, staging, progress, guard,
                           [&](const QString& line) {
                               return reworded(line, archiveName, staging.path(), destination);
                           });
        }
    } catch (const ArchiveError& error) {
        throw explained(error, archivePath, *format, staging.path(), destination, !inProcess);
    }
    // A directory that lists nothing of what the archive holds (a false end record) unpacks nothing.
    if (entriesOf(staging.path()).isEmpty() && holdsMembers(archivePath, *format))
        throw ArchiveError::toolFailed(QStringLiteral("Nothing could be extracted from “") + archiveName +
                                       QStringLiteral("”, though it isn’t empty: it may be damaged."));
    removeMacMetadata(staging);
    ArchiveOrigin::applyBelow(archivePath, staging.path());
    return placeResult(staging, destination, baseName);
}

QString availablePath(const QString& name, const QString& folderPath, bool keepsExtension)
{
    for (qint64 number = 1;; ++number) {
        const QString candidate = FileNaming::candidatePath(name, folderPath, keepsExtension, number);
        if (!existsWithoutFollowing(candidate))
            return candidate;
    }
}

qint64 folderContentSize(const QString& folderPath)
{
    qint64 total = 0;
    walkTotal = &total;
    if (::nftw(LocalPath::toBytes(folderPath).constData(), addSize, 32, FTW_PHYS) != 0)
        total = 0;
    walkTotal = nullptr;
    return total;
}

std::optional<qint64> lastReportedInputBytes(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("In: (\\d+) bytes"));
    std::optional<qint64> last;
    auto matches = pattern.globalMatch(text);
    QString digits;
    while (matches.hasNext())
        digits = matches.next().captured(1);
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (ok)
        last = value;
    return last;
}

} // namespace Pallesk::ArchiveExtractor
