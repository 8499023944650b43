/*
 * Pins down the value types that describe files: items, permissions, tags, folder sizes and column
 * titles. Most item tests start from sampleItem(), change one field and compare the result with an
 * untouched copy, so they rely on it building an equal item at each call. A recurring rule is that
 * an absent optional and a present but empty one are different values, in equality, in hashes and
 * in what is shown.
 */
#include "FileDetails.h"
#include "FileItem.h"
#include "FilePermissions.h"
#include "FileTag.h"
#include "FolderSizes.h"
#include "ListColumnTitles.h"

#include <QSet>

#include <gtest/gtest.h>

namespace Pallesk {
namespace {

// Sets no displayName, so shownName() falls back to the name until a test gives one. The date is
// fixed and in UTC, which keeps two samples equal wherever and whenever the tests run.
FileItem sampleItem()
{
    return FileItem(QStringLiteral("/docs/report.txt"), QStringLiteral("report.txt"), false, false, false,
                    false, 120, QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC),
                    QStringLiteral("text/plain"), {FileTag{QStringLiteral("Red"), FileTagColor::red}},
                    QStringLiteral("Plain Text"), QStringLiteral("doc"),
                    FileItemStatus{true, QStringLiteral("Up")}, FileCloudStatus::downloaded);
}

FileItem named(const QString& name)
{
    auto item = sampleItem();
    item.name = name;
    return item;
}

TEST(FileItemTests, DerivedValues)
{
    auto item = sampleItem();
    EXPECT_EQ(item.id(), QStringLiteral("/docs/report.txt"));
    EXPECT_EQ(item.shownName(), QStringLiteral("report.txt"));
    // A default QString assigned to the optional makes it present, so the fallback to the name no
    // longer applies.
    item.displayName = QString();
    EXPECT_EQ(item.shownName(), QString()) << "a present but empty displayName is shown as it is";
    item.displayName = QStringLiteral("Report");
    EXPECT_EQ(item.shownName(), QStringLiteral("Report"));
}

TEST(FileItemTests, FolderIsADirectoryThatIsNotAPackage)
{
    auto item = sampleItem();
    EXPECT_FALSE(item.isFolder());
    item.isDirectory = true;
    EXPECT_TRUE(item.isFolder());
    // isDirectory is still true here, so it is the package flag alone that turns the answer back
    // to false.
    item.isPackage = true;
    EXPECT_FALSE(item.isFolder());
}

TEST(FileItemTests, PathExtension)
{
    // The extension is what follows the last full stop, unless that is the first character:
    // “.profile” has none, but in “..x” the last full stop is the second character, so “x” counts.
    // The letter case is kept, as “JPG” shows.
    const struct {
        const char* name;
        const char* extension;
    } cases[] = {
        {"archive.tar.gz", "gz"}, {".profile", ""}, {"name.", ""}, {"README", ""},
        {"photo.JPG", "JPG"},     {"..x", "x"},     {"", ""},
    };
    for (const auto& row : cases)
        EXPECT_EQ(named(QString::fromUtf8(row.name)).pathExtension(), QString::fromUtf8(row.extension))
            << row.name;
}

TEST(FileItemTests, DisplayNameTakesPartInEqualityAndHashButNotIdentity)
{
    const auto plain = sampleItem();
    auto shown = plain;
    shown.displayName = QStringLiteral("Shown");
    EXPECT_NE(plain, shown);
    EXPECT_EQ(plain.id(), shown.id());
    EXPECT_EQ(plain, sampleItem());
    EXPECT_EQ(qHash(plain), qHash(sampleItem()));
    // The first and third entries are equal and collapse into one, while the second stays although
    // it has the same id: 2 entries. Code that needs one entry per path has to key on id() rather
    // than on the item.
    const QSet<FileItem> set{plain, shown, sampleItem()};
    EXPECT_EQ(set.size(), 2);
}

TEST(FileItemTests, HashTellsAbsentFromEmpty)
{
    auto absent = sampleItem();
    absent.contentType.reset();
    auto empty = sampleItem();
    empty.contentType = QString();
    EXPECT_NE(absent, empty);
    // Equality alone would allow these hashes to match; the test asks for more, that the hash also
    // takes in whether the value is present.
    EXPECT_NE(qHash(absent), qHash(empty));
}

TEST(FileItemTests, CopiesKeepTheirOwnRarelySetFields)
{
    auto item = sampleItem();
    item.kindDescription = QStringLiteral("Document");
    item.status = FileItemStatus{true, QStringLiteral("Syncing")};
    auto copy = item;
    EXPECT_EQ(copy, item);
    EXPECT_EQ(qHash(copy), qHash(item));

    // From here the copy is changed and the original read, which would fail if the two still
    // shared storage for these fields after a write.
    copy.kindDescription = QString();
    copy.status.reset();
    EXPECT_EQ(item.kindDescription, QStringLiteral("Document"));
    ASSERT_TRUE(item.status);
    EXPECT_EQ(item.status->label, QStringLiteral("Syncing"));
    EXPECT_TRUE(copy.kindDescription) << "present and empty";
    EXPECT_FALSE(copy.status);
    EXPECT_NE(copy, item);

    // Three states of the field are now in play: “Document” in item, present and empty in copy,
    // and absent here.
    auto absent = copy;
    absent.kindDescription = std::nullopt;
    EXPECT_NE(absent, copy);
    EXPECT_NE(qHash(absent), qHash(copy));
    EXPECT_EQ(absent.kindDescription.value_or(QStringLiteral("none")), QStringLiteral("none"));
    // Compiles only while the field can be turned into a plain std::optional<QString>, which
    // callers may store.
    const std::optional<QString> kind = item.kindDescription;
    EXPECT_EQ(kind, QStringLiteral("Document"));
}

TEST(FileItemTests, UpdatingReplacesOnlyWhatIsGiven)
{
    auto item = sampleItem();
    item.displayName = QStringLiteral("Shown");

    const auto typed = item.updating(QStringLiteral("application/pdf"));
    EXPECT_EQ(typed.contentType, QStringLiteral("application/pdf"));
    auto expected = item;
    expected.contentType = QStringLiteral("application/pdf");
    EXPECT_EQ(typed, expected) << "every other field, displayName included, stays";

    EXPECT_EQ(item.updating(std::nullopt), item) << "no arguments change nothing";
    // The arguments are optionals of optionals. A bare nullopt leaves the outer one empty and
    // means “keep”; an outer value holding an empty inner optional means “clear”.
    EXPECT_EQ(item.updating(std::optional<QString>()).contentType, std::nullopt)
        << "an explicit absent clears";

    // In order: keep the content type, set the symbolic link and hidden flags, clear the size.
    // sampleItem() has a content type, so the check that it is kept means something.
    const auto changed = item.updating(std::nullopt, true, true, std::optional<qint64>());
    EXPECT_TRUE(changed.isSymbolicLink);
    EXPECT_TRUE(changed.isHidden);
    EXPECT_EQ(changed.sizeInBytes, std::nullopt);
    EXPECT_EQ(changed.contentType, item.contentType);
    EXPECT_EQ(changed.displayName, item.displayName);
}

TEST(FilePermissionsTests, Texts)
{
    // The modes are octal literals, so the leading 0 matters: 755 without it would be another
    // number. The texts cover the lower nine bits: 04755 and 01777 lose their top digit, and 07 is
    // padded to “007”.
    const struct {
        quint16 mode;
        const char* octal;
        const char* symbolic;
    } cases[] = {
        {0755, "755", "rwxr-xr-x"}, {0644, "644", "rw-r--r--"}, {04755, "755", "rwxr-xr-x"},
        {0, "000", "---------"},    {07, "007", "------rwx"},   {01777, "777", "rwxrwxrwx"},
    };
    for (const auto& row : cases) {
        const FilePermissions permissions{row.mode};
        EXPECT_EQ(permissions.octalText(), QString::fromLatin1(row.octal)) << row.mode;
        EXPECT_EQ(permissions.symbolicText(), QString::fromLatin1(row.symbolic)) << row.mode;
    }
}

TEST(FilePermissionsTests, AudienceBits)
{
    using A = FilePermissions::Audience;
    // 6 is read and write (4 + 2) for the owner, 4 is read for the group, and 0 leaves the others
    // nothing.
    const FilePermissions permissions{0640};
    EXPECT_TRUE(permissions.canRead(A::owner));
    EXPECT_TRUE(permissions.canWrite(A::owner));
    EXPECT_FALSE(permissions.canExecute(A::owner));
    EXPECT_TRUE(permissions.canRead(A::group));
    EXPECT_FALSE(permissions.canWrite(A::group));
    EXPECT_FALSE(permissions.canRead(A::others));
    EXPECT_EQ(FilePermissions::allAudiences(), (QList<A>{A::owner, A::group, A::others}));
    // These two give the same texts in the test above, so equal texts do not mean equal
    // permissions.
    EXPECT_NE(FilePermissions{04755}, FilePermissions{0755}) << "equality compares all sixteen bits";
}

TEST(FileRecordsTests, TagColorsAndTags)
{
    EXPECT_EQ(QSet<FileTagColor>(FileTagColors::all().cbegin(), FileTagColors::all().cend()).size(), 8);
    EXPECT_EQ(FileTagColors::all().first(), FileTagColor::none);
    EXPECT_EQ(FileTagColors::all().last(), FileTagColor::orange);
    EXPECT_EQ(FileTagColors::fromNumber(0), FileTagColor::none);
    EXPECT_EQ(FileTagColors::fromNumber(6), FileTagColor::red);
    // 8 and -1 lie outside the numbers in use and give no colour at all, rather than falling back
    // to FileTagColor::none, which is the answer for 0.
    EXPECT_EQ(FileTagColors::fromNumber(8), std::nullopt);
    EXPECT_EQ(FileTagColors::fromNumber(-1), std::nullopt);
    // Same name, different colour: the colour is part of a tag's identity, so a set can hold both.
    const FileTag red{QStringLiteral("Work"), FileTagColor::red};
    const FileTag blue{QStringLiteral("Work"), FileTagColor::blue};
    EXPECT_NE(red, blue);
    EXPECT_NE(qHash(red), qHash(blue));
}

TEST(FileRecordsTests, FolderSizesAndStandards)
{
    // 3,000,000,000 + 2,000,000,000 passes the unsigned 32-bit limit of 4,294,967,296 and would
    // wrap to 705,032,704. One entry is flagged true and the other false, and both count towards
    // the total.
    const FolderSizes sizes{
        QStringLiteral("/f"),
        {{QStringLiteral("/f/a"), QStringLiteral("a"), false, 3'000'000'000, std::nullopt},
         {QStringLiteral("/f/b"), QStringLiteral("b"), true, 2'000'000'000, QStringLiteral("cube")}},
        true};
    EXPECT_EQ(sizes.totalSizeInBytes(), Q_INT64_C(5'000'000'000)) << "the total does not overflow 32 bits";
    EXPECT_EQ(FolderSizes{}.totalSizeInBytes(), 0);

    EXPECT_EQ(ListColumnTitles::standard().date, QStringLiteral("Date Modified"));
    EXPECT_EQ(ListColumnTitles::standard().status, std::nullopt);
    // Only the item is given, so this reads the title's default.
    EXPECT_EQ(FileDetails{sampleItem()}.additionalAttributesTitle, QStringLiteral("Object"));
}

} // namespace
} // namespace Pallesk
