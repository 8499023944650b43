#include "ZipDirectory.h"

namespace Pallesk {

QString ZipDirectoryError::description() const
{
    return QStringLiteral("The file is not a ZIP archive.");
}

ZipDirectory ZipDirectory::read(const QString&)
{
    throw ZipDirectoryError();
}

std::optional<quint64> ZipDirectory::readLittleEndian(QByteArrayView, qint64, int)
{
    return std::nullopt;
}

std::optional<qint64> ZipDirectory::findEndOfCentralDirectory(QByteArrayView)
{
    return std::nullopt;
}

ZipDirectory ZipDirectory::summarizeEntries(QByteArrayView)
{
    return {};
}

std::optional<quint64> ZipDirectory::zip64UncompressedSize(QByteArrayView, qint64, qint64)
{
    return std::nullopt;
}

} // namespace Pallesk
