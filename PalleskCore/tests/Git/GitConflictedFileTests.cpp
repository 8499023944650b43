#include "GitConflictedFile.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

namespace Pallesk {
namespace {

using Op = GitConflictOperation;

QByteArray record(const char* stage, const char* path)
{
    return QByteArray("100644 0123456789abcdef0123456789abcdef01234567 ") + stage + '\t' + path + '\0';
}

TEST(GitConflictedFileTests, StagesGiveEachSidesVersion)
{
    const QByteArray output = record("1", "both.txt") + record("2", "both.txt") + record("1", "gone.txt") +
                              record("3", "gone.txt") + record("3", "both.txt") + record("1", "base.txt") +
                              record("2", "stash.txt") + record("1", "tab\tand space.txt") +
                              QByteArray("no tab here") + '\0' + QByteArray("100644 abc x\tbad.txt") + '\0';
    const auto merge = GitConflictedFile::parseUnmergedFiles(output, Op::merge);
    const QList<GitConflictedFile> expectedMerge{{QStringLiteral("both.txt"), true, true},
                                                 {QStringLiteral("gone.txt"), false, true},
                                                 {QStringLiteral("base.txt"), false, false},
                                                 {QStringLiteral("stash.txt"), true, false},
                                                 {QStringLiteral("tab\tand space.txt"), false, false}};
    EXPECT_EQ(merge, expectedMerge);

    const auto rebase = GitConflictedFile::parseUnmergedFiles(output, Op::rebase);
    EXPECT_EQ(rebase.at(1), (GitConflictedFile{QStringLiteral("gone.txt"), true, false}));
    const auto stash = GitConflictedFile::parseUnmergedFiles(output, Op::stash);
    EXPECT_EQ(stash.at(3), (GitConflictedFile{QStringLiteral("stash.txt"), false, true}));
    EXPECT_TRUE(GitConflictedFile::parseUnmergedFiles({}, Op::merge).isEmpty());
}

TEST(GitConflictedFileTests, ConflictMarkers)
{
    const struct {
        const char* text;
        bool hasMarkers;
    } cases[] = {
        {"a\n<<<<<<< HEAD\nours\n=======\ntheirs\n>>>>>>> topic\n", true},
        {">>>>>>> b\nx\n<<<<<<< a\n", true},
        {"<<<<<<<\n>>>>>>>", true},
        {"<<<<<<< HEAD\nours\n", false},
        {"theirs\n>>>>>>> topic\n", false},
        {"  <<<<<<< HEAD\n  >>>>>>> topic\n", false},
        {"<<<<<<<< eight\n>>>>>>>> eight\n", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GitConflictedFile::hasConflictMarkers(QByteArray(c.text)), c.hasMarkers) << c.text;

    // A Latin-1 file is not UTF-8 and still has its markers.
    EXPECT_TRUE(GitConflictedFile::hasConflictMarkers(QByteArray("<<<<<<< HEAD\ncaf\xe9\n>>>>>>> b\n")));
    // UTF-16 with a byte order mark is read as text.
    for (const auto flavour : {QStringEncoder::Utf16LE, QStringEncoder::Utf16BE}) {
        QStringEncoder encoder(flavour, QStringEncoder::Flag::WriteBom);
        const QByteArray utf16 = encoder(QStringLiteral("<<<<<<< HEAD\nx\n=======\ny\n>>>>>>> b\n"));
        EXPECT_TRUE(GitConflictedFile::hasConflictMarkers(utf16));
    }
}

} // namespace
} // namespace Pallesk
