#include "ArchiveCompressor.h"

#include "ArchiveError.h"
#include "ArchiveStagingFolder.h"
#include "ArchiveToolRunner.h"
#include "LocalPath.h"
#include "ProviderPath.h"

#include <QFile>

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

// "<base> <number>.<extension>" for an archive name that ends in the format's extension; any other name is
// numbered before its last extension.
QString numberedArchiveName(const QString& name, CompressionFormat format, qint64 number)
{
    if (number < 2)
        return name;
    const QString suffix = u'.' + CompressionFormats::fileExtension(format);
    const QString numberText = u' ' + QString::number(number);
    if (name.size() > suffix.size() && name.endsWith(suffix))
        return name.left(name.size() - suffix.size()) + numberText + suffix;
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) + numberText + name.mid(dot) : name + numberText;
}

} // namespace

QString archiveName(const QStringList& itemNames, const QString& folderPath, CompressionFormat format)
{
    const QString base = itemNames.size() == 1 ? itemNames.first() : QStringLiteral("Archive");
    const QString name = base + u'.' + CompressionFormats::fileExtension(format);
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
    const QString name = ProviderPath::lastComponent(archivePath);
    const QString archiveFolder = ProviderPath::parent(archivePath).value_or(ProviderPath::root());
    ArchiveStagingFolder staging(archiveFolder, QStringLiteral(".pallesk-compressing-"));
    const QString written = staging.filePath(name);
    const auto command = toolArguments(itemNames, written, format);
    // zip writes its complaints to standard output.
    const QString output =
        format == CompressionFormat::zip ? staging.filePath(QStringLiteral(".output")) : QString();
    try {
        ArchiveToolRunner::run(command.executable, command.arguments, folderPath, output,
                               QStringLiteral("The archive couldn’t be created."));
    } catch (const ArchiveError& error) {
        QFile file(output);
        if (output.isEmpty() || !file.open(QIODevice::ReadOnly))
            throw;
        const auto message = ArchiveToolRunner::toolFailureMessage(QString::fromUtf8(file.read(64 * 1024)));
        if (!message || error.text() != QStringLiteral("The archive couldn’t be created."))
            throw;
        throw ArchiveError::toolFailed(*message);
    }
    return ArchiveStagingFolder::moveToFreeName(written, [&](qint64 number) {
        return ProviderPath::join(archiveFolder, numberedArchiveName(name, format, number));
    });
}

} // namespace Pallesk::ArchiveCompressor
