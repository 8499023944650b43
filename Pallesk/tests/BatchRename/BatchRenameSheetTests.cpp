// The batch rename sheet through its controls: the live preview and summary, the red error of a bad
// pattern, the numbering controls, the details read of tokens and the presets.
#include "BatchRenamePresets.h"
#include "BatchRenamePreviewModel.h"
#include "BatchRenameSheet.h"
#include "CommandsTestSupport.h"
#include "Defaults.h"
#include "ProviderPath.h"
#include "QueuedCalls.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>

namespace Pallesk {
namespace {

using Testing::runQueuedCalls;
using Testing::waitUntil;

// Only path and name are filled in, and nothing is created under /photos. The sheet works its
// preview out from these names alone.
QList<FileItem> itemsNamed(const QStringList& names)
{
    QList<FileItem> items;
    for (const QString& name : names) {
        FileItem item;
        item.path = ProviderPath::join("/photos", name);
        item.name = name;
        items.append(item);
    }
    return items;
}

// Member order matters: defaults is built from folder's path, and the sheet keeps working with a
// pointer to defaults. Destruction runs in reverse, so the sheet goes first and the folder last.
struct SheetTest : ::testing::Test {
    QTemporaryDir folder;
    Defaults defaults{QStringLiteral("test.sheet"), folder.path()};
    std::unique_ptr<BatchRenameSheet> sheet;

    // A second call replaces the sheet. others is passed on as given; canReadMetadata decides
    // whether detail tokens can start a read.
    void open(const QStringList& names, const QSet<QString>& others = {}, bool canReadMetadata = false)
    {
        sheet = std::make_unique<BatchRenameSheet>(itemsNamed(names), others, false, canReadMetadata, nullptr,
                                                   &defaults);
        sheet->show();
    }
    // Column 1 of the preview holds the new name, read through the model as the table would show
    // it.
    QString newName(int row) const { return sheet->previewTable->model()->index(row, 1).data().toString(); }
    // Looks through the menu's current actions, so a menu rebuilt since the last call is seen. The
    // text must match exactly. The result is null when no action does, which the preset test uses
    // to show that an entry is gone.
    QAction* menuItem(QToolButton* button, const QString& title) const
    {
        for (QAction* action : button->menu()->actions())
            if (action->text() == title)
                return action;
        return nullptr;
    }
};

TEST_F(SheetTest, EveryKeystrokeUpdatesPreviewAndSummary)
{
    open({"IMG_1.jpg", "IMG_2.jpg", "notes.txt", "a", "b"});
    EXPECT_EQ(sheet->titleLabel->text(), "Rename 5 Items");
    EXPECT_EQ(sheet->summaryLabel->text(), "No names change yet.");
    EXPECT_FALSE(sheet->renameButton->isEnabled());
    // Replacing "I" with "P" touches only the two photos, as the other three names have no "I".
    // That gives 2 of 5.
    QTest::keyClicks(sheet->findField, "I");
    QTest::keyClicks(sheet->replacementField, "P");
    EXPECT_EQ(newName(0), "PMG_1.jpg");
    EXPECT_EQ(sheet->summaryLabel->text(), "2 of 5 items will be renamed.");
    // Typing goes on after the text already there, so the field now holds "IMG_" and "IMG_1.jpg"
    // becomes "P1.jpg".
    QTest::keyClicks(sheet->findField, "MG_");
    EXPECT_EQ(newName(0), "P1.jpg");
    EXPECT_TRUE(sheet->renameButton->isEnabled());
    // Both photos to one name: two problems, both red with the message as tool tip.
    QTest::mouseClick(sheet->regularExpressionBox, Qt::LeftButton);
    // The pattern is now "IMG_\d". It takes the number along, so IMG_1.jpg and IMG_2.jpg both end
    // as "P.jpg".
    QTest::keyClicks(sheet->findField, "\\d");
    EXPECT_EQ(newName(0), "P.jpg");
    EXPECT_EQ(sheet->summaryLabel->text(), "2 names can’t be used: same name as another item.");
    EXPECT_EQ(sheet->previewTable->model()->index(1, 1).data(Qt::ForegroundRole).value<QColor>(),
              QColor(Qt::red));
    EXPECT_EQ(sheet->previewTable->model()->index(1, 1).data(Qt::ToolTipRole).toString(),
              "Same name as another item");
    EXPECT_FALSE(sheet->renameButton->isEnabled());
}

TEST_F(SheetTest, ANameWithANulOrACharacterTheDiskRefusesIsInvalid)
{
    open({"nul byte.txt", "other.txt"});
    // The space occurs only in "nul byte.txt", so "other.txt" stays unchanged and the summary
    // counts one name.
    QTest::keyClicks(sheet->findField, " ");
    // The NUL is joined on as a QChar and pasted, since it can't be typed with keyClicks, whose
    // text would end there.
    QApplication::clipboard()->setText(QStringLiteral("-") + QChar(0) + QStringLiteral("-"));
    sheet->replacementField->setFocus();
    QTest::keySequence(sheet->replacementField, QKeySequence::Paste);
    ASSERT_TRUE(sheet->replacementField->text().contains(QChar(0))) << "pasting keeps the NUL";
    EXPECT_EQ(sheet->previewTable->model()->index(0, 1).data(Qt::ToolTipRole).toString(), "Not a valid name");
    EXPECT_EQ(sheet->summaryLabel->text(), "1 name can’t be used: not a valid name.");
    EXPECT_FALSE(sheet->renameButton->isEnabled());

    // Selecting everything makes the next key replace the pasted text, so the new name is
    // "nul:byte.txt".
    sheet->replacementField->selectAll();
    QTest::keyClicks(sheet->replacementField, ":");
    EXPECT_TRUE(sheet->renameButton->isEnabled()) << "\":\" is a name on most disks";
    // The plan has to be worked out again at once here: the text fields stay as they are and only
    // the set of refused characters changes.
    sheet->setRefusedNameCharacters(QStringLiteral("\":*"));
    EXPECT_EQ(sheet->summaryLabel->text(), "1 name can’t be used: not a valid name.");
    EXPECT_FALSE(sheet->renameButton->isEnabled());
}

TEST_F(SheetTest, ABadPatternShowsItsErrorInRed)
{
    open({"a(1)", "b"});
    QTest::mouseClick(sheet->regularExpressionBox, Qt::LeftButton);
    // The unclosed group makes "a(" invalid as a pattern, while as plain text it occurs in "a(1)".
    // The same input therefore serves both halves of the test.
    QTest::keyClicks(sheet->findField, "a(");
    EXPECT_EQ(sheet->summaryLabel->text(), "“a(” isn’t a valid regular expression.");
    EXPECT_TRUE(sheet->summaryLabel->styleSheet().contains("red"));
    EXPECT_FALSE(sheet->renameButton->isEnabled());
    // A bad pattern gives no plan at all, and the preview falls back to the present names instead
    // of staying empty.
    EXPECT_FALSE(sheet->plan());
    EXPECT_EQ(newName(0), "a(1)");
    // The second click turns the pattern mode off. "a(" is then plain text replaced by nothing,
    // which leaves "1)", and the error gives way to the usual summary.
    QTest::mouseClick(sheet->regularExpressionBox, Qt::LeftButton);
    EXPECT_EQ(sheet->summaryLabel->text(), "1 of 2 items will be renamed.");
    EXPECT_EQ(newName(0), "1)");
}

TEST_F(SheetTest, NumberingControls)
{
    open({"Report.pdf"});
    EXPECT_EQ(sheet->titleLabel->text(), "Rename “Report.pdf”");
    // Without a number position the other numbering controls have nothing to act on, so they start
    // disabled and are disabled again by "None" below.
    EXPECT_FALSE(sheet->startNumberField->isEnabled());
    EXPECT_FALSE(sheet->digitCountButton->isEnabled());
    EXPECT_FALSE(sheet->separatorField->isEnabled());
    menuItem(sheet->numberPositionButton, "After Name")->trigger();
    EXPECT_TRUE(sheet->startNumberField->isEnabled());
    EXPECT_TRUE(sheet->separatorField->isEnabled());
    // "01" stands for two digits. With the untouched start number and separator, the number 1 is
    // added as " 01" before the extension.
    menuItem(sheet->digitCountButton, "01")->trigger();
    EXPECT_EQ(newName(0), "Report 01.pdf");
    EXPECT_EQ(sheet->summaryLabel->text(), "1 of 1 items will be renamed.");
    menuItem(sheet->numberPositionButton, "None")->trigger();
    EXPECT_FALSE(sheet->startNumberField->isEnabled());

    // Surrounding white space and a plus sign are accepted, and a negative number becomes 0. Text
    // that is no number, empty text and a number too large for qint64 all fall back to 1.
    const struct {
        const char* text;
        qint64 number;
    } starts[] = {{" 7\t", 7}, {"-3", 0}, {"+4", 4}, {"x", 1}, {"", 1}, {"99999999999999999999", 1}};
    for (const auto& c : starts)
        EXPECT_EQ(BatchRenameSheet::startNumberOf(c.text), c.number) << c.text;
}

TEST_F(SheetTest, DetailTokensWaitForTheRead)
{
    QStringList photos;
    for (int i = 1; i <= 12; ++i)
        photos.append(QStringLiteral("IMG_%1.jpg").arg(i));
    open(photos, {}, true);
    // Lets events already pending from opening the sheet run before the reader is replaced.
    QTest::qWait(0);
    // Atomic because the test sets it while the reads poll it from other threads.
    std::atomic<bool> release{false};
    sheet->readItem = [&](const FileItem& item) {
        while (!release)
            QThread::msleep(5);
        FileMetadata metadata;
        // Each photo gets the same date, so the finished read must turn twelve different names
        // into one.
        metadata.takenAt = QDateTime(QDate(2021, 3, 5), QTime(12, 0), Qt::UTC);
        (void)item;
        return metadata;
    };
    // The menu title carries an explanation after the token, but only the token itself goes into
    // the field.
    menuItem(sheet->tokenButton, "[Taken:yyyy-MM-dd]  —  When the photo or video was taken")->trigger();
    EXPECT_EQ(sheet->replacementField->text(), "[Taken:yyyy-MM-dd]");
    EXPECT_EQ(sheet->summaryLabel->text(), "Reading details from 12 files…");
    EXPECT_FALSE(sheet->renameButton->isEnabled());
    // The reads are held: whatever the sheet queued meanwhile has run, and it still waits for them.
    ASSERT_TRUE(runQueuedCalls());
    EXPECT_EQ(sheet->summaryLabel->text(), "Reading details from 12 files…");
    release = true;
    ASSERT_TRUE(waitUntil([&] { return !sheet->isReadingDetails(); }));
    // With an empty find field the replacement stands for the whole name before the extension, so
    // "IMG_1.jpg" becomes the date plus ".jpg".
    EXPECT_EQ(newName(0), "2021-03-05.jpg");
    EXPECT_EQ(sheet->summaryLabel->text(), "12 names can’t be used: same name as another item.");
}

TEST_F(SheetTest, TokensInsertAtTheSelectionWithoutReadingOnServers)
{
    open({"a.mp3"}, {}, false);
    QTest::keyClicks(sheet->replacementField, "x-OLD-y");
    // Start 2 and length 3 select "OLD" in "x-OLD-y", which the token then replaces while the text
    // around it stays.
    sheet->replacementField->setSelection(2, 3);
    menuItem(sheet->tokenButton, "[Track]  —  The track number, as 01")->trigger();
    EXPECT_EQ(sheet->replacementField->text(), "x-[Track]-y");
    EXPECT_FALSE(sheet->isReadingDetails());
    // A token without a value expands to nothing: "x-" and "-y" meet as "x--y", and the extension
    // is kept.
    EXPECT_EQ(newName(0), "x--y.mp3");
}

TEST_F(SheetTest, Presets)
{
    open({"a.txt"});
    EXPECT_FALSE(menuItem(sheet->presetsButton, "Delete Preset")->isEnabled());
    QTest::keyClicks(sheet->findField, "a");
    // The name is trimmed before it is stored. The later save as "Holiday" therefore finds this
    // preset and replaces its "a" with "c" instead of adding a third one.
    sheet->savePreset("  Holiday \t");
    sheet->findField->setText("b");
    sheet->savePreset("Other");
    sheet->findField->setText("c");
    sheet->savePreset("Holiday");
    QStringList names;
    for (const auto& preset : BatchRenamePresets::load(defaults))
        names.append(preset.name + "=" + preset.rules.findText);
    EXPECT_EQ(names, QStringList({"Holiday=c", "Other=b"}));
    // Saving has already updated the menu; no rebuild was asked for.
    ASSERT_TRUE(menuItem(sheet->presetsButton, "Other"));
    EXPECT_TRUE(menuItem(sheet->presetsButton, "Delete Preset")->isEnabled());

    BatchRenameRules stored;
    stored.digitCount = 9;
    // This goes to the stored presets directly, past the sheet, so the menu doesn't know "Nine"
    // until it is rebuilt.
    BatchRenamePresets::save(defaults, "Nine", stored);
    sheet->rebuildPresetsMenu();
    menuItem(sheet->presetsButton, "Nine")->trigger();
    // Nine digits are more than the control offers, so the value is brought down to six. The
    // preset also replaces all the rules shown, clearing the "c" left in the find field.
    EXPECT_EQ(sheet->digitCountButton->text(), "000001");
    EXPECT_EQ(sheet->caseButton->text(), "Keep As Is");
    EXPECT_EQ(sheet->findField->text(), "");
    sheet->deletePreset("Other");
    EXPECT_FALSE(menuItem(sheet->presetsButton, "Other"));
    // A name of spaces is empty once trimmed and is not saved, so only "Holiday" and "Nine"
    // remain.
    sheet->savePreset("   ");
    EXPECT_EQ(BatchRenamePresets::load(defaults).size(), 2);
}

} // namespace
} // namespace Pallesk
