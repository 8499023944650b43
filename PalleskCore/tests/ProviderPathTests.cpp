/*
 * Pins down the path rules as tables of input and expected output. ProviderPath works on the text
 * alone: it drops trailing slashes but leaves doubled slashes and dot components in place.
 * TypedPath handles what a user types, and there absolutePath does resolve "~", "." and "..",
 * against a given home and current folder.
 */
#include "ProviderPath.h"
#include "TypedPath.h"

#include <gtest/gtest.h>

namespace Pallesk {
namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Lets a table row expect an absent result: a null pointer becomes nullopt, while "" would still
// be a present, empty string.
std::optional<QString> maybe(const char* text)
{
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(text);
}

TEST(ProviderPathTests, NormalizeLastComponentAndParent)
{
    // Only trailing slashes are removed, so "//a" stays as it is, yet its parent is "/". A
    // relative path of one component also has "/" as its parent, and only the root itself has
    // none.
    const struct {
        const char* path;
        const char* normalized;
        const char* last;
        const char* parent; // nullptr: absent
    } cases[] = {
        {"", "/", "/", nullptr},       {"/", "/", "/", nullptr},      {"//", "/", "/", nullptr},
        {"/a", "/a", "a", "/"},        {"/a/b//", "/a/b", "b", "/a"}, {"/a/b/", "/a/b", "b", "/a"},
        {"a/", "a", "a", "/"},         {"a", "a", "a", "/"},          {"a/b", "a/b", "b", "a"},
        {"/a//b", "/a//b", "b", "/a"}, {"//a", "//a", "a", "/"},      {"/a/./..", "/a/./..", "..", "/a/."},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(ProviderPath::normalize(s(row.path)), s(row.normalized)) << row.path;
        EXPECT_EQ(ProviderPath::lastComponent(s(row.path)), s(row.last)) << row.path;
        EXPECT_EQ(ProviderPath::parent(s(row.path)), maybe(row.parent)) << row.path;
    }
    EXPECT_EQ(ProviderPath::root(), s("/"));
}

TEST(ProviderPathTests, JoinAndComponents)
{
    EXPECT_EQ(ProviderPath::join(s("/"), s("x")), s("/x"));
    EXPECT_EQ(ProviderPath::join(s("/a/"), s("x")), s("/a/x"));
    // An empty base counts as the root, whereas a relative base stays relative.
    EXPECT_EQ(ProviderPath::join(s(""), s("x")), s("/x"));
    EXPECT_EQ(ProviderPath::join(s("rel"), s("x")), s("rel/x"));
    EXPECT_EQ(ProviderPath::joinRelative(s("/a/"), s("b//c/")), s("/a/b/c"));
    EXPECT_EQ(ProviderPath::joinRelative(s("/a"), s("")), s("/a"));

    EXPECT_EQ(ProviderPath::components(s("/")), QStringList());
    EXPECT_EQ(ProviderPath::components(s("a//b")), (QStringList{s("a"), s("b")}));
    EXPECT_EQ(ProviderPath::components(s("/x/y/")), (QStringList{s("x"), s("y")}));
}

TEST(ProviderPathTests, AncestorPaths)
{
    EXPECT_EQ(ProviderPath::ancestorPaths(s("/a/b")), (QStringList{s("/"), s("/a"), s("/a/b")}));
    EXPECT_EQ(ProviderPath::ancestorPaths(s("/a/b/")), (QStringList{s("/"), s("/a"), s("/a/b")}));
    EXPECT_EQ(ProviderPath::ancestorPaths(s("/")), QStringList{s("/")});
    // The root leads the list even for a relative path, whose own prefixes get no leading slash.
    EXPECT_EQ(ProviderPath::ancestorPaths(s("a/b")), (QStringList{s("/"), s("a"), s("a/b")}));
}

TEST(ProviderPathTests, MirroredPath)
{
    // The step from "from" to "to" is repeated on "onto". Going from /a to /a/b/c adds b/c, so /x
    // becomes /x/b/c; going from /a/b to /a climbs one level, so /x/y becomes /x. The result is
    // absent when neither path contains the other, or when the climb would pass the root, as with
    // two levels up from /x.
    const struct {
        const char* from;
        const char* to;
        const char* onto;
        const char* expected; // nullptr: absent
    } cases[] = {
        {"/a", "/a/b/c", "/x", "/x/b/c"}, {"/a/b", "/a", "/x/y", "/x"}, {"/a/b", "/a", "/", nullptr},
        {"/a", "/b", "/x", nullptr},      {"/a", "/b", "/", nullptr},   {"/a", "/a", "/x/", "/x"},
        {"/a/b/c", "/", "/x/y/z", "/"},   {"/", "/a", "/", "/a"},       {"/a/b/c", "/a", "/x", nullptr},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(ProviderPath::mirroredPath(s(row.from), s(row.to), s(row.onto)), maybe(row.expected))
            << row.from << " -> " << row.to << " onto " << row.onto;
    }
}

TEST(ProviderPathTests, SameOrDescendantComparesComponents)
{
    EXPECT_TRUE(ProviderPath::isSameOrDescendant(s("/a/b"), s("/a")));
    EXPECT_TRUE(ProviderPath::isSameOrDescendant(s("/a/"), s("/a")));
    EXPECT_TRUE(ProviderPath::isSameOrDescendant(s("/a"), s("/")));
    // /ab begins with the text /a but is a different component, so a plain prefix comparison would
    // be wrong here.
    EXPECT_FALSE(ProviderPath::isSameOrDescendant(s("/ab"), s("/a")));
    EXPECT_FALSE(ProviderPath::isSameOrDescendant(s("/a"), s("/a/b")));
}

TEST(TypedPathTests, Split)
{
    const struct {
        const char* text;
        const char* parent;
        const char* name;
    } cases[] = {
        {"~/Doc", "~/", "Doc"}, {"Doc", "", "Doc"},     {"/Users/", "/Users/", ""},
        {"", "", ""},           {"/a//b", "/a//", "b"},
    };
    for (const auto& row : cases) {
        const TypedPath typed(s(row.text));
        EXPECT_EQ(typed.parentText, s(row.parent)) << row.text;
        EXPECT_EQ(typed.typedName, s(row.name)) << row.text;
        // The two parts must add up to the typed text exactly, doubled slashes included, so that
        // no character is lost in the split.
        EXPECT_EQ(typed.parentText + typed.typedName, s(row.text));
    }
}

TEST(TypedPathTests, LooksLikePath)
{
    for (const char* text : {"~", "/", "/etc", "~/x", "./", "../up"})
        EXPECT_TRUE(TypedPath::looksLikePath(s(text))) << text;
    // A bare "." or ".." needs a slash to count, and leading space is not trimmed here, although
    // absolutePath does trim it.
    for (const char* text : {"~user", ".", "..", "docs", "", " /x"})
        EXPECT_FALSE(TypedPath::looksLikePath(s(text))) << text;
}

TEST(TypedPathTests, AbsolutePath)
{
    const auto home = s("/Users/me");
    // Spaces and tabs around the text are trimmed but a newline is not: "\n" is taken as a name in
    // the current folder, while "   " leaves nothing and gives no path. Climbing above the root
    // stays at the root.
    const struct {
        const char* text;
        const char* current;
        const char* expected; // nullptr: absent
    } cases[] = {
        {"  ../x\t", "/Users/me", "/Users/x"},
        {"~", "/", "/Users/me"},
        {"~/Documents/", "/", "/Users/me/Documents"},
        {"/a/./b/../c/", "/", "/a/c"},
        {"/..", "/x", "/"},
        {"sub", "/Users/me", "/Users/me/sub"},
        {"   ", "/", nullptr},
        {"", "/", nullptr},
        {"\n", "/", "/\n"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(TypedPath::absolutePath(s(row.text), home, s(row.current)), maybe(row.expected))
            << row.text;
}

TEST(TypedPathTests, CommonPrefix)
{
    // Letter case is ignored in the comparison, so "docs" still matches "Do", and the answer takes
    // the spelling of "Documents".
    EXPECT_EQ(TypedPath::commonPrefix({s("Documents"), s("docs"), s("Downloads")}), s("Do"));
    EXPECT_EQ(TypedPath::commonPrefix({s("abc")}), s("abc"));
    EXPECT_EQ(TypedPath::commonPrefix({s("abc"), s("xyz")}), s(""));
    EXPECT_EQ(TypedPath::commonPrefix({}), std::nullopt);
    EXPECT_EQ(TypedPath::commonPrefix({s("a😀b"), s("a😀c")}), s("a😀"));
    // Both emoji start with the same UTF-16 high surrogate, so comparing code units alone would
    // return "a" plus half a character.
    EXPECT_EQ(TypedPath::commonPrefix({s("a😀"), s("a😁")}), s("a")) << "a surrogate pair is never split";
}

} // namespace
} // namespace Pallesk
