/*
 * Finds the first table row whose suffix ends the lower-cased file name; format, base name and
 * browsability all follow from that row.
 */
#include "ArchiveFormat.h"

#include <array>
#include <utility>

namespace Pallesk::ArchiveFormats {

namespace {

struct SuffixRow {
    const char16_t* suffix;
    ArchiveFormat format;
};

// The first match wins, so order matters: with ".gz" ahead of ".tar.gz", "a.tar.gz" would be a
// gzip file with the base name "a.tar". The array size must equal the number of rows, as a spare
// one would have a null suffix.
constexpr std::array<SuffixRow, 20> suffixRows{{
    {u".tar.gz", ArchiveFormat::libarchive},
    {u".tar.bz2", ArchiveFormat::libarchive},
    {u".tar.xz", ArchiveFormat::libarchive},
    {u".tar.zst", ArchiveFormat::libarchive},
    {u".tar.lzma", ArchiveFormat::libarchive},
    {u".tar.lz4", ArchiveFormat::libarchive},
    {u".tgz", ArchiveFormat::libarchive},
    {u".tbz", ArchiveFormat::libarchive},
    {u".tbz2", ArchiveFormat::libarchive},
    {u".txz", ArchiveFormat::libarchive},
    {u".tzst", ArchiveFormat::libarchive},
    {u".tlz", ArchiveFormat::libarchive},
    {u".tar", ArchiveFormat::libarchive},
    {u".7z", ArchiveFormat::libarchive},
    {u".rar", ArchiveFormat::libarchive},
    {u".cpio", ArchiveFormat::libarchive},
    {u".xar", ArchiveFormat::libarchive},
    {u".zip", ArchiveFormat::zip},
    {u".gz", ArchiveFormat::gzip},
    {u".bz2", ArchiveFormat::bzip2},
}};

const SuffixRow* matchingRow(const QString& fileName)
{
    const QString lower = fileName.toLower();
    for (const auto& row : suffixRows) {
        const QString suffix = QString::fromUtf16(row.suffix);
        // The strict comparison leaves at least one character before the suffix. ".zip" matches
        // nothing, but ".tar.gz" still matches ".gz" and has the base name ".tar".
        if (suffix.size() < lower.size() && lower.endsWith(suffix))
            return &row;
    }
    return nullptr;
}

} // namespace

std::optional<ArchiveFormat> of(const QString& fileName)
{
    if (const auto* row = matchingRow(fileName))
        return row->format;
    return std::nullopt;
}

QString baseName(const QString& fileName)
{
    if (const auto* row = matchingRow(fileName))
        return fileName.chopped(QString::fromUtf16(row->suffix).size());
    return fileName;
}

bool canBrowse(const QString& fileName)
{
    const auto format = of(fileName);
    // An absent format equals neither value, so unknown names give false.
    return format == ArchiveFormat::zip || format == ArchiveFormat::libarchive;
}

} // namespace Pallesk::ArchiveFormats
