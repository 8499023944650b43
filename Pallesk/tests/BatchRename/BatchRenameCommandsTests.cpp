// The pane's Batch Rename and Change Case commands on real folders: the sheet's plan carried out and taken
// back by one undo, Change Case refusing a clash over SFTP, the menu's enabling rules.
#include "BatchRenameCommands.h"
#include "BatchRenameSheet.h"
#include "BridgedPane.h"
#include "CommandsTestSupport.h"
#include "Error.h"
#include "FileSystemProviderError.h"
#include "FileUndo.h"
#include "LocalFileSystemProvider.h"
#include "PaneCommands.h"
#include "RenameCommands.h"
#include "SSHTestSupport.h"
#include "TemporaryFolder.h"
#include "TestPaneHost.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <atomic>

namespace Pallesk {
namespace {

using Testing::TestPaneHost;
using Testing::waitUntil;

// Each test starts with an empty temporary folder, while host and commands stay null until open()
// builds them. A test that needs another provider assigns local before it calls open(), since
// open() hands that pointer to the host. commands is built on a reference to *host and is declared
// after it, so it is destroyed first.
struct BatchRenameCommandsTest : ::testing::Test {
    QTemporaryDir folder;
    std::shared_ptr<LocalFileSystemProvider> local = std::make_shared<LocalFileSystemProvider>();
    std::unique_ptr<TestPaneHost> host;
    std::unique_ptr<BatchRenameCommands> commands;

    // Writes each file with its own name as its contents, so after any renaming the contents tell
    // which file now sits under a name: "2.txt" read from 1.txt means the two were exchanged.
    void open(const QStringList& names)
    {
        for (const QString& name : names) {
            QFile file(folder.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(name.toUtf8());
        }
        host = std::make_unique<TestPaneHost>(local, folder.path());
        host->showInWindow();
        host->reload();
        commands = std::make_unique<BatchRenameCommands>(*host);
    }
    // Hidden files are listed too, so an intermediate name left behind by a swap would make the
    // comparison fail. Folders are left out, and capitals sort before small letters, which the
    // expected lists rely on.
    QStringList names() const
    {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // A missing file gives an empty string, just as an empty one would. The files of open() hold
    // their names and so are not empty, which lets a polling test read "" as "not there at the
    // moment".
    QString contents(const QString& name) const
    {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Null while no sheet is open or when the open one is of another type, so callers wait for it
    // before they use it.
    BatchRenameSheet* sheet() const { return qobject_cast<BatchRenameSheet*>(commands->openSheet()); }
};

TEST_F(BatchRenameCommandsTest, SwapThroughTheSheetThenOneUndo)
{
    open({"1.txt", "2.txt", "3.txt"});
    // Shown in descending order, numbering the emptied names swaps 1 and 2 (through a hidden name).
    QList<FileItem> rows = host->items();
    std::reverse(rows.begin(), rows.end());
    host->setItems(rows);
    // With the rows reversed to 3, 2, 1, rows 1 and 2 are 2.txt and 1.txt. Numbering follows that
    // order: 2.txt gets 1 and 1.txt gets 2, so each target is the other's present name.
    host->setSelectedRows({1, 2});
    commands->perform(Command{RenameCommands::batchRename});
    ASSERT_TRUE(waitUntil([&] { return sheet() && sheet()->isVisible(); }));
    ASSERT_EQ(sheet()->plan()->entries.size(), 2);
    EXPECT_EQ(sheet()->plan()->entries.at(0).item.name, "2.txt");
    QTest::mouseClick(sheet()->regularExpressionBox, Qt::LeftButton);
    QTest::keyClicks(sheet()->findField, ".*");
    // The expression matches the whole name before the extension and nothing replaces it, so no
    // name is left to rename to until a number is added.
    EXPECT_FALSE(sheet()->renameButton->isEnabled());
    for (QAction* action : sheet()->numberPositionButton->menu()->actions())
        if (action->text() == "After Name")
            action->trigger();
    // Takes out the separator before the number. Otherwise the new names would hold more than the
    // digit and would not be 1.txt and 2.txt, and no swap would arise.
    QTest::keyClick(sheet()->separatorField, Qt::Key_Backspace);
    EXPECT_EQ(sheet()->summaryLabel->text(), "2 of 2 items will be renamed.");
    ASSERT_TRUE(sheet()->renameButton->isEnabled());
    QTest::mouseClick(sheet()->renameButton, Qt::LeftButton);
    // The set of names is the same before and after a swap, so only the contents can show that it
    // happened.
    ASSERT_TRUE(waitUntil([&] { return contents("1.txt") == "2.txt"; }));
    EXPECT_EQ(contents("2.txt"), "1.txt");
    EXPECT_EQ(names(), QStringList({"1.txt", "2.txt", "3.txt"}));
    QUndoStack* undo = FileUndo::undoStack(host->window());
    ASSERT_TRUE(waitUntil([&] { return undo->canUndo(); }));
    EXPECT_EQ(undo->undoText(), "Batch Rename");
    EXPECT_EQ(host->pathsToSelect, QSet<QString>({folder.filePath("1.txt"), folder.filePath("2.txt")}));
    undo->undo();
    ASSERT_TRUE(waitUntil([&] { return contents("1.txt") == "1.txt"; }));
    EXPECT_EQ(contents("2.txt"), "2.txt");
    EXPECT_EQ(names(), QStringList({"1.txt", "2.txt", "3.txt"}));
}

TEST_F(BatchRenameCommandsTest, ChangeCaseOfAFolderAndAFile)
{
    open({"notes.txt", "keep.txt"});
    ASSERT_TRUE(QDir(folder.path()).mkdir("my photos.2020"));
    // The listing made in open() is older than the new folder, so without a second load there
    // would be no row to select for it.
    host->reload();
    host->select({"notes.txt", "my photos.2020"});
    ASSERT_TRUE(commands->isEnabled(RenameCommands::changeCase));
    commands->perform(Command{RenameCommands::changeCase, QStringLiteral("uppercase")});
    ASSERT_TRUE(waitUntil([&] { return names().contains("NOTES.txt"); }));
    // Checked by itself because names() lists files only.
    EXPECT_TRUE(QFileInfo(folder.filePath("MY PHOTOS.2020")).isDir());
    EXPECT_EQ(names(), QStringList({"NOTES.txt", "keep.txt"}));
}

TEST_F(BatchRenameCommandsTest, ChangeCaseLowercasesBesideAnUpperCaseTwinOnExt4)
{
    // Needs a file system that tells case apart: otherwise both names would open one file. The
    // lower-case target readme.md differs from README.md there, so it is free and no clash is
    // reported.
    open({"Readme.md", "README.md"});
    host->select({"Readme.md"});
    commands->perform(Command{RenameCommands::changeCase, QStringLiteral("lowercase")});
    ASSERT_TRUE(waitUntil([&] { return FileUndo::undoStack(host->window())->canUndo(); }));
    EXPECT_EQ(names(), QStringList({"README.md", "readme.md"}));
    EXPECT_TRUE(host->errors.isEmpty());
    EXPECT_EQ(FileUndo::undoStack(host->window())->undoText(), "Change Case");
}

// This computer's provider refusing its third move.
class ThirdMoveFails final : public LocalFileSystemProvider {
public:
    // Atomic, so the count holds whichever thread the moves run on.
    std::atomic<int> moves{0};

    void moveItem(const QString& sourcePath, const QString& destinationPath,
                  const CopyProgressCallback& progress) override
    {
        // Throws before the base class is called, so the third item keeps its name. Only the count
        // of exactly three fails; later moves, those of the undo included, go through.
        if (++moves == 3)
            throw FileSystemProviderError(FileSystemProviderError::Kind::permissionDenied, sourcePath);
        LocalFileSystemProvider::moveItem(sourcePath, destinationPath, progress);
    }
};

TEST_F(BatchRenameCommandsTest, AFailureAtTheThirdOfFiveStepsShowsTheErrorAndUndoReversesTwo)
{
    // Has to come before open(), which gives the provider to the host.
    local = std::make_shared<ThirdMoveFails>();
    open({"1", "2", "3", "4", "5"});
    BatchRenameRules rules;
    rules.replacementText = "n";
    rules.numberPosition = BatchRenameRules::NumberPosition::afterName;
    const auto plan = BatchRenamePlan::make(host->items(), rules, {}, false, {});
    ASSERT_TRUE(plan && plan->canApply());
    commands->applyPlan(*plan, "Batch Rename");
    ASSERT_TRUE(waitUntil([&] { return !host->errors.isEmpty(); }));
    EXPECT_EQ(errorDescription(host->errors.first()),
              errorDescription(std::make_exception_ptr(FileSystemProviderError(
                  FileSystemProviderError::Kind::permissionDenied, folder.filePath("3")))));
    // Items 1 and 2 were renamed, 3 was refused, and 4 and 5 were not tried after it. The undo
    // then has just the two finished moves to reverse.
    EXPECT_EQ(names(), QStringList({"3", "4", "5", "n 1", "n 2"}));
    EXPECT_FALSE(host->pathsToSelect);
    QUndoStack* undo = FileUndo::undoStack(host->window());
    ASSERT_TRUE(waitUntil([&] { return undo->canUndo(); }));
    undo->undo();
    ASSERT_TRUE(waitUntil([&] {
        return names() == QStringList({"1", "2", "3", "4", "5"});
    })) << names().join(",").toStdString();
}

TEST_F(BatchRenameCommandsTest, EnablingRules)
{
    open({"a"});
    EXPECT_TRUE(commands->isEnabled(RenameCommands::batchRename));
    EXPECT_FALSE(commands->isEnabled(RenameCommands::changeCase));
    host->select({"a"});
    EXPECT_TRUE(commands->isEnabled(RenameCommands::changeCase));
    host->readOnly = true;
    EXPECT_FALSE(commands->isEnabled(RenameCommands::batchRename));
    // Reset so that the file search alone accounts for the next refusal.
    host->readOnly = false;
    host->fileSearch = true;
    EXPECT_FALSE(commands->isEnabled(RenameCommands::changeCase));
}

// On a pane with its bridge, as the registration gives every pane the set: Rename with several items selected
// opens the sheet over them, and the item menu offers Rename k Items… and the Change Case styles.
TEST(BatchRenameOnAPane, RenameWithSeveralItemsOpensTheSheetAndTheItemMenuOffersIt)
{
    Testing::TemporaryFolder folder;
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        folder.write(QLatin1String(name), "x");
    BatchRenameCommands::registerCommandSet();
    // The registration outlives the test unless removed. The guard is declared before the pane, so
    // it runs after the pane is destroyed, and also when an ASSERT returns early.
    const auto forget = qScopeGuard([] { PaneCommandSets::remove(BatchRenameCommands::registrationName); });
    Defaults defaults{QStringLiteral("batch-rename-pane-test"), folder.path()};
    FolderViewOptionsStore viewOptions{defaults};
    RecentFolderStore recentFolders{defaults};
    Testing::TestTransferQueue transfers;
    Testing::BridgedPane pane(std::make_shared<LocalFileSystemProvider>(), folder.path(), defaults,
                              viewOptions, recentFolders, transfers.queue());
    ASSERT_TRUE(pane.waitForRows(3));
    // Leaves out the middle row, so the plan's second entry must be c.txt; a plan made from
    // neighbouring rows would show b.txt.
    pane.controller.selectRows({0, 2});

    QStringList titles;
    for (const auto& entry : pane.bridge->contextMenu().itemMenuEntries()) {
        titles << entry.title;
        if (entry.title == QStringLiteral("Change Case")) {
            // The caller owns the menu that makeSubmenu() builds, hence the unique_ptr.
            std::unique_ptr<QMenu> styles(entry.makeSubmenu());
            EXPECT_EQ(styles->actions().size(), 8) << "the Change Case menu's styles";
        }
    }
    EXPECT_EQ(titles.mid(titles.indexOf(QStringLiteral("Get Info")), 3),
              (QStringList{"Get Info", "Rename 2 Items…", "Change Case"}));

    pane.send(PaneCommands::renameSelection);
    BatchRenameSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = pane.window.findChild<BatchRenameSheet*>()) != nullptr; }));
    ASSERT_TRUE(sheet->plan());
    ASSERT_EQ(sheet->plan()->entries.size(), 2);
    EXPECT_EQ(sheet->plan()->entries.at(1).item.name, "c.txt");
    sheet->reject();
}

TEST(BatchRenameOverSFTP, ChangeCaseRefusesAClashAndRenamesNothing)
{
    auto sftp = Testing::connectAsKeyAccount();
    const QString folder = Testing::makeServerFolder(*sftp);
    for (const char* name : {"a.txt", "A.txt"}) {
        auto writer = sftp->makeWriter(folder + "/" + name);
        // Gives a.txt five bytes and leaves A.txt empty, so that the size can later tell which
        // file is under which name.
        if (name[0] == 'a')
            writer->write("small");
        writer->finish();
    }
    TestPaneHost host(sftp, folder);
    host.showInWindow();
    host.reload();
    host.select({"a.txt", "A.txt"});
    BatchRenameCommands commands(host);
    // In upper case a.txt becomes A.txt, the name the other selected item already has. The whole
    // command is refused before anything is renamed.
    commands.perform(Command{RenameCommands::changeCase, QStringLiteral("uppercase")});
    ASSERT_TRUE(waitUntil([&] { return !host.errors.isEmpty(); }));
    try {
        std::rethrow_exception(host.errors.first());
    } catch (const Error& error) {
        EXPECT_EQ(error.description(), "Couldn’t rename to “A.txt”.");
        EXPECT_EQ(error.recoverySuggestion(), "Same name as another item.");
    }
    QStringList names;
    for (const FileItem& item : sftp->contentsOfFolder(folder))
        names.append(item.name);
    // Sorted here so that the check doesn't depend on the order in which the server lists its
    // files.
    names.sort();
    EXPECT_EQ(names, QStringList({"A.txt", "a.txt"}));

    // A swap on the server goes through a hidden name and one undo takes it back.
    BatchRenamePlan swap = *BatchRenamePlan::make(host.items(), {}, {}, false, {});
    // Rules left at their defaults still give an entry for each item, and the new names are then
    // crossed by hand.
    swap.entries[0].newName = swap.entries[1].item.name;
    swap.entries[1].newName = swap.entries[0].item.name;
    const qint64 firstSize = *swap.entries[0].item.sizeInBytes;
    commands.applyPlan(swap, "Batch Rename");
    QUndoStack* undo = FileUndo::undoStack(host.window());
    ASSERT_TRUE(waitUntil([&] { return undo->canUndo(); }));
    // The one error is still that of the refused Change Case; the swap added none.
    EXPECT_EQ(host.errors.size(), 1);
    EXPECT_EQ(sftp->contentsOfFolder(folder).size(), 2);
    const auto sizeOf = [&](const QString& name) -> std::optional<qint64> {
        try {
            return sftp->item(folder + "/" + name).sizeInBytes;
        } catch (const std::exception&) {
            return std::nullopt; // under its hidden name for a moment
        }
    };
    EXPECT_EQ(sizeOf(swap.entries[0].newName), firstSize);
    undo->undo();
    // While the item is under no such name sizeOf() gives nullopt, which never equals a size, so
    // the wait goes on until the first file is back under its old name.
    EXPECT_TRUE(waitUntil([&] { return sizeOf(swap.entries[0].item.name) == firstSize; }));
    EXPECT_TRUE(waitUntil([&] { return sftp->contentsOfFolder(folder).size() == 2; }));
}

} // namespace
} // namespace Pallesk
