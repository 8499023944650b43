/*
 * Keeps each format's strings in one constant table. The enum value indexes it for the raw value,
 * title and extension, while fromRawValue searches it by text.
 */
#include "CompressionFormat.h"

namespace Pallesk::CompressionFormats {

namespace {

struct Row {
    CompressionFormat format;
    const char* rawValue;
    const char* title;
    const char* fileExtension;
};

// The rows must follow the enum's declaration order, because rowOf uses the value as index: tarXz
// is 2, so its strings are in rows[2].
constexpr Row rows[] = {
    {CompressionFormat::zip, "zip", "Zip Archive", "zip"},
    {CompressionFormat::tarGzip, "tarGzip", "Gzip Tarball (.tar.gz)", "tar.gz"},
    {CompressionFormat::tarXz, "tarXz", "XZ Tarball (.tar.xz)", "tar.xz"},
    {CompressionFormat::tarZstd, "tarZstd", "Zstandard Tarball (.tar.zst)", "tar.zst"},
    {CompressionFormat::sevenZip, "sevenZip", "7-Zip Archive (.7z)", "7z"},
};

const Row& rowOf(CompressionFormat format)
{
    return rows[static_cast<int>(format)];
}

} // namespace

const QList<CompressionFormat>& allCases()
{
    // Built on the first call and then shared, so the returned reference stays valid. A new format
    // needs an entry here as well as in the table.
    static const QList<CompressionFormat> cases{CompressionFormat::zip, CompressionFormat::tarGzip,
                                                CompressionFormat::tarXz, CompressionFormat::tarZstd,
                                                CompressionFormat::sevenZip};
    return cases;
}

std::optional<CompressionFormat> fromRawValue(const QString& rawValue)
{
    for (const auto& row : rows) {
        if (rawValue == QLatin1String(row.rawValue))
            return row.format;
    }
    // Unmatched text ends here, such as "ZIP", which differs from "zip" in case.
    return std::nullopt;
}

QString rawValue(CompressionFormat format)
{
    return QString::fromLatin1(rowOf(format).rawValue);
}

QString title(CompressionFormat format)
{
    return QString::fromLatin1(rowOf(format).title);
}

QString fileExtension(CompressionFormat format)
{
    return QString::fromLatin1(rowOf(format).fileExtension);
}

} // namespace Pallesk::CompressionFormats
