/*
 * Carries out rename plans on real files in a temporary folder and checks both the moves they turn
 * into and what is on the disk afterwards. A plan's apply() gives the ordered moves, and
 * RenameMoves::perform hands them to a provider and reports the completed ones and any error. Each
 * file holds its first name as its contents, so a swap can be told from two files that never
 * moved. The failure tests use a provider that breaks one chosen move, to show what is kept and
 * what is put back.
 */
#include "BatchRenamePlan.h"
#include "FileSystemProviderError.h"
#include "LocalFileSystemProvider.h"
#include "NameCaseProbe.h"
#include "RenameMoves.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Pallesk {
namespace {

// This computer's provider, failing the move of the given number (counted from 1) with a permission error.
class FailingProvider final : public LocalFileSystemProvider {
public:
    // Moves are counted from 1, so 0 means that none fails.
    int failingMove = 0;
    int moves = 0;

    void moveItem(const QString& sourcePath, const QString& destinationPath,
                  const CopyProgressCallback& progress) override
    {
        // It throws before the real move, so the disk is unchanged by the failed call. Only this
        // one number fails: the calls that put names back afterwards count further and go through.
        if (++moves == failingMove)
            throw FileSystemProviderError(FileSystemProviderError::Kind::permissionDenied, sourcePath);
        LocalFileSystemProvider::moveItem(sourcePath, destinationPath, progress);
    }
};

struct RenameMovesTest : ::testing::Test {
    QTemporaryDir folder;
    LocalFileSystemProvider local;

    void make(const QStringList& names)
    {
        for (const QString& name : names) {
            QFile file(folder.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(name.toUtf8());
        }
    }
    QStringList names() const
    {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // A file that can't be opened gives an empty string, which differs from the contents make()
    // writes for a name.
    QString contents(const QString& name) const
    {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // The default rules change nothing; the wanted names are then written over the entries, so any
    // mapping can be tested without rules that produce it. The plan's checks ran before that, on
    // the old names. to must not be longer than from.
    BatchRenamePlan plan(const QStringList& from, const QStringList& to, const QSet<QString>& others = {})
    {
        BatchRenameRules rules;
        QList<FileItem> items;
        for (const QString& name : from)
            items.append(local.item(folder.filePath(name)));
        auto made = BatchRenamePlan::make(items, rules, others, false, {});
        for (qsizetype i = 0; i < to.size(); ++i)
            made->entries[i].newName = to.at(i);
        return *made;
    }
};

TEST_F(RenameMovesTest, SwapsChainsRotationsAndCaseChanges)
{
    // A swap takes 3 moves, as one file has to step aside under a temporary name. The chain needs
    // only 2 when "b" goes to "c" before "a" takes its place. The rotation of three needs one
    // extra move, 4, and a case change just 1.
    const struct {
        QStringList from;
        QStringList to;
        qsizetype moves;
    } cases[] = {
        {{"a", "b"}, {"b", "a"}, 3},
        {{"a", "b"}, {"b", "c"}, 2},
        {{"a", "b", "c"}, {"b", "c", "a"}, 4},
        {{"Readme.md"}, {"README.md"}, 1},
    };
    for (const auto& c : cases) {
        for (const QString& name : names())
            QFile::remove(folder.filePath(name));
        make(c.from);
        const QList<FileMove> moves = plan(c.from, c.to).apply(false);
        EXPECT_EQ(moves.size(), c.moves) << c.from.join(",").toStdString();
        const RenameMoves outcome = RenameMoves::perform(local, moves);
        EXPECT_FALSE(outcome.error);
        EXPECT_EQ(outcome.completed, moves);
        // The contents tell which file arrived: the one now named to[i] must still hold from[i].
        for (qsizetype i = 0; i < c.from.size(); ++i)
            EXPECT_EQ(contents(c.to.at(i)), c.from.at(i)) << c.to.at(i).toStdString();
        QStringList expected = c.to;
        expected.sort();
        EXPECT_EQ(names(), expected);
    }
}

TEST_F(RenameMovesTest, CaseRuleOfThisComputersFolders)
{
    make({"Readme.md", "README.md"});
    // Both files can only exist side by side where case counts. On such a folder "readme.md" is
    // free although "README.md" exists.
    ASSERT_FALSE(NameCaseProbe::namesAreCaseInsensitive(local, folder.path()));
    BatchRenameRules lower;
    lower.caseChange = NameCase::lowercase;
    auto made =
        BatchRenamePlan::make({local.item(folder.filePath("Readme.md"))}, lower, {"README.md"}, false, {});
    ASSERT_TRUE(made && made->canApply());
    EXPECT_FALSE(RenameMoves::perform(local, made->apply(false)).error);
    EXPECT_EQ(names(), QStringList({"README.md", "readme.md"}));
}

TEST_F(RenameMovesTest, FailureMidwayKeepsDoneRenamesWithoutCycles)
{
    make({"1", "2", "3", "4", "5"});
    FailingProvider failing;
    // The first two moves are done and stay done. The third fails, and 3, 4 and 5 keep their
    // names.
    failing.failingMove = 3;
    const RenameMoves outcome = RenameMoves::perform(
        failing, plan({"1", "2", "3", "4", "5"}, {"a", "b", "c", "d", "e"}).apply(false));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.completed.size(), 2);
    EXPECT_EQ(names(), QStringList({"3", "4", "5", "a", "b"}));
}

TEST_F(RenameMovesTest, FailureInsideASwapPutsBothNamesBack)
{
    // Failing the second move catches the swap with one file under its temporary name, failing the
    // third with one rename already made. Either way everything is undone, so no move counts as
    // completed.
    for (const int failing : {2, 3}) {
        for (const QString& name : names())
            QFile::remove(folder.filePath(name));
        make({"a", "b"});
        FailingProvider provider;
        provider.failingMove = failing;
        const RenameMoves outcome = RenameMoves::perform(provider, plan({"a", "b"}, {"b", "a"}).apply(false));
        ASSERT_TRUE(outcome.error);
        EXPECT_TRUE(outcome.completed.isEmpty()) << failing;
        EXPECT_EQ(names(), QStringList({"a", "b"}));
        EXPECT_EQ(contents("a"), "a");
    }
}

} // namespace
} // namespace Pallesk
