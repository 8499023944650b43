/*
 * Covers the expansion of bracketed tokens in a rename text from a file item and its optional
 * metadata. Dates are checked in two ways: through expand() with a noon timestamp, and through
 * formatDate() with an explicit zone. The last test checks the token table and readsMetadata(),
 * which tells whether a text holds a token that needs metadata.
 */
#include "RenameTokens.h"

#include <gtest/gtest.h>

namespace Pallesk {
namespace {

FileItem itemAt(const QString& path, std::optional<QDateTime> modified = std::nullopt)
{
    FileItem item;
    item.path = path;
    // Takes the part after the last slash, so the extension stays in the name.
    item.name = path.section('/', -1);
    item.modifiedAt = modified;
    return item;
}

// Noon UTC, so the day is the same in every zone a test machine may have.
const QDateTime noonUtc(QDate(2021, 3, 5), QTime(12, 0), Qt::UTC);

TEST(RenameTokensTests, Expansion)
{
    FileMetadata photo;
    photo.takenAt = noonUtc;
    photo.camera = "Cam/5";
    photo.width = 4000;
    photo.height = 3000;
    FileMetadata song;
    song.trackNumber = 7;
    // The C++ escape stands for one backslash, so the title is Price $1 \ok.
    song.title = "Price $1 \\ok";
    const auto item = itemAt("/Volumes/Photos/Holiday/IMG_1.jpg", noonUtc);
    // Known tokens without a value expand to nothing, so [Track] [Title] leaves just the space
    // between them; unknown or malformed tokens stay as typed. Slashes turn into hyphens whether
    // they come from a value (Cam/5) or from a date pattern. Track 7 gives 07 even with the
    // pattern 000. With escaping on, a backslash goes before each $ and backslash of the value.
    const struct {
        const char* text;
        std::optional<FileMetadata> metadata;
        bool escaping;
        const char* expected;
    } cases[] = {
        {"IMG [Taken]", photo, false, "IMG 2021-03-05"},
        {"[taken] [TAKEN:yyyy]", photo, false, "2021-03-05 2021"},
        {"[Modified:dd/MM/yyyy]", std::nullopt, false, "05-03-2021"},
        {"[Camera] [Width]x[Height]", photo, false, "Cam-5 4000x3000"},
        {"[Track] [Title]", std::nullopt, false, " "},
        {"[Track:000]", song, false, "07"},
        {"[Colour] [Taken:] [Name 2] [Näme]", photo, false, "[Colour] [Taken:] [Name 2] [Näme]"},
        {"[[Name]]", std::nullopt, false, "[IMG_1]"},
        {"[Folder]", std::nullopt, false, "Holiday"},
        {"[Title]", song, true, "Price \\$1 \\\\ok"},
        {"[Title]", song, false, "Price $1 \\ok"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RenameTokens::expand(QString::fromUtf8(c.text), "IMG_1", item, c.metadata, c.escaping),
                  QString::fromUtf8(c.expected))
            << c.text;
    // The parent here is the root, which yields a hyphen instead of an empty folder name.
    EXPECT_EQ(RenameTokens::expand("[Folder]", "a", itemAt("/a.txt"), std::nullopt, false), "-");
}

TEST(RenameTokensTests, DatesInAFixedZone)
{
    const QDateTime when(QDate(2021, 3, 5), QTime(14, 30, 9), Qt::UTC);
    EXPECT_EQ(RenameTokens::formatDate(when, "yyyyMMdd_HHmm", "UTC"), "20210305_1430");
    // Tokyo is nine hours ahead of UTC, so 14:30 becomes 23:30 on the same day.
    EXPECT_EQ(RenameTokens::formatDate(when, "yyyyMMdd_HHmm", "Asia/Tokyo"), "20210305_2330");
    // In the pattern, two single quotes give one apostrophe, and text between single quotes is
    // copied literally.
    EXPECT_EQ(RenameTokens::formatDate(when, "EEE d MMM ''yy 'at' h a", "UTC"), "Fri 5 Mar '21 at 2 PM");
    EXPECT_EQ(RenameTokens::formatDate(when, std::nullopt, "UTC"), "2021-03-05");
    EXPECT_EQ(RenameTokens::formatDate(std::nullopt, "yyyy", "UTC"), "");
}

TEST(RenameTokensTests, TableAndMetadataNeeds)
{
    ASSERT_EQ(RenameTokens::all().size(), 13);
    EXPECT_EQ(RenameTokens::all().at(4).insertionText(), "[Taken:yyyy-MM-dd]");
    EXPECT_EQ(RenameTokens::all().at(11).insertionText(), "[Track]");
    EXPECT_EQ(RenameToken::groupTitle(RenameToken::Group::photoAndVideo), "Photo and Video");
    // [Modified] comes from the file item and [Colour] is no token, so neither calls for metadata;
    // [created] below does, in any letter case.
    EXPECT_FALSE(RenameTokens::readsMetadata("plain [Modified] [Name] [Colour]"));
    EXPECT_TRUE(RenameTokens::readsMetadata("[Width]x[Height]"));
    EXPECT_TRUE(RenameTokens::readsMetadata("[created]"));
}

} // namespace
} // namespace Pallesk
