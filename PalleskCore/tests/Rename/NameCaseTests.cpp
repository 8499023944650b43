/*
 * Pins down how NameCases splits a text into words and rebuilds it in eight styles. The joined
 * styles (snake, kebab, camel, Pascal) depend on that splitting, which the last test checks by
 * itself. The other styles keep the separators of the text and change letters only.
 */
#include "NameCase.h"

#include <gtest/gtest.h>

namespace Pallesk {
namespace {

TEST(NameCaseTests, EveryStyleInMenuOrder)
{
    const QStringList expected = {"my holiday photos", "MY HOLIDAY PHOTOS", "My Holiday Photos",
                                  "My holiday photos", "myHolidayPhotos",   "MyHolidayPhotos",
                                  "my_holiday_photos", "my-holiday-photos"};
    // Asserted first because the loop reads at(0) to at(7) from this list.
    ASSERT_EQ(NameCases::all().size(), 8);
    for (qsizetype i = 0; i < 8; ++i) {
        const NameCase style = NameCases::all().at(i);
        EXPECT_EQ(NameCases::apply(style, "my holiday photos"), expected.at(i))
            << NameCases::title(style).toStdString();
        EXPECT_EQ(NameCases::fromRawValue(NameCases::rawValue(style)), style);
    }
    // Raw values are matched with their exact letter case.
    EXPECT_EQ(NameCases::fromRawValue("Uppercase"), std::nullopt);
    EXPECT_EQ(NameCases::title(NameCase::snakeCase), "snake_case");
}

TEST(NameCaseTests, Conversions)
{
    // Sentence case raises the first letter it meets, even behind a digit, and lowers the rest:
    // 2nd PLACE becomes 2Nd place. Title case does not treat an underscore as a word break, hence
    // World_x. An apostrophe, straight or curly, vanishes without splitting the word. Text without
    // words, such as ---, comes back unchanged instead of empty.
    const struct {
        NameCase style;
        const char* text;
        const char* expected;
    } cases[] = {
        {NameCase::snakeCase, "HTMLFileName", "html_file_name"},
        {NameCase::camelCase, "HTMLFileName", "htmlFileName"},
        {NameCase::kebabCase, "don't stop", "dont-stop"},
        {NameCase::kebabCase, "don’t stop", "dont-stop"},
        {NameCase::sentenceCase, "2019 TRIP", "2019 Trip"},
        {NameCase::sentenceCase, "2nd PLACE", "2Nd place"},
        {NameCase::sentenceCase, "123 ---", "123 ---"},
        {NameCase::camelCase, "---", "---"},
        {NameCase::pascalCase, "---", "---"},
        {NameCase::snakeCase, "---", "---"},
        {NameCase::kebabCase, "---", "---"},
        {NameCase::snakeCase, "file2Name", "file2name"},
        {NameCase::uppercase, "Straße", "STRASSE"},
        {NameCase::kebabCase, "ÉTÉ-été", "été-été"},
        {NameCase::pascalCase, "my_file-name.v2", "MyFileNameV2"},
        {NameCase::titleCase, "hello wORLD_x", "Hello World_x"},
        {NameCase::lowercase, "İ", "i̇"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameCases::apply(c.style, QString::fromUtf8(c.text)), QString::fromUtf8(c.expected))
            << c.text;
}

TEST(NameCaseTests, Words)
{
    // In a run of capitals the last one belongs to the next word when a lowercase letter follows
    // it, so HTMLFile splits before the F.
    EXPECT_EQ(NameCases::words("HTMLFileName"), QStringList({"HTML", "File", "Name"}));
    EXPECT_EQ(NameCases::words("fileName mp3"), QStringList({"file", "Name", "mp3"}));
    // The accents are separate combining marks here, and they must neither split a word nor hide
    // the break before the O.
    EXPECT_EQ(NameCases::words("e\u0301te\u0301Ok"), QStringList({"e\u0301te\u0301", "Ok"}));
    EXPECT_TRUE(NameCases::words(" - ").isEmpty());
}

} // namespace
} // namespace Pallesk
