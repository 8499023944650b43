/*
 * Tests renaming in place, first as plain rules and then with a real editor over a table. The
 * rules turn typed text into rename, unchanged or refused, word the reason for a refusal, and
 * choose how much of the name is selected. The editing tests type into the field that
 * PaneFileCommands opens on a row and end it with Return or Escape. The editor closes at once
 * while the rename itself runs on the pool, so the disk is checked only after waiting for a
 * recorded change or for the jobs to settle.
 */
#include "CommandsTestSupport.h"
#include "FileUndo.h"
#include "InlineRename.h"
#include "LocalFileSystemProvider.h"
#include "PaneFileCommands.h"
#include "SettledJobs.h"
#include "TestPaneHost.h"

#include <QApplication>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;
using Outcome = InlineRename::Outcome;

TEST(InlineRenameRulesTest, DecidesFromTheTrimmedText)
{
    // The expected decision carries a name only for a rename, and that name is already trimmed.
    struct Case {
        const char* typed;
        InlineRename::Decision expected;
    };
    const Case cases[] = {
        {"new.txt", {Outcome::rename, "new.txt"}},
        {"new.txt  ", {Outcome::rename, "new.txt"}},
        {"\tnew.txt", {Outcome::rename, "new.txt"}},
        {"old.txt", {Outcome::unchanged, {}}},
        {"  old.txt ", {Outcome::unchanged, {}}},
        {"", {Outcome::refused, {}}},
        {"   ", {Outcome::refused, {}}},
        {"/", {Outcome::refused, {}}},
        {" . ", {Outcome::refused, {}}},
        {"..", {Outcome::refused, {}}},
        {"a/b", {Outcome::refused, {}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InlineRename::decide("old.txt", QString::fromUtf8(c.typed)), c.expected) << c.typed;
    // The null character is joined in by hand, because a C string in the table above would end at
    // it.
    EXPECT_EQ(InlineRename::decide("old.txt", QStringLiteral("a") + QChar(0) + QStringLiteral("b")).outcome,
              Outcome::refused);
    // The limit lies between these two lines: 255 one-byte characters pass and 256 do not.
    EXPECT_EQ(InlineRename::decide("old.txt", QString(256, u'x')).outcome, Outcome::refused);
    EXPECT_EQ(InlineRename::decide("old.txt", QString(255, u'x')).outcome, Outcome::rename);
    // The middle field holds characters that the disk in question refuses. It is empty where the
    // name breaks a rule that holds everywhere. The 128 "é" take two bytes each in UTF-8, 256 in
    // all, so the limit counts bytes and not characters.
    const struct {
        QString name;
        QString refused;
        const char* why;
    } reasons[] = {
        {QStringLiteral("a/b"), {}, "A name can’t contain “/”."},
        {QStringLiteral("a") + QChar(0), {}, "A name can’t contain a null character."},
        {QStringLiteral(".."), {}, "A name can’t be “.” or “..”."},
        {QString(128, u'é'), {}, "A name can’t be longer than 255 bytes."},
        {QStringLiteral("a:b"), QStringLiteral("\":*"), "A name on this disk can’t contain “:”."},
        {QStringLiteral("a\x01"), QStringLiteral("\x01"),
         "A name on this disk can’t contain control characters."},
    };
    for (const auto& reason : reasons)
        EXPECT_EQ(PaneFileCommands::whyNameIsRefused(reason.name, reason.refused),
                  QString::fromUtf8(reason.why))
            << reason.why;
    EXPECT_EQ(InlineRename::trimmed(QString::fromUtf8("\u00a0name\u2003")), "name") << "space separators";
}

TEST(InlineRenameRulesTest, SelectsTheNameWithoutItsExtension)
{
    const auto item = [](const QString& name, bool isDirectory, bool isPackage) {
        FileItem made;
        made.name = name;
        made.path = "/" + name;
        made.isDirectory = isDirectory;
        made.isPackage = isPackage;
        return made;
    };
    // Only the last extension is left out, so "archive.tar.gz" selects the 11 characters of
    // "archive.tar". A plain folder has no extension, so all 3 of "a.b" are selected, while a
    // package such as "Tool.app" is treated like a file. The leading dot of ".profile" does not
    // start an extension.
    EXPECT_EQ(InlineRename::selectionLength(item("report.pdf", false, false)), 6);
    EXPECT_EQ(InlineRename::selectionLength(item("a.b", true, false)), 3);
    EXPECT_EQ(InlineRename::selectionLength(item("Tool.app", true, true)), 4);
    EXPECT_EQ(InlineRename::selectionLength(item(".profile", false, false)), 8);
    EXPECT_EQ(InlineRename::selectionLength(item("archive.tar.gz", false, false)), 11);
}

namespace {

// A list of the pane's names in a table, whose rows start an inline rename as the pane's views do.
class InlineRenameEditingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.write("report.pdf", "pdf");
        folder.write("other.txt");
        host = std::make_unique<TestPaneHost>(provider, folder.path());
        // An inline rename is refused while the window is hidden, so it has to be shown before any
        // test begins one.
        host->showInWindow();
        view = new QTableView(host->window());
        view->setModel(&model);
        view->resize(400, 300);
        view->show();
        commands = std::make_unique<PaneFileCommands>(*host);
        commands->onInlineRenameEnded = [this] { ++ended; };
        fillModel();
    }

    // Rows are added in the order of the host's items, since beginOn uses one number both as the
    // model row and as the item index.
    void fillModel()
    {
        host->reload();
        model.clear();
        for (const auto& item : host->items())
            model.appendRow(new QStandardItem(item.name));
    }
    // Answers null when no item has this name. It uses EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    QLineEdit* beginOn(const QString& name)
    {
        for (int row = 0; row < host->items().size(); ++row) {
            if (host->items().at(row).name == name) {
                EXPECT_TRUE(commands->beginInlineRename(view, model.index(row, 0), row));
                return commands->renameEditor().field();
            }
        }
        return nullptr;
    }
    // The count must be taken before the key that commits; taken later, it could already include
    // the change and the wait would time out.
    bool waitForChange(qsizetype before)
    {
        return waitUntil([&] { return recorder.changes.size() > before; });
    }

    PrivateTrash trash;
    TemporaryFolder folder;
    FileSystemProviderPtr provider = LocalFileSystemProvider::create();
    std::unique_ptr<TestPaneHost> host;
    QStandardItemModel model;
    QTableView* view = nullptr;
    // Declared after the host it refers to, so it is destroyed first.
    std::unique_ptr<PaneFileCommands> commands;
    ChangeRecorder recorder;
    int ended = 0;
};

} // namespace

TEST_F(InlineRenameEditingTest, ReturnCommitsAndGivesTheFocusBack)
{
    auto* field = beginOn("report.pdf");
    ASSERT_TRUE(field);
    EXPECT_TRUE(commands->isRenamingInline());
    EXPECT_EQ(field->text(), "report.pdf");
    EXPECT_EQ(field->selectedText(), "report");

    const auto changes = recorder.changes.size();
    // Only "report" is selected, so typing replaces that part and leaves ".pdf", which gives
    // "summary.pdf".
    QTest::keyClicks(field, "summary");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(commands->isRenamingInline());
    EXPECT_EQ(ended, 1);
    ASSERT_TRUE(waitForChange(changes));
    EXPECT_TRUE(exists(folder.filePath("summary.pdf")));
    EXPECT_EQ(host->pathsToSelect, QSet<QString>{folder.filePath("summary.pdf")});
    EXPECT_EQ(FileUndo::undoStack(host->window())->undoText(), "Rename");
    EXPECT_TRUE(view->hasFocus() || QApplication::focusWidget() == view);
}

TEST_F(InlineRenameEditingTest, EscapeRestoresTheNameWithoutRenaming)
{
    auto* field = beginOn("report.pdf");
    ASSERT_TRUE(field);
    QTest::keyClicks(field, "changed");
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(commands->isRenamingInline());
    EXPECT_EQ(ended, 1);
    // A rename runs on the pool: had one started, it would have ended and landed by now.
    ASSERT_TRUE(settleJobs());
    EXPECT_TRUE(exists(folder.filePath("report.pdf")));
    EXPECT_EQ(FileUndo::undoStack(host->window())->count(), 0);
}

TEST_F(InlineRenameEditingTest, InvalidNamesAndOnlySpacesRenameNothing)
{
    // "a/b" is refused, the spaces trim to an empty name and are refused too, and the last one
    // trims to the present name and counts as unchanged. Each still ends its rename, hence three
    // endings.
    for (const auto* typed : {"a/b", "  ", "report.pdf  "}) {
        auto* field = beginOn("report.pdf");
        ASSERT_TRUE(field);
        field->setText(QString::fromUtf8(typed));
        QTest::keyClick(field, Qt::Key_Return);
    }
    ASSERT_TRUE(settleJobs());
    EXPECT_TRUE(exists(folder.filePath("report.pdf")));
    EXPECT_TRUE(host->errors.isEmpty()) << "refused names show no message";
    EXPECT_EQ(ended, 3);
}

TEST_F(InlineRenameEditingTest, EditingNeedsAVisibleWindow)
{
    host->window()->hide();
    EXPECT_FALSE(commands->beginInlineRename(view, model.index(0, 0), 0));
    EXPECT_FALSE(commands->isRenamingInline());
}
