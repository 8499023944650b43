#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk {

// One entry of an FTP folder listing as the server wrote it.
struct FTPEntry {
    enum class Kind { file, directory, symbolicLink };

    QString name;
    Kind kind = Kind::file;
    std::optional<qint64> sizeInBytes;
    std::optional<QDateTime> modifiedAt;
    // Permission bits with set-user-ID, set-group-ID and sticky.
    std::optional<quint16> mode;
    std::optional<QString> ownerName;
    std::optional<QString> groupName;
    std::optional<QString> linkDestination;
    // Set by the provider once it has probed the link; false from every parser.
    bool isLinkToDirectory = false;

    friend bool operator==(const FTPEntry&, const FTPEntry&) = default;
};

// What one line of a listing is: a listing line, with its entry (none for ".", ".." and MLSD's folder
// markers), or a line that is not one (a "total" line, text, or the rest of a name cut at a line break).
struct FTPListingLine {
    bool isListingLine = false;
    std::optional<FTPEntry> entry;
};

// Pure readers of listing text: MLSD facts, and LIST output in the Unix long style or the DOS style. Lines
// they cannot read are left out, and so are "." and "..". Every date is UTC.
//
// A name can hold a line break, which the listing cannot frame: the line is cut there, its first part reads
// as an entry that names another item, and the rest is no listing line. So an entry whose next line is
// blank or not a listing line is left out too, and a line holding CR or LF is never an entry (see
// FTPListingReader, which the whole-text readers below use).
namespace FTPListingParser {

[[nodiscard]] QList<FTPEntry> parseMLSDListing(const QString& text);
// now: the time of the listing, for Unix dates without a year.
[[nodiscard]] QList<FTPEntry> parseLISTListing(const QString& text, const QDateTime& now);

[[nodiscard]] std::optional<FTPEntry> parseMLSDFacts(const QString& line);
[[nodiscard]] std::optional<FTPEntry> parseUnixListLine(const QString& line, const QDateTime& now);
[[nodiscard]] std::optional<FTPEntry> parseDOSListLine(const QString& line);

// Only facts lines ("fact=value;fact=value; name", or " name" without facts) are MLSD lines.
[[nodiscard]] FTPListingLine readMLSDLine(const QString& line);
// A Unix line, else a DOS line.
[[nodiscard]] FTPListingLine readLISTLine(const QString& line, const QDateTime& now);

// Building blocks.
[[nodiscard]] QStringList listLines(const QString& text);
[[nodiscard]] std::optional<QDateTime> parseMLSDTime(const QString& text);
[[nodiscard]] std::optional<QDateTime> unixListDate(const QString& month, const QString& day,
                                                    const QString& yearOrTime, const QDateTime& now);
[[nodiscard]] std::optional<quint16> unixMode(const QString& permissions);

} // namespace FTPListingParser

} // namespace Pallesk
