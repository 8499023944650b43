/*
 * Literal listing text goes through the parser at three levels: single lines, a whole listing, and
 * bytes fed piece by piece to a reader. The expected entries are written out by hand, so no server
 * is needed. Where a line gives no year, the test passes in the moment to count from, which keeps
 * results the same on whatever day it runs. A missing column is expected as an empty optional, not
 * as zero.
 */
#include "FTPListingParser.h"
#include "FTPListingReader.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace Pallesk {

namespace {

using Kind = FTPEntry::Kind;
using namespace FTPListingParser;

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

} // namespace

TEST(FTPListingParser, MLSDFactsGiveKindsSizesDatesModesAndLinks)
{
    const auto docs = parseMLSDFacts(QStringLiteral("type=dir;modify=20240102030405;perm=el; docs"));
    ASSERT_TRUE(docs);
    EXPECT_EQ(docs->name, QStringLiteral("docs"));
    EXPECT_EQ(docs->kind, Kind::directory);
    EXPECT_FALSE(docs->sizeInBytes);
    EXPECT_EQ(docs->modifiedAt, utc(2024, 1, 2, 3, 4, 5));

    // The value of a fact may itself hold an equals sign: the fact's name ends at the first one.
    // The target is what follows the colon, with its case kept.
    const auto link = parseMLSDFacts(QStringLiteral("type=OS.unix=slink:/Target/Dir;size=5; link"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->kind, Kind::symbolicLink);
    EXPECT_EQ(link->linkDestination, QStringLiteral("/Target/Dir"));
    EXPECT_EQ(link->sizeInBytes, 5);

    // Fact names come in mixed case and must still match. The space after the last semicolon ends
    // the facts, so the space inside the name stays. The mode is read as octal: 0755 is 493, not
    // 755.
    const auto file = parseMLSDFacts(QStringLiteral(
        "Type=file;Size=1234;Modify=20240102030405.123;UNIX.MODE=0755;UNIX.owner=web;unix.gid=20; a b.txt"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->name, QStringLiteral("a b.txt"));
    EXPECT_EQ(file->kind, Kind::file);
    EXPECT_EQ(file->sizeInBytes, 1234);
    EXPECT_EQ(file->modifiedAt, utc(2024, 1, 2, 3, 4, 5)) << "the fraction is ignored";
    EXPECT_EQ(file->mode, 0755);
    EXPECT_EQ(file->ownerName, QStringLiteral("web"));
    EXPECT_EQ(file->groupName, QStringLiteral("20"));

    EXPECT_FALSE(parseMLSDTime(QStringLiteral("202401020304")));
    // "a==b" is the fact a with the value "=b"; "=x=y" the fact x.
    const auto odd = parseMLSDFacts(QStringLiteral("type=file;size==5;=modify=20240102030405; odd"));
    ASSERT_TRUE(odd);
    EXPECT_FALSE(odd->sizeInBytes);
    EXPECT_EQ(odd->modifiedAt, utc(2024, 1, 2, 3, 4, 5));
}

TEST(FTPListingParser, MLSDLeavesOutFolderMarkersDotNamesAndLinesWithoutAName)
{
    // The cdir line is dropped for its type, as /home could pass for a name; the file called .. is
    // dropped for its name, as its type is fine. The line nospace has no space to end the facts,
    // so it gives no name.
    const auto text = QStringLiteral("type=cdir;modify=20240102030405; /home\r\n"
                                     "type=pdir; ..\r\n"
                                     "type=dir; .\r\n"
                                     "type=file; ..\r\n"
                                     "nospace\r\n"
                                     "type=file;size=1; kept\r\n");
    const auto entries = parseMLSDListing(text);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].name, QStringLiteral("kept"));
}

TEST(FTPListingParser, UnixLinesGiveNamesOwnersLinksAndInferredYears)
{
    // Lines without a year are placed by this moment. Mar 5 14:22 would lie four days ahead in
    // 2024 and so becomes 2023; Mar 2 14:22 is about 26 hours ahead, a lead the parser allows, and
    // stays in 2024.
    const auto now = utc(2024, 3, 1, 12, 0);
    struct Case {
        const char* line;
        const char* name;
        Kind kind;
        std::optional<qint64> size;
        std::optional<QString> owner;
        std::optional<QString> group;
        QDateTime date;
    };
    // What stands between the link count and the size decides the owner and group: two words give
    // both, one gives the owner, none leaves both empty. A folder's 4096 is dropped. A line with a
    // year has no time of day and counts as midnight.
    const Case cases[] = {
        {"drwxr-xr-x 2 web staff 4096 Mar 5 14:22 my folder", "my folder", Kind::directory, std::nullopt,
         QStringLiteral("web"), QStringLiteral("staff"), utc(2023, 3, 5, 14, 22)},
        {"-rw-r--r-- 1 web staff 10 Mar 2 14:22 within two days", "within two days", Kind::file, 10,
         QStringLiteral("web"), QStringLiteral("staff"), utc(2024, 3, 2, 14, 22)},
        {"-rw-r--r-- 1 web staff 10 Feb 28 09:00 earlier", "earlier", Kind::file, 10, QStringLiteral("web"),
         QStringLiteral("staff"), utc(2024, 2, 28, 9, 0)},
        {"lrwxrwxrwx 1 root root 7 Jan 10 2020 bin -> usr/bin", "bin", Kind::symbolicLink, 7,
         QStringLiteral("root"), QStringLiteral("root"), utc(2020, 1, 10)},
        {"-rw-r--r-- 1 web 12 Jan 10 2020 only owner", "only owner", Kind::file, 12, QStringLiteral("web"),
         std::nullopt, utc(2020, 1, 10)},
        {"-rw-r--r-- 1 12 Jan 10 2020 neither", "neither", Kind::file, 12, std::nullopt, std::nullopt,
         utc(2020, 1, 10)},
        // vsftpd's own form, with a name that begins with spaces.
        {"-rw-r--r--    1 1001     1001            3 Dec 27 05:00  leading space", " leading space",
         Kind::file, 3, QStringLiteral("1001"), QStringLiteral("1001"), utc(2023, 12, 27, 5, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto entry = parseUnixListLine(QString::fromUtf8(c.line), now);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->name, QString::fromUtf8(c.name));
        EXPECT_EQ(entry->kind, c.kind);
        EXPECT_EQ(entry->sizeInBytes, c.size);
        EXPECT_EQ(entry->ownerName, c.owner);
        EXPECT_EQ(entry->groupName, c.group);
        EXPECT_EQ(entry->modifiedAt, c.date);
        EXPECT_FALSE(entry->isLinkToDirectory);
    }
    const auto link =
        parseUnixListLine(QStringLiteral("lrwxrwxrwx 1 root root 7 Jan 10 2020 bin -> usr/bin"), now);
    EXPECT_EQ(link->linkDestination, QStringLiteral("usr/bin"));
}

TEST(FTPListingParser, UnixModeReadsSpecialBits)
{
    // A small s or t means the special bit and the execute bit together, a capital one the special
    // bit alone. So -rwsr-xr-t is 04000 + 01000 + 0755, while -rwSr-Sr-T is 07000 + 0644.
    EXPECT_EQ(unixMode(QStringLiteral("-rwsr-xr-t")), 05755);
    EXPECT_EQ(unixMode(QStringLiteral("drwxr-Sr--")), 02744);
    EXPECT_EQ(unixMode(QStringLiteral("-rw-r--r--")), 0644);
    EXPECT_EQ(unixMode(QStringLiteral("-rwSr-Sr-T")), 07644);
    EXPECT_FALSE(unixMode(QStringLiteral("-rw")));
}

TEST(FTPListingParser, DOSLinesGiveTwelveHourTimesAndTwoDigitYears)
{
    struct Case {
        const char* line;
        const char* name;
        Kind kind;
        std::optional<qint64> size;
        QDateTime date;
    };
    // Dates are month, day, year: 01-05-24 is 5 January 2024. With a suffix, 12:30AM is hour 0,
    // 12:30PM stays 12 and 09:15PM becomes 21:15; without one the hour is taken as written.
    const Case cases[] = {
        {"01-05-24 09:15PM <DIR> New Folder", "New Folder", Kind::directory, std::nullopt,
         utc(2024, 1, 5, 21, 15)},
        {"01-05-24 12:30AM 5 midnight", "midnight", Kind::file, 5, utc(2024, 1, 5, 0, 30)},
        {"01-05-24 12:30PM 5 noon", "noon", Kind::file, 5, utc(2024, 1, 5, 12, 30)},
        {"01-05-2024 09:15 1234 a.txt", "a.txt", Kind::file, 1234, utc(2024, 1, 5, 9, 15)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto entry = parseDOSListLine(QString::fromUtf8(c.line));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->name, QString::fromUtf8(c.name));
        EXPECT_EQ(entry->kind, c.kind);
        EXPECT_EQ(entry->sizeInBytes, c.size);
        EXPECT_EQ(entry->modifiedAt, c.date);
    }
}

TEST(FTPListingParser, LISTTextMixesFormatsAndDropsTotalsAndDotNames)
{
    // Eight lines, ended by CRLF, by LF alone or by U+2028, of which three are items. Unix and DOS
    // forms may stand in one text, so the format can't be settled once from the first line.
    const auto text = QStringLiteral("total 12\r\n"
                                     "drwxr-xr-x 2 web staff 4096 Mar 5 14:22 .\r\n"
                                     "drwxr-xr-x 2 web staff 4096 Mar 5 14:22 ..\r\n"
                                     "-rw-r--r-- 1 web staff 3 Mar 5 14:22 unix.txt\n"
                                     "01-05-24 09:15PM <DIR> .\n"
                                     "01-05-24 09:15PM <DIR> ..\n"
                                     "01-05-24 09:15PM 7 dos.txt\u2028"
                                     "01-05-24 09:15PM 8 after a line separator.txt\n");
    const auto entries = parseLISTListing(text, QDateTime(QDate(2024, 3, 6), QTime(0, 0), QTimeZone::utc()));
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].name, QStringLiteral("unix.txt"));
    EXPECT_EQ(entries[1].name, QStringLiteral("dos.txt"));
    EXPECT_EQ(entries[1].sizeInBytes, 7);
    EXPECT_EQ(entries[2].name, QStringLiteral("after a line separator.txt"));
}

TEST(FTPListingParser, MLSDTakesOnlyFactsLines)
{
    // A line that begins with the space has an empty list of facts and is still an entry, named by
    // the rest. In "total 5" the word before the space is no fact, so that line is refused.
    const auto entries = parseMLSDListing(QStringLiteral("total 5\r\n"
                                                         "type=file;size=1; kept\r\n"
                                                         " no facts\r\n"));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].name, QStringLiteral("kept"));
    EXPECT_EQ(entries[1].name, QStringLiteral("no facts"));
    EXPECT_FALSE(parseMLSDFacts(QStringLiteral("total 5")));
    EXPECT_FALSE(parseMLSDFacts(QStringLiteral("type=file;size 5")));
}

// A name holding a line break is cut by the framing of the listing: the first part would name another item,
// so the entry is dropped, in the server's bytes and in libcurl's form of them (CRLF and CR turned into LF).
TEST(FTPListingParser, NamesCutAtALineBreakAreDropped)
{
    // The helpers write a complete line up to the name, so the part before a break, such as a,
    // would parse as an item by itself.
    const auto unix = [](const char* name) {
        return QByteArray("-rw-r--r--    1 0        994             1 Dec 27 21:54 ") + name;
    };
    const auto dos = [](const char* name) { return QByteArray("01-05-24 09:15PM 7 ") + name; };
    const auto mlsd = [](const char* name) { return QByteArray("type=file;size=1; ") + name; };
    struct Case {
        const char* label;
        FTPListingReader::Format format;
        QByteArray bytes;
    };
    using Format = FTPListingReader::Format;
    // In the converted cases the break inside the name looks like the end of a line, and what
    // gives it away comes later: the stray b, or the empty line after a. The reader can therefore
    // hand over an entry no sooner than it has seen what follows.
    const Case cases[] = {
        {"unix LF inside", Format::list, unix("a\nb\r\n") + unix("kept\r\n")},
        {"unix CR inside", Format::list, unix("c\rd\r\n") + unix("kept\r\n")},
        {"unix CR at the end", Format::list, unix("c\r\r\n") + unix("kept\r\n")},
        {"unix LF inside, converted", Format::list, unix("a\nb\n") + unix("kept\n")},
        {"unix LF at the end, converted", Format::list, unix("a\n\n") + unix("kept\n")},
        {"unix cut in the last line", Format::list, unix("kept\r\n") + unix("a\nb")},
        {"dos LF inside", Format::list, dos("a\nb\r\n") + dos("kept\r\n")},
        {"mlsd LF inside", Format::mlsd, mlsd("a\nb\r\n") + mlsd("kept\r\n")},
        {"mlsd CR at the end, converted", Format::mlsd, mlsd("a\n\n") + mlsd("kept\n")},
        {"mlsd line separator inside", Format::mlsd,
         mlsd("a\xe2\x80\xa8"
              "b\r\n") +
             mlsd("kept\r\n")},
    };
    const auto now = utc(2026, 12, 28);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Whole, and fed one byte at a time (a CRLF split between two pieces stays one break).
        for (const qsizetype piece : {c.bytes.size(), qsizetype(1)}) {
            // Fed byte by byte, the three UTF-8 bytes of U+2028 are split between calls too, so
            // the reader has to carry an unfinished character as well as an unfinished line.
            QStringList names;
            FTPListingReader reader(c.format, now, [&](FTPEntry&& entry) { names.append(entry.name); });
            for (qsizetype at = 0; at < c.bytes.size(); at += piece)
                reader.feed(QByteArrayView(c.bytes).sliced(at, std::min(piece, c.bytes.size() - at)));
            // The last entry may still be held back, waiting for the line after it; this call says
            // that none will come.
            reader.finish();
            EXPECT_EQ(names, QStringList{QStringLiteral("kept")}) << "pieces of " << piece;
        }
    }
    EXPECT_FALSE(parseUnixListLine(QString::fromUtf8(unix("a\nb")), now));
    EXPECT_FALSE(parseDOSListLine(QString::fromUtf8(dos("a\rb"))));
    EXPECT_FALSE(parseMLSDFacts(QString::fromUtf8(mlsd("a\nb"))));
}

} // namespace Pallesk
