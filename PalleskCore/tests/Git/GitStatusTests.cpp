/*
 * Feeds hand-written git output to GitStatus and checks the state of each two-letter code, the
 * branch header, the list of changes and the badge a path gets. Whole outputs are mostly built by
 * fields(), go through GitStatus::parse with a root folder, and are then read from the result's
 * members or through fileState, which takes absolute paths. The code table and the branch headers
 * are tested on their own parsing functions. The input is plain bytes, so the tests need no
 * repository, and the roots are just path prefixes.
 */
#include "GitStatus.h"

#include "LocalPath.h"

#include <gtest/gtest.h>

namespace Pallesk {
namespace {

using State = GitFileState;

// Every part, the last one too, ends with a NUL, as in the output of git status -z. For example,
// {"## main", " M a"} gives 8 + 5 = 13 bytes. A part is a C string, so it can't hold a NUL of its
// own.
QByteArray fields(std::initializer_list<const char*> parts)
{
    QByteArray output;
    for (const char* part : parts)
        output.append(part).append('\0');
    return output;
}

// The first letter is the index and the second the work tree. Where both are set the work tree
// decides: "RM" is modified and "AD" deleted, though the index says renamed and added. "DD" and
// "AA" are conflicts, so a pair has to be recognised as a whole before its letters are looked at
// singly. Copies count as renamed and type changes as modified, while ignored and unchanged
// entries have no state.
TEST(GitStatusTests, StatusCodesGiveTheTableStates)
{
    const struct {
        const char* code;
        std::optional<State> state;
    } cases[] = {
        {" M", State::modified},   {" T", State::modified},   {" A", State::added},
        {" D", State::deleted},    {" R", State::renamed},    {" C", State::renamed},
        {"MM", State::modified},   {"TM", State::modified},   {"MD", State::deleted},
        {"A ", State::added},      {"AM", State::modified},   {"AD", State::deleted},
        {"D ", State::deleted},    {"R ", State::renamed},    {"RM", State::modified},
        {"RD", State::deleted},    {"DD", State::conflicted}, {"AA", State::conflicted},
        {"UD", State::conflicted}, {"DU", State::conflicted}, {"UU", State::conflicted},
        {"??", State::untracked},  {"!!", std::nullopt},      {"  ", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gitFileStateOfCode(c.code), c.state) << c.code;
}

TEST(GitStatusTests, BranchHeaders)
{
    // The expected values are branch, upstream, commits ahead and commits behind. A count that the
    // header leaves out is 0, and "[gone]" keeps the upstream's name with both counts at 0. A
    // detached HEAD, or a line without the leading "## ", gives a default header rather than a
    // branch with an odd name.
    const struct {
        const char* header;
        GitBranchHeader expected;
    } cases[] = {
        {"## main", {QStringLiteral("main"), std::nullopt, 0, 0}},
        {"## main...origin/main", {QStringLiteral("main"), QStringLiteral("origin/main"), 0, 0}},
        {"## main...origin/main [ahead 2]", {QStringLiteral("main"), QStringLiteral("origin/main"), 2, 0}},
        {"## main...origin/main [behind 3]", {QStringLiteral("main"), QStringLiteral("origin/main"), 0, 3}},
        {"## main...origin/main [ahead 2, behind 3]",
         {QStringLiteral("main"), QStringLiteral("origin/main"), 2, 3}},
        {"## main...origin/main [gone]", {QStringLiteral("main"), QStringLiteral("origin/main"), 0, 0}},
        {"## No commits yet on main", {QStringLiteral("main"), std::nullopt, 0, 0}},
        // A clone of an empty repository (captured from git 2.39).
        {"## No commits yet on main...origin/main [gone]",
         {QStringLiteral("main"), QStringLiteral("origin/main"), 0, 0}},
        {"## HEAD (no branch)", {}},
        {"main", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GitStatus::parseBranchHeader(QString::fromUtf8(c.header)), c.expected) << c.header;
    // Having no header line at all gives the same default as a detached HEAD.
    EXPECT_EQ(GitStatus::parseBranchHeader(std::nullopt), GitBranchHeader{});
}

TEST(GitStatusTests, EmptyOutputAndHeaderAloneHaveNoChanges)
{
    // Empty output must not turn into one empty entry, and a lookup in the empty result simply
    // finds nothing.
    const GitStatus empty = GitStatus::parse({}, QStringLiteral("/r"));
    EXPECT_FALSE(empty.branch);
    EXPECT_FALSE(empty.hasChanges());
    EXPECT_FALSE(empty.fileState(QStringLiteral("/r/a"), false));

    // The header field fills the branch and the counts but is no change itself, so being one
    // commit ahead leaves hasChanges false.
    const GitStatus header =
        GitStatus::parse(fields({"## main...origin/main [ahead 1]"}), QStringLiteral("/r"));
    EXPECT_EQ(header.branch, QStringLiteral("main"));
    EXPECT_EQ(header.commitsAhead, 1);
    EXPECT_FALSE(header.hasChanges());
}

TEST(GitStatusTests, EntriesRenamesFoldersAndSkippedFields)
{
    // As git 2.39 prints a rename, an edit, an untracked folder and file; then an ignored entry, a field too
    // short to be an entry, and a rename whose code maps to nothing still swallowing its origin.
    const QByteArray output =
        fields({"## main...origin/main", " M a/b/c.txt", "R  new.txt", "old.txt", "?? build/", "?? u.txt",
                "!! ignored", "ab", "RX weird", "origin.txt", "RM moved.txt", "before.txt", "D  a/d.txt"});
    const GitStatus status = GitStatus::parse(output, QStringLiteral("/r"));
    // The 13 fields give six changes, in the order of the output. A rename takes the field after
    // it as its origin, so "old.txt" and "before.txt" are no entries of their own. "RM moved.txt"
    // is modified yet keeps its origin. The "/" at the end of "build/" is dropped and becomes the
    // folder flag.
    const QList<GitChange> expected{
        {QStringLiteral("a/b/c.txt"), std::nullopt, State::modified, false},
        {QStringLiteral("new.txt"), QStringLiteral("old.txt"), State::renamed, false},
        {QStringLiteral("build"), std::nullopt, State::untracked, true},
        {QStringLiteral("u.txt"), std::nullopt, State::untracked, false},
        {QStringLiteral("moved.txt"), QStringLiteral("before.txt"), State::modified, false},
        {QStringLiteral("a/d.txt"), std::nullopt, State::deleted, false},
    };
    EXPECT_EQ(status.changes, expected);
    // The old name of a rename gets no state, since only the new path is in the work tree.
    EXPECT_FALSE(status.statesByRelativePath.contains(QStringLiteral("old.txt")));
    // An untracked folder is kept in its own list, apart from the states by path, because it
    // stands for everything below it.
    EXPECT_FALSE(status.statesByRelativePath.contains(QStringLiteral("build")));
    EXPECT_EQ(status.untrackedFolderPaths, QStringList{QStringLiteral("build")});
    // "a/b/c.txt" marks "a/b" and "a", and "a/d.txt" marks "a" again, which the set holds once.
    // Entries at the top level mark no folder, and the root isn't listed.
    EXPECT_EQ(status.folderPathsWithChanges, (QSet<QString>{QStringLiteral("a"), QStringLiteral("a/b")}));
    EXPECT_TRUE(status.hasChanges());
}

TEST(GitStatusTests, BadgeLookup)
{
    const GitStatus status =
        GitStatus::parse(fields({"## main", " M a/b/c.txt", "D  a/d.txt", "?? build/", "?? x/y/new/"}),
                         QStringLiteral("/w/r"));
    // The same path can answer differently by isDirectory: "/w/r/a" contains changes as a folder
    // but has no state as a file. Matches must end at a "/", or "build2" would take the state of
    // "build" and "/w/r2/a" would count as inside "/w/r". Everything below an untracked folder is
    // untracked, at any depth, while its parents only contain changes. The root itself has no
    // badge, with or without a final "/".
    const struct {
        const char* path;
        bool isDirectory;
        std::optional<State> state;
    } cases[] = {
        {"/w/r/a/b/c.txt", false, State::modified},
        {"/w/r/a", true, State::containsChanges},
        {"/w/r/a/b", true, State::containsChanges},
        {"/w/r/a", false, std::nullopt},
        {"/w/r/build", true, State::untracked},
        {"/w/r/build/deep/x.o", false, State::untracked},
        {"/w/r/build2", true, std::nullopt},
        {"/w/r/x/y/new", true, State::untracked},
        {"/w/r/x/y/new/deep/z.txt", false, State::untracked},
        {"/w/r/x/y", true, State::containsChanges},
        {"/w/r/x/y/old.txt", false, std::nullopt},
        {"/w/r", true, std::nullopt},
        {"/w/r/", true, std::nullopt},
        {"/w/r2/a", true, std::nullopt},
        {"/elsewhere/a/b/c.txt", false, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(status.fileState(QString::fromUtf8(c.path), c.isDirectory), c.state) << c.path;

    // A root of "/" (a work tree at the file system's root) prefixes with no second "/".
    const GitStatus atRoot = GitStatus::parse(fields({" M etc/x"}), QStringLiteral("/"));
    EXPECT_EQ(atRoot.fileState(QStringLiteral("/etc/x"), false), State::modified);
    EXPECT_EQ(atRoot.fileState(QStringLiteral("/etc"), true), State::containsChanges);
}

TEST(GitStatusTests, NamesThatAreNotUtf8KeepTheirBytes)
{
    // The byte E9 followed by "." isn't valid UTF-8. Decoding it plainly as UTF-8 would put a
    // replacement character in its place, and the file could no longer be found by that name.
    const QByteArray latin1Name("caf\xe9.txt");
    const GitStatus status = GitStatus::parse(QByteArray("?? ") + latin1Name + '\0', QStringLiteral("/r"));
    ASSERT_EQ(status.changes.size(), 1);
    EXPECT_EQ(LocalPath::toBytes(status.changes.first().relativePath), latin1Name);
    // The looked-up path must come from the same LocalPath conversion as the parsed one, or the
    // two strings would differ.
    EXPECT_EQ(status.fileState(QStringLiteral("/r/") + LocalPath::fromBytes(latin1Name), false),
              State::untracked);
}

TEST(GitStatusTests, EqualityFollowsEveryField)
{
    const QByteArray output = fields({"## main...o/main [ahead 1]", " M a", "?? b"});
    const GitStatus status = GitStatus::parse(output, QStringLiteral("/r"));
    EXPECT_EQ(status, GitStatus::parse(output, QStringLiteral("/r")));
    // The root counts in the comparison, even when the output is the same byte for byte.
    EXPECT_NE(status, GitStatus::parse(output, QStringLiteral("/s")));
    EXPECT_NE(status,
              GitStatus::parse(fields({"## main...o/main [ahead 2]", " M a", "?? b"}), QStringLiteral("/r")));
    // The order of the entries counts too: the same two changes listed the other way round make a
    // different status.
    EXPECT_NE(status,
              GitStatus::parse(fields({"## main...o/main [ahead 1]", "?? b", " M a"}), QStringLiteral("/r")));
}

} // namespace
} // namespace Pallesk
