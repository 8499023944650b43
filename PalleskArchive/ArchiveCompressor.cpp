#include "ArchiveCompressor.h"

#include "ArchiveError.h"

namespace Pallesk::ArchiveCompressor {

QString archiveName(const QStringList&, const QString& folderPath, CompressionFormat format)
{
    return folderPath + QStringLiteral("/Archive.") + CompressionFormats::fileExtension(format);
}

ToolCommand toolArguments(const QStringList&, const QString&, CompressionFormat)
{
    return {};
}

QString createArchive(const QStringList&, const QString&, const QString&, CompressionFormat)
{
    throw ArchiveError::toolFailed(QStringLiteral("The archive couldn’t be created."));
}

} // namespace Pallesk::ArchiveCompressor
