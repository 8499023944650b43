// Names on a case-insensitive folder: an exFAT file system mounted through FUSE (with-exfat-folder.sh).
#include "BatchRenamePlan.h"
#include "LocalFileSystemProvider.h"
#include "NameCaseProbe.h"
#include "RefusedNameCharacters.h"
#include "RenameMoves.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace Pallesk {
namespace {

// The folder comes from the environment and outlives each test, unlike a temporary folder. SetUp
// therefore empties it, and skips the test when the variable is missing.
struct ExfatTest : ::testing::Test {
    QString folder;
    LocalFileSystemProvider local;

    void SetUp() override
    {
        folder = qEnvironmentVariable("PALLESK_EXFAT_FOLDER");
        if (folder.isEmpty())
            GTEST_SKIP() << "no exFAT folder (needs root, exfatprogs and exfat-fuse)";
        // Hidden files are listed too, as a leftover one would still show up in names().
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(QDir(folder).filePath(name));
    }
    // The assertion leaves only this helper: the test is marked as failed but its body goes on.
    void make(const QString& name)
    {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QStringList names() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
};

TEST_F(ExfatTest, ACaseOnlyRenameWorksAndACaseTwinIsTaken)
{
    make("README.md");
    make("X.TXT");
    ASSERT_TRUE(NameCaseProbe::namesAreCaseInsensitive(local, folder));
    BatchRenameRules lower;
    lower.caseChange = NameCase::lowercase;
    // The item's own old name is not among the taken names, and the flag true makes the plan
    // compare names without case.
    auto plan =
        BatchRenamePlan::make({local.item(QDir(folder).filePath("README.md"))}, lower, {"X.TXT"}, true, {});
    ASSERT_TRUE(plan && plan->canApply());
    const QList<FileMove> moves = plan->apply(true);
    // A case-only change is done in a single move, with no step through a temporary name.
    EXPECT_EQ(moves.size(), 1);
    EXPECT_FALSE(RenameMoves::perform(local, moves).error);
    EXPECT_EQ(names(), QStringList({"X.TXT", "readme.md"}));

    make("x.txt.part");
    ASSERT_TRUE(QFile::rename(QDir(folder).filePath("x.txt.part"), QDir(folder).filePath("y.txt")));
    BatchRenameRules rename;
    rename.findText = "y";
    rename.replacementText = "X";
    plan = BatchRenamePlan::make({local.item(QDir(folder).filePath("y.txt"))}, rename, {"X.TXT", "readme.md"},
                                 true, {});
    ASSERT_TRUE(plan);
    // "y.txt" becomes "X.txt", which differs from the existing "X.TXT" only in case and so counts
    // as taken here.
    EXPECT_EQ(plan->entries.at(0).newName, "X.txt");
    EXPECT_EQ(plan->entries.at(0).problem, BatchRenameEntry::Problem::nameTaken);
}

TEST_F(ExfatTest, NamesTheDiskRefusesAreInvalidBeforeAnythingMoves)
{
    make("notes.txt");
    EXPECT_EQ(local.refusedNameCharacters(folder), RefusedNameCharacters::fat());
    BatchRenameRules colon;
    colon.findText = "notes";
    colon.replacementText = "a:b";
    // "notes.txt" would become "a:b.txt". Handing the folder's refused characters to the plan
    // marks the entry before any move is made.
    const auto plan = BatchRenamePlan::make({local.item(QDir(folder).filePath("notes.txt"))}, colon, {}, true,
                                            {}, nullptr, local.refusedNameCharacters(folder));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->entries.at(0).problem, BatchRenameEntry::Problem::invalidName);
    EXPECT_TRUE(local.refusedNameCharacters(QDir::tempPath()).isEmpty()) << "the build disk refuses no more";
}

} // namespace
} // namespace Pallesk
