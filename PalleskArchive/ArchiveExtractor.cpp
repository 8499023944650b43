#include "ArchiveExtractor.h"

#include "ArchiveError.h"

namespace Pallesk::ArchiveExtractor {

bool isEncrypted(const QString&)
{
    return false;
}

QString extract(const QString&, const QString&, const std::optional<QString>&, const Progress&)
{
    throw ArchiveError::toolFailed(QStringLiteral("The archive couldn’t be extracted."));
}

QString availablePath(const QString& name, const QString& folderPath, bool)
{
    return folderPath + u'/' + name;
}

qint64 folderContentSize(const QString&)
{
    return 0;
}

std::optional<qint64> lastReportedInputBytes(const QString&)
{
    return std::nullopt;
}

} // namespace Pallesk::ArchiveExtractor
