/*
 * Fixes two mappings that need no archive on disk: a file name decides the format and the base
 * name left over, and a compression format converts to a stored string and back. The name side
 * goes by suffix alone, without regard to case. Having a format and being browsable are separate
 * answers, so both are checked.
 */
#include "ArchiveFormat.h"
#include "CompressionFormat.h"

#include <gtest/gtest.h>

namespace Pallesk {

TEST(ArchiveFormatTest, NamesGiveTheirFormatAndBaseName)
{
    struct Case {
        const char* name;
        std::optional<ArchiveFormat> format;
        const char* baseName;
    };
    // A suffix counts only when something stands before it. So .zip has no format, while .tar.gz
    // cannot match as a tarball and falls back to .gz, leaving .tar. An unrecognised name is its
    // own base name.
    const Case cases[] = {
        {"Backup.TAR.GZ", ArchiveFormat::libarchive, "Backup"},
        {"notes.txt.gz", ArchiveFormat::gzip, "notes.txt"},
        {"data.bz2", ArchiveFormat::bzip2, "data"},
        {"photos.tgz", ArchiveFormat::libarchive, "photos"},
        {"plain.tar", ArchiveFormat::libarchive, "plain"},
        {"Report.ZIP", ArchiveFormat::zip, "Report"},
        {"a.7z", ArchiveFormat::libarchive, "a"},
        {"a.rar", ArchiveFormat::libarchive, "a"},
        {".zip", std::nullopt, ".zip"},
        {".tar.gz", ArchiveFormat::gzip, ".tar"},
        {"a.zipx", std::nullopt, "a.zipx"},
        {"a.dmg", std::nullopt, "a.dmg"},
        {"a.xz", std::nullopt, "a.xz"},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(ArchiveFormats::of(name), c.format) << c.name;
        EXPECT_EQ(ArchiveFormats::baseName(name), QString::fromUtf8(c.baseName)) << c.name;
    }
    for (const auto* name : {"a.7z", "a.rar", "a.cpio", "a.xar", "a.zip", "a.tar.zst"})
        EXPECT_TRUE(ArchiveFormats::canBrowse(QString::fromUtf8(name))) << name;
    // A lone .gz or .bz2 has a format but no folder tree to show.
    for (const auto* name : {"a.gz", "a.bz2", "a.txt"})
        EXPECT_FALSE(ArchiveFormats::canBrowse(QString::fromUtf8(name))) << name;
}

TEST(ArchiveFormatTest, CompressionFormatsRoundTripTheirRawValuesExactly)
{
    QStringList rawValues;
    for (const auto format : CompressionFormats::allCases()) {
        rawValues.append(CompressionFormats::rawValue(format));
        EXPECT_EQ(CompressionFormats::fromRawValue(CompressionFormats::rawValue(format)), format);
    }
    // This pins the order of allCases as well as the strings.
    EXPECT_EQ(rawValues, (QStringList{"zip", "tarGzip", "tarXz", "tarZstd", "sevenZip"}));
    EXPECT_EQ(CompressionFormats::title(CompressionFormat::tarZstd),
              QStringLiteral("Zstandard Tarball (.tar.zst)"));
    EXPECT_EQ(CompressionFormats::fileExtension(CompressionFormat::tarGzip), QStringLiteral("tar.gz"));
    // Lookup is exact: neither another case nor the file extension is accepted as a raw value.
    EXPECT_EQ(CompressionFormats::fromRawValue(QStringLiteral("TarGzip")), std::nullopt);
    EXPECT_EQ(CompressionFormats::fromRawValue(QStringLiteral("tar.gz")), std::nullopt);
}

} // namespace Pallesk
