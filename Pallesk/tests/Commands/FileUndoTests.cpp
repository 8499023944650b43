#include "CommandsTestSupport.h"
#include "FileSystemProviderError.h"
#include "FileUndo.h"
#include "LocalFileSystemProvider.h"
#include "TrashInfo.h"

#include <QFile>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

class FileUndoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FileUndo::shared().setErrorPresenter([this](const std::exception_ptr& error) { errors.append(error); });
    }
    void TearDown() override { FileUndo::shared().setErrorPresenter({}); }

    void undo()
    {
        stack.undo();
        ASSERT_TRUE(waitUntil([] { return FileUndo::shared().isIdle(); }));
    }
    void redo()
    {
        stack.redo();
        ASSERT_TRUE(waitUntil([] { return FileUndo::shared().isIdle(); }));
    }
    // Moves inside the folder and answers the move records.
    QList<FileMove> moveAll(const QList<FileMove>& moves)
    {
        for (const auto& move : moves)
            provider->moveItem(move.sourcePath, move.destinationPath);
        return moves;
    }

    PrivateTrash trash;
    TemporaryFolder folder;
    FileSystemProviderPtr provider = LocalFileSystemProvider::create();
    QUndoStack stack;
    QList<std::exception_ptr> errors;
    ChangeRecorder recorder;
};

} // namespace

TEST_F(FileUndoTest, UndoMovesBackLastFirstAndRedoMovesAgain)
{
    const auto src = folder.makeFolder("src");
    const auto dst = folder.makeFolder("dst");
    QList<FileMove> moves;
    for (const auto* name : {"a", "b", "c"})
        moves.append({folder.write(QString("src/") + name), dst + "/" + name});
    FileUndo::registerMoveUndo(moveAll(moves), provider, "Move", &stack);
    EXPECT_EQ(stack.undoText(), "Move");
    EXPECT_EQ(stack.count(), 1);
    EXPECT_TRUE(exists(dst + "/a")) << "pushing does not move again";

    undo();
    for (const auto& move : moves) {
        EXPECT_TRUE(exists(move.sourcePath));
        EXPECT_FALSE(exists(move.destinationPath));
    }
    ASSERT_FALSE(recorder.changes.isEmpty());
    EXPECT_EQ(recorder.changes.last(), (FileSystemChange{"local", {src, dst}}));
    EXPECT_EQ(stack.redoText(), "Move");

    redo();
    for (const auto& move : moves)
        EXPECT_TRUE(exists(move.destinationPath));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(FileUndoTest, AFailedReverseMoveStopsOnceAndKeepsRedo)
{
    const auto src = folder.makeFolder("src");
    const auto dst = folder.makeFolder("dst");
    QList<FileMove> moves;
    for (const auto* name : {"a", "b", "c"})
        moves.append({folder.write(QString("src/") + name), dst + "/" + name});
    FileUndo::registerMoveUndo(moveAll(moves), provider, "Move", &stack);
    folder.write("src/b", "in the way"); // the second reverse move (b) meets an existing item

    undo();
    EXPECT_TRUE(exists(src + "/c")) << "the first reverse move was made";
    EXPECT_TRUE(exists(dst + "/b"));
    EXPECT_TRUE(exists(dst + "/a")) << "nothing after the failure";
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(isProviderError(errors.first(), FileSystemProviderError::Kind::alreadyExists));
    EXPECT_EQ(recorder.changes.last(), (FileSystemChange{"local", {src, dst}}));
    EXPECT_TRUE(stack.canRedo());
}

TEST_F(FileUndoTest, EmptyMovesAnnounceNothingChangedAndOfferNoRedo)
{
    FileUndo::registerMoveUndo({}, provider, "Move", &stack);
    undo();
    ASSERT_EQ(recorder.changes.size(), 1);
    EXPECT_TRUE(recorder.changes.first().folderPaths.isEmpty());
    EXPECT_FALSE(stack.canRedo());
}

TEST_F(FileUndoTest, TrashUndoPutsItemsBackAndRedoTrashesThemAgain)
{
    const auto file = folder.write("report.pdf", "pdf");
    const auto sub = folder.makeFolder("photos");
    folder.write("photos/one.jpg");
    QList<FileMove> moves;
    for (const auto& path : {file, sub})
        moves.append({path, provider->moveToTrash(path)});
    const auto trashed = moves.first().destinationPath;
    ASSERT_TRUE(TrashInfo::infoPath(trashed));
    EXPECT_TRUE(exists(*TrashInfo::infoPath(trashed)));
    EXPECT_EQ(trash.listedBelow(folder.path()), (QStringList{sub, file}));

    FileUndo::registerTrashUndo(moves, provider, &stack);
    EXPECT_EQ(stack.undoText(), "Move to Trash");
    undo();
    EXPECT_TRUE(exists(file));
    EXPECT_TRUE(exists(sub + "/one.jpg"));
    EXPECT_FALSE(exists(*TrashInfo::infoPath(trashed))) << "the trash record goes with the item";
    EXPECT_TRUE(trash.listedBelow(folder.path()).isEmpty());

    redo();
    EXPECT_FALSE(exists(file));
    EXPECT_EQ(trash.listedBelow(folder.path()), (QStringList{sub, file}));

    undo();
    EXPECT_TRUE(exists(file)) << "the new places in the Trash were kept";
    EXPECT_TRUE(exists(sub));
    EXPECT_TRUE(trash.listedBelow(folder.path()).isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(FileUndoTest, CreationUndoTrashesAndRedoRecreates)
{
    const auto target = folder.write("target.txt");
    const auto link = folder.filePath("target link");
    const auto makeLink = [target, link] {
        if (!QFile::link(target, link))
            throw FileSystemProviderError::alreadyExists(link);
    };
    makeLink();
    FileUndo::registerCreationUndo({link}, provider, "Make Symbolic Link", &stack, makeLink);

    undo();
    EXPECT_FALSE(exists(link));
    EXPECT_EQ(trash.listedBelow(folder.path()), QStringList{link});
    EXPECT_EQ(recorder.changes.last(), (FileSystemChange{"local", {folder.path()}}));

    redo();
    EXPECT_TRUE(QFile(link).symLinkTarget() == target);

    // A recreate that fails shows its error; the creation stays undoable.
    undo();
    folder.write("target link", "someone else's");
    redo();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(stack.canUndo());
}
