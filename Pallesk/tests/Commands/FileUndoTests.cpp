/*
 * Exercises undo and redo of moves, trashing, creations and queued transfers on real files in a
 * temporary folder. The plain tests do the file work themselves through the provider and then
 * register it with the shared FileUndo. The transfer tests let a TransferJob do both, so the undo
 * entry appears on the stack when the job has run. Undoing only starts the work, so a test waits
 * for FileUndo or for the transfer queue to become idle before it looks at the disk. Failures
 * reach the tests as collected exceptions, and folder changes through the recorder.
 */
#include "CommandsTestSupport.h"
#include "FileSystemProviderError.h"
#include "FileUndo.h"
#include "LocalFileSystemProvider.h"
#include "TransferJob.h"
#include "TrashInfo.h"

#include <QFile>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// FileUndo is shared by the whole process while the stack, folder and Trash belong to one test, so
// the fixture has to attach itself on the way in and detach on the way out.
class FileUndoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Errors are collected here instead of being shown, so a test can count them and check
        // their kind.
        FileUndo::shared().setErrorPresenter(
            [this](const std::exception_ptr& error) { errors.append(error); });
    }
    // The presenter holds a pointer to this fixture, which is destroyed after TearDown; leaving it
    // set would let a later error write into a dead list.
    void TearDown() override { FileUndo::shared().setErrorPresenter({}); }

    void undo()
    {
        stack.undo();
        // A failed ASSERT returns from this helper only; the calling test is marked as failed but
        // carries on.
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
        // The moves are made in list order, so a correct undo has to walk the list backwards.
        for (const auto& move : moves)
            provider->moveItem(move.sourcePath, move.destinationPath);
        // Handing the list back lets the call sit inside registerMoveUndo, which expects moves
        // that have already been made.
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
    // QUndoStack runs a command's redo as soon as it is pushed. That first redo must do nothing
    // here, because the three files are already in dst.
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
    // One change stands for all three moves: it lists the two parent folders once each, not the
    // items.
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
    // Undo runs c, b, a. c goes back to src, b finds this new file in its place and fails, and a
    // is never tried, so a and b both stay in dst.
    folder.write("src/b", "in the way"); // the second reverse move (b) meets an existing item

    undo();
    EXPECT_TRUE(exists(src + "/c")) << "the first reverse move was made";
    EXPECT_TRUE(exists(dst + "/b"));
    EXPECT_TRUE(exists(dst + "/a")) << "nothing after the failure";
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(isProviderError(errors.first(), FileSystemProviderError::Kind::alreadyExists));
    // The change is announced despite the error, because moving c back already altered both
    // folders.
    EXPECT_EQ(recorder.changes.last(), (FileSystemChange{"local", {src, dst}}));
    EXPECT_TRUE(stack.canRedo());
}

TEST_F(FileUndoTest, EmptyMovesAnnounceNothingChangedAndOfferNoRedo)
{
    FileUndo::registerMoveUndo({}, provider, "Move", &stack);
    undo();
    // Registering announces nothing, so the single change comes from the undo. It is sent even
    // with no folders to name.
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
    // moveToTrash answers where the item ended up in the Trash, and undo needs that place to find
    // it again.
    for (const auto& path : {file, sub})
        moves.append({path, provider->moveToTrash(path)});
    const auto trashed = moves.first().destinationPath;
    ASSERT_TRUE(TrashInfo::infoPath(trashed));
    EXPECT_TRUE(exists(*TrashInfo::infoPath(trashed)));
    // photos is listed before report.pdf although it was trashed second, so the list does not
    // follow the order of trashing.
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

    // The redo trashed the items anew and may have given them other places in the Trash. A second
    // undo works only if the command replaced the places it was registered with.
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
    // The paths are captured by value because the command keeps this function and calls it on each
    // redo. QFile::link reports failure only by returning false, so the throw is what turns it
    // into an error that can be presented.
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
    // The file now holding the link's name makes QFile::link fail. The count of one also shows
    // that the earlier undo and redo steps raised no error.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(stack.canUndo());
}

namespace {

// Adds a queue whose jobs register their own undo on the fixture's stack. Members of this class
// are destroyed before those of the base, so the queue is gone before the stack its jobs point to.
class TransferUndoTest : public FileUndoTest {
protected:
    void runJob(const TransferRequest& request)
    {
        // The request names the kind, the sources, their provider, the destination folder and its
        // provider, in that order.
        queue.queue().add(std::make_shared<TransferJob>(request, &stack));
        ASSERT_TRUE(queue.waitUntilIdle());
    }

    TestTransferQueue queue;
    // Works on the same paths as the local provider but counts as another one, and has no Trash to
    // offer as a destination.
    FileSystemProviderPtr server = makeServerLikeProvider();
};

} // namespace

TEST_F(TransferUndoTest, UndoOfACopyTrashesTheCopiesAndRedoCopiesAgain)
{
    const auto a = folder.write("src/a.txt", "a");
    const auto b = folder.write("src/b.txt", "b");
    const auto dst = folder.makeFolder("dst");
    runJob({TransferKind::copy, {a, b}, server, dst, provider, {}});
    ASSERT_TRUE(exists(dst + "/a.txt"));
    EXPECT_EQ(stack.undoText(), "Copy");

    stack.undo();
    // The wait is for the queue, not for FileUndo as in the fixture's undo(), since a redone copy
    // runs as a new job.
    ASSERT_TRUE(queue.waitUntilIdle());
    EXPECT_FALSE(exists(dst + "/a.txt"));
    EXPECT_FALSE(exists(dst + "/b.txt"));
    EXPECT_EQ(trash.listedBelow(dst), (QStringList{dst + "/a.txt", dst + "/b.txt"}));

    stack.redo();
    ASSERT_TRUE(queue.waitUntilIdle());
    EXPECT_TRUE(exists(dst + "/a.txt"));
    EXPECT_TRUE(exists(dst + "/b.txt"));
    EXPECT_EQ(stack.count(), 1) << "the redone job registered the undo again";
    EXPECT_EQ(stack.undoText(), "Copy");
    EXPECT_FALSE(stack.canRedo());
}

TEST_F(TransferUndoTest, ACopyWithoutTrashAtTheDestinationOffersNoUndo)
{
    const auto a = folder.write("src/a.txt", "a");
    // Undoing a copy means trashing it at the destination. The server has no Trash, so the job
    // leaves the stack empty.
    runJob({TransferKind::copy, {a}, provider, folder.makeFolder("dst"), server, {}});
    EXPECT_EQ(stack.count(), 0);
}

TEST_F(TransferUndoTest, UndoOfAMoveBetweenProvidersBringsItemsBackUnderTheirNames)
{
    const auto one = folder.write("one/a.txt", "from one");
    const auto two = folder.write("two/b.txt", "from two");
    const auto dst = folder.makeFolder("dst");
    folder.write("dst/a.txt", "already there");
    // dst already has an a.txt, so keeping both makes the moved file "a 2.txt". Undo must remember
    // the original name and not derive it from the new one.
    queue.alerts->response = TransferAlertResponse::keepBoth;
    runJob({TransferKind::move, {one, two}, provider, dst, server, {}});
    ASSERT_TRUE(exists(dst + "/a 2.txt"));
    ASSERT_FALSE(exists(one));
    EXPECT_EQ(stack.undoText(), "Move");

    stack.undo();
    ASSERT_TRUE(queue.waitUntilIdle());
    EXPECT_TRUE(exists(one)) << "back under its own name";
    EXPECT_TRUE(exists(two));
    EXPECT_FALSE(exists(dst + "/a 2.txt"));
    EXPECT_TRUE(exists(dst + "/a.txt"));
    QFile file(one);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "from one");
    // One forward job, one back to "one" and one back to "two" make three.
    EXPECT_EQ(queue.queue().jobs().size(), 3) << "one reverse job per folder the items came from";
    EXPECT_EQ(stack.count(), 1) << "reverse jobs register nothing";
}

TEST_F(TransferUndoTest, AMoveInsideOneProviderIsUndoneByMovingBack)
{
    const auto a = folder.write("src/a.txt", "a");
    const auto dst = folder.makeFolder("dst");
    // The destination is a second local provider object, yet the move counts as staying inside one
    // provider, so the undo goes through FileUndo.
    runJob({TransferKind::move, {a}, provider, dst, LocalFileSystemProvider::create(), {}});
    ASSERT_TRUE(exists(dst + "/a.txt"));
    undo();
    EXPECT_TRUE(exists(a));
    EXPECT_EQ(queue.queue().jobs().size(), 1) << "moved back directly, not through the queue";
}

TEST_F(TransferUndoTest, AJobThatCompletedPartOfItsItemsUndoesThosePartsOnly)
{
    const auto a = folder.write("src/a.txt", "a");
    const auto dst = folder.makeFolder("dst");
    runJob({TransferKind::copy, {a, folder.filePath("src/missing.txt")}, provider, dst, provider, {}});
    EXPECT_EQ(stack.count(), 0) << "the missing source stops the job before any copy";

    const auto b = folder.write("src/b.txt", "b");
    folder.write("dst/b.txt", "kept");
    // a.txt is copied first; b.txt then meets the existing file and the answer stops the job. Only
    // a.txt may be in the undo entry, or undo would trash the b.txt that was there before.
    queue.alerts->response = TransferAlertResponse::stop;
    runJob({TransferKind::copy, {a, b}, server, dst, provider, {}});
    ASSERT_TRUE(exists(dst + "/a.txt"));
    stack.undo();
    ASSERT_TRUE(queue.waitUntilIdle());
    EXPECT_FALSE(exists(dst + "/a.txt"));
    EXPECT_TRUE(exists(dst + "/b.txt")) << "the item that was not copied stays";
}
