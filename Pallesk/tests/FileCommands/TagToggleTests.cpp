/*
 * Checks which tags count as applied to a set of items, and what adding or removing a tag leaves
 * on real files. The fixture tags two files in a temporary folder, first with Blue and Red and
 * second with Red, and the tests read the names back through FileTags, so order and letter case
 * are compared too. In-memory items are enough for the applied-tags test, which touches no file.
 */
#include "TagToggle.h"

#include "FileTags.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace Pallesk;
using Pallesk::Testing::TemporaryFolder;

namespace {

QStringList tagNames(const QString& path)
{
    QStringList names;
    for (const auto& tag : FileTags::tags(path))
        names.append(tag.name);
    return names;
}

FileItem itemWithTags(const QStringList& names)
{
    FileItem item;
    for (const auto& name : names)
        item.tags.append({name, FileTagColor::none});
    return item;
}

class TagToggleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        first = folder.write("first.txt");
        second = folder.write("second.txt");
        try {
            FileTags::setTags({"Blue", "Red"}, first);
            FileTags::setTags({"Red"}, second);
        } catch (const std::exception& error) {
            // Skipping here keeps the test body from running, so a file system without these
            // attributes does not count as a failure.
            GTEST_SKIP() << "user extended attributes refused here: " << error.what();
        }
    }

    TemporaryFolder folder;
    QString first;
    QString second;
};

TEST_F(TagToggleTest, AppliedTagsAreTheOnesEveryItemCarries)
{
    // The second item holds both Red and red. Names are compared with their letter case, so Red is
    // common to both items, while red and Blue each miss one.
    const QList<FileItem> items{itemWithTags({"Blue", "Red"}), itemWithTags({"Red", "red"})};
    EXPECT_EQ(TagToggle::appliedTagNames(items), QSet<QString>{"Red"});
    EXPECT_EQ(TagToggle::appliedTagNames({itemWithTags({"red"})}).contains("Red"), false);
    EXPECT_TRUE(TagToggle::appliedTagNames({}).isEmpty());
}

TEST_F(TagToggleTest, RemovingAnAppliedTagTakesItFromEveryItem)
{
    EXPECT_FALSE(TagToggle::applyToAll("Red", true, {first, second}));
    EXPECT_EQ(tagNames(first), QStringList{"Blue"});
    EXPECT_TRUE(tagNames(second).isEmpty());
}

TEST_F(TagToggleTest, AddingMovesTheTagToTheEndOnceAndReplacesOtherLetterCases)
{
    // Blue stands first on the first file, so adding it again must move it: Blue, Red becomes Red,
    // Blue.
    EXPECT_FALSE(TagToggle::applyToAll("Blue", false, {first, second}));
    EXPECT_EQ(tagNames(first), (QStringList{"Red", "Blue"}));
    EXPECT_EQ(tagNames(second), (QStringList{"Red", "Blue"}));

    FileTags::setTags({"red", "Work"}, second);
    EXPECT_FALSE(TagToggle::applyToAll("Red", false, {second}));
    EXPECT_EQ(tagNames(second), (QStringList{"Work", "Red"}));
    // Removal ignores letter case as well: RED takes away Red.
    EXPECT_FALSE(TagToggle::applyToAll("RED", true, {second}));
    EXPECT_EQ(tagNames(second), QStringList{"Work"});
}

TEST_F(TagToggleTest, AFailureStopsAndKeepsTheChangesMadeBeforeIt)
{
    // The missing file stands between two good ones, so the result shows both sides of the stop.
    const auto error = TagToggle::applyToAll("Green", false, {first, folder.filePath("missing"), second});
    EXPECT_TRUE(error);
    EXPECT_TRUE(tagNames(first).contains("Green"));
    EXPECT_FALSE(tagNames(second).contains("Green"));
}

} // namespace
