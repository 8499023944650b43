/*
 * Uses the history window the way a user does, with keys, clicks and its context menu, and checks
 * the rows shown, the selection and the history behind them. A test describes its records as short
 * seeds, which are written to a history file that the window's history then reads. The current
 * time, the opening of folders and the beep are passed in as services, so the date texts are fixed
 * and the actions can be counted. Shown rows are filtered and sorted, so the tests compare them
 * separately from the stored order.
 */
#include "CommandRouter.h"
#include "Defaults.h"
#include "HistoryTableView.h"
#include "TemporaryFolder.h"
#include "TransferHistory.h"
#include "TransferHistoryWindowController.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

using Column = TransferHistoryTableModel::Column;

// A fixed time on which the seeds and the window both rely. It is local time, because the window's
// dates are expected to read as local ones, such as Today at 2:30 PM.
const QDateTime now(QDate(2026, 3, 10), QTime(15, 0), Qt::LocalTime);

// The tests fill this by position and leave out trailing fields, which then take the defaults
// here. Changing the order of the fields would change the meaning of those lists.
struct Seed {
    QString title;
    // Counted back from the fixed time, so 30 means that the job ended at 2:30 PM.
    int endedMinutesAgo = 0;
    qint64 completedBytes = 0;
    qint64 totalBytes = 0;
    qint64 totalItems = 1;
    std::optional<QString> source = QStringLiteral("~/Downloads");
    // Set for a local folder. Without it the record gets a server as its destination and no folder
    // path to open.
    std::optional<QString> folder;
    TransferRecord::Outcome outcome;
    int seconds = 7;
};

TransferRecord makeRecord(const Seed& seed)
{
    TransferRecord record;
    record.id = QUuid::createUuid();
    record.title = seed.title;
    record.sourceLocation = seed.source;
    record.destinationLocation = seed.folder.value_or(QStringLiteral("Office NAS /srv/backups"));
    record.destinationFolderPath = seed.folder;
    // The start is worked out from the end. A seed of 30 minutes and 75 seconds ends at 14:30:00
    // and starts at 14:28:45.
    record.endedAt = now.addSecs(-60 * seed.endedMinutesAgo);
    record.startedAt = record.endedAt.addSecs(-seed.seconds);
    record.totalItems = seed.totalItems;
    record.completedBytes = seed.completedBytes;
    record.totalBytes = seed.totalBytes;
    record.outcome = seed.outcome;
    return record;
}

// The order of the members matters. The defaults are stored in the temporary folder, so the folder
// is declared first, and the window keeps a plain pointer to the history, so the history is
// declared before the window.
class TransferHistoryWindowTest : public ::testing::Test {
protected:
    TemporaryFolder folder;
    Defaults defaults{QStringLiteral("history-window-test"), folder.path()};
    std::unique_ptr<TransferHistory> history;
    std::unique_ptr<TransferHistoryWindowController> window;
    QStringList opened;
    int beeps = 0;

    // Writes the records as the history file and opens the window over the history read from it.
    void open(const QList<Seed>& seeds)
    {
        QList<TransferRecord> records;
        for (const auto& seed : seeds)
            records.append(makeRecord(seed));
        QFile file(folder.filePath(QStringLiteral("Transfer History.json")));
        // ASSERT macros return from the function they stand in without a value, so this helper has
        // to return void. A test goes on after such a return unless it checks for failure.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(TransferRecord::encodeList(records));
        file.close();
        history = std::make_unique<TransferHistory>(file.fileName());
        // Records that cannot be decoded are dropped on reading, so the count is checked before a
        // test relies on row numbers.
        ASSERT_EQ(history->records().size(), seeds.size());
        window = makeWindow();
        window->show();
        window->activateWindow();
        // Key events and focus need an active window, which a test run may not get from the
        // desktop, so Qt is told directly. The table then takes the focus, so that shortcuts start
        // from there.
        QApplication::setActiveWindow(window.get());
        window->tableView()->setFocus();
    }

    // Kept apart from open() so that a test can build a second window over the same history and
    // settings. The services refer to this fixture, so a window must not outlive it.
    std::unique_ptr<TransferHistoryWindowController> makeWindow()
    {
        TransferHistoryWindowController::Services services;
        services.history = history.get();
        services.defaults = &defaults;
        services.now = [] { return now; };
        services.openFolder = [this](const QString& path) { opened.append(path); };
        services.beep = [this] { ++beeps; };
        return std::make_unique<TransferHistoryWindowController>(std::move(services));
    }

    // The expected texts use English month names, a 12-hour clock and commas in numbers, so the
    // locale is fixed before a window exists.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void TearDown() override
    {
        QLocale::setDefault(QLocale::system());
        // The window uses the history and therefore goes first. Pending writes are then finished
        // while the temporary folder still exists. A test that opens no window has no history,
        // hence the check.
        window.reset();
        if (history)
            history->waitForPendingWrites();
    }

    // The rows as the table has them, after search and sorting.
    [[nodiscard]] QStringList shownTitles() const
    {
        QStringList titles;
        for (const auto& record : window->model().shownRecords())
            titles.append(record.title);
        return titles;
    }

    // The stored order, which search and sorting in the window do not change.
    [[nodiscard]] QStringList historyTitles() const
    {
        QStringList titles;
        for (const auto& record : history->records())
            titles.append(record.title);
        return titles;
    }

    void selectRows(const QList<int>& rows) const
    {
        auto* selection = window->tableView()->selectionModel();
        // Starts from an empty selection, so the rows given are afterwards the whole selection.
        // They are rows of the table as sorted at this moment, and the Rows flag extends each to
        // its full width.
        selection->clearSelection();
        for (int row : rows)
            selection->select(window->model().index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    [[nodiscard]] QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const auto& index : window->tableView()->selectionModel()->selectedRows())
            rows.append(index.row());
        // The selection model does not promise an order by row, so the rows are sorted to compare
        // them with a plain list.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    [[nodiscard]] QPoint rowCenter(int row) const
    {
        auto* table = window->tableView();
        // The position is relative to the viewport, 20 pixels into the first column and halfway
        // down the row, so the row must be scrolled into view to be hit.
        return QPoint(table->columnViewportPosition(0) + 20,
                      table->rowViewportPosition(row) + table->rowHeight(row) / 2);
    }

    // A right click on a row as the user makes it: the press, then the context-menu event.
    void rightClick(int row) const
    {
        // The mouse events made by QTest do not lead to a context-menu event by themselves, so one
        // is sent at the same position. Events go to the viewport, which is the part of a table
        // that receives the mouse.
        auto* viewport = window->tableView()->viewport();
        const QPoint position = rowCenter(row);
        QTest::mousePress(viewport, Qt::RightButton, {}, position);
        QTest::mouseRelease(viewport, Qt::RightButton, {}, position);
        QContextMenuEvent event(QContextMenuEvent::Mouse, position, viewport->mapToGlobal(position));
        QApplication::sendEvent(viewport, &event);
    }

    // The context menu's item, validated as the shown menu is.
    [[nodiscard]] QAction* menuItem(const QString& title) const
    {
        auto* menu = window->contextMenu();
        // Sends the signal that comes before a menu is shown, so the items are enabled or disabled
        // for the present selection without opening a popup. An unknown title gives null, and the
        // callers use the result directly.
        QMetaObject::invokeMethod(menu, "aboutToShow");
        for (auto* action : menu->actions()) {
            if (action->text() == title)
                return action;
        }
        return nullptr;
    }

    // Closes the menu as a chosen item would.
    void finishMenu() const
    {
        // Hiding the menu can leave work in the event queue. It is run here, so that one right
        // click is over before the next begins.
        window->contextMenu()->hide();
        QCoreApplication::processEvents();
    }

    void clickHeader(int column) const
    {
        auto* header = window->tableView()->horizontalHeader();
        // Ten pixels in from the left edge, because a press close to a section's edge would resize
        // the column instead of sorting.
        const QPoint position(header->sectionViewportPosition(column) + 10, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, position);
    }
};

TEST_F(TransferHistoryWindowTest, EmptyHistoryOffersNothing)
{
    open({});
    EXPECT_EQ(window->model().rowCount(), 0);
    EXPECT_TRUE(window->emptyStateLabel()->isVisible());
    EXPECT_EQ(window->emptyStateLabel()->text(), QStringLiteral("No Transfers Yet"));
    EXPECT_EQ(window->countLabel()->text(), QStringLiteral("0 transfers"));
    EXPECT_FALSE(window->clearButton()->isEnabled());
    // Without rows nothing can be selected, so these three items must be disabled.
    for (const char* title : {"Show in Pallesk", "Copy", "Delete from History"})
        EXPECT_FALSE(menuItem(QString::fromUtf8(title))->isEnabled()) << title;
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Transfer History"));
}

// Makes 117 photos and three records that match the search, 120 in all. The matches differ in
// accents and capitals, and the third has the word only in its source folder, so the search must
// look beyond the title.
TEST_F(TransferHistoryWindowTest, SearchFoldsCaseAndAccentsAndCounts)
{
    QList<Seed> seeds;
    for (int index = 0; index < 117; ++index)
        seeds.append({QStringLiteral("Copied “photo %1.jpg” to “Pictures”").arg(index), index + 10});
    seeds.append({QString::fromUtf8("Copied “Résumé.pdf” to “Documents”"), 1});
    seeds.append({QString::fromUtf8("Copied “RÉSUMÉ old.pdf” to “Documents”"), 2});
    seeds.append(
        {QStringLiteral("Moved “notes.txt” to “Archive”"), 3, 0, 0, 1, QString::fromUtf8("~/Résumés")});
    open(seeds);
    EXPECT_EQ(window->countLabel()->text(), QStringLiteral("120 transfers"));

    // The word is typed without accents, with a space before it and a tab after it, and neither
    // may keep the three matches from being found.
    QTest::keyClicks(window->searchField(), QStringLiteral(" resume\t"));
    EXPECT_EQ(window->model().rowCount(), 3);
    EXPECT_EQ(window->countLabel()->text(), QStringLiteral("3 of 120 transfers"));
    EXPECT_FALSE(window->emptyStateLabel()->isVisible());

    window->searchField()->setText(QStringLiteral("nothing like it"));
    EXPECT_EQ(window->model().rowCount(), 0);
    EXPECT_TRUE(window->emptyStateLabel()->isVisible());
    EXPECT_EQ(window->emptyStateLabel()->text(), QStringLiteral("No Matches"));
    EXPECT_EQ(window->countLabel()->text(), QStringLiteral("0 of 120 transfers"));
    // Clear works on the whole history, so it stays enabled while the search shows nothing.
    EXPECT_TRUE(window->clearButton()->isEnabled());

    // A search of blanks counts as none: the 120 rows return and the count is no longer given as a
    // part of the whole.
    window->searchField()->setText(QStringLiteral("   "));
    EXPECT_EQ(window->model().rowCount(), 120);
    EXPECT_EQ(window->countLabel()->text(), QStringLiteral("120 transfers"));
}

// Clicks through the columns and checks the order after each click, including ties, the first
// direction of a column and a click that must change nothing.
TEST_F(TransferHistoryWindowTest, SortsByTheClickedColumnStably)
{
    open({
        {QStringLiteral("b 10"), 5, 0, 0, 3},  // shows "3 items", 0 bytes
        {QStringLiteral("a 9"), 5, 900, 1000}, // ends with b 10, later in the history
        {QStringLiteral("c 1"), 1, 5000, 5000},
        {QStringLiteral("d 2"), 9, 20, 0, 1},
    });
    // Newest end first; equal ends come oldest first when descending.
    EXPECT_EQ(shownTitles(), (QStringList{"c 1", "a 9", "b 10", "d 2"}));

    // The first click on Size sorts upwards, while Ended begins with the newest, as the last click
    // of this test shows.
    clickHeader(Column::size);
    EXPECT_EQ(shownTitles(), (QStringList{"b 10", "d 2", "a 9", "c 1"}));
    EXPECT_EQ(window->model().text(window->model().shownRecords().at(0), Column::size),
              QStringLiteral("3 items"));
    // This record has copied 20 bytes but has no total, so the cell shows its item count. With a
    // total of 1000 and 900 copied it gives both amounts, and 1000 bytes make 1 KB.
    EXPECT_EQ(window->model().text(window->model().shownRecords().at(1), Column::size),
              QStringLiteral("1 item"));
    EXPECT_EQ(window->model().text(window->model().shownRecords().at(2), Column::size),
              QStringLiteral("900 bytes of 1 KB"));
    clickHeader(Column::size);
    EXPECT_EQ(shownTitles(), (QStringList{"c 1", "a 9", "d 2", "b 10"}));

    clickHeader(Column::transfer); // numbers by value
    EXPECT_EQ(shownTitles(), (QStringList{"a 9", "b 10", "c 1", "d 2"}));

    // A column without a sort key keeps the order and the indicator.
    clickHeader(Column::result);
    EXPECT_EQ(shownTitles(), (QStringList{"a 9", "b 10", "c 1", "d 2"}));
    EXPECT_EQ(window->tableView()->horizontalHeader()->sortIndicatorSection(), int(Column::transfer));

    // The selection follows its records through a new order.
    selectRows({0});
    // Row 0 is a 9 in the order by title. After sorting by end it stands second, behind c 1, so
    // the selection must have moved to row 1.
    clickHeader(Column::ended);
    EXPECT_EQ(shownTitles(), (QStringList{"c 1", "a 9", "b 10", "d 2"}));
    EXPECT_EQ(selectedRows(), QList<int>{1});
}

// Copies two rows as text, with tabs between cells and a line break between records. An empty cell
// is left out together with its tab, so the second line, which has no source, is one cell shorter.
TEST_F(TransferHistoryWindowTest, CopiesTheCellTextsWithoutEmptyOnes)
{
    open({
        {QStringLiteral("Copied “a.txt” to “Docs”"), 30, 8, 8, 1, QStringLiteral("~/Downloads"), {}, {}, 75},
        {QStringLiteral("Extracting “site.zip” to “www”"),
         60 * 24 * 3,
         0,
         0,
         2,
         std::nullopt,
         {},
         TransferRecord::Outcome::failed(QStringLiteral("The disk is full.")),
         3700},
    });
    selectRows({0, 1});
    window->copy();
    // The first job took 75 seconds, giving 1m 15s. The second took 3700, which is 1 hour, 1
    // minute and 40 seconds, and the seconds are dropped beside hours. It ended three days before
    // the fixed time, so its date is written out instead of Today.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              std::string("Copied “a.txt” to “Docs”\tDone\t8 bytes\t~/Downloads\tOffice NAS /srv/backups\t"
                          "Today at 2:30 PM\t1m 15s\n"
                          "Extracting “site.zip” to “www”\tThe disk is full.\t2 items\tOffice NAS "
                          "/srv/backups\tMar 7, 2026 at 3:00 PM\t1h 1m"));
}

// A right click on a selected row acts on the selection, and on another row it acts on that row
// alone without selecting it.
TEST_F(TransferHistoryWindowTest, RightClickOnAnUnselectedRowActsOnItAlone)
{
    open({{QStringLiteral("r0"), 1},
          {QStringLiteral("r1"), 2},
          {QStringLiteral("r2"), 3},
          {QStringLiteral("r3"), 4}});
    selectRows({0, 1});

    rightClick(3);
    EXPECT_EQ(selectedRows(), (QList<int>{0, 1})); // the click changed nothing
    auto* remove = menuItem(QStringLiteral("Delete from History"));
    ASSERT_TRUE(remove->isEnabled());
    remove->trigger();
    finishMenu();
    // Row 3 was deleted although rows 0 and 1 were selected, and the selection is still theirs
    // afterwards.
    EXPECT_EQ(historyTitles(), (QStringList{"r0", "r1", "r2"}));
    EXPECT_EQ(selectedRows(), (QList<int>{0, 1}));

    rightClick(1); // a selected row: the whole selection
    menuItem(QStringLiteral("Delete from History"))->trigger();
    finishMenu();
    EXPECT_EQ(historyTitles(), QStringList{"r2"});
}

// Deletes by both keys and by the Clear button, with new records arriving in between. Undo must
// put the removed records back into the present history and not replace it with an older list,
// which would lose the new ones.
TEST_F(TransferHistoryWindowTest, UndoPutsRemovedRecordsBackAndKeepsNewerOnes)
{
    open({{QStringLiteral("r0"), 10},
          {QStringLiteral("r1"), 20},
          {QStringLiteral("r2"), 30},
          {QStringLiteral("r3"), 40}});

    selectRows({1, 2});
    QTest::keyClick(window->tableView(), Qt::Key_Backspace);
    EXPECT_EQ(historyTitles(), (QStringList{"r0", "r3"}));
    // The name of the step follows the number of records: two give the plural here, and a single
    // one gives Delete Transfer below.
    EXPECT_EQ(window->undoStack().undoText(), QStringLiteral("Delete Transfers"));
    // Added between the deletion and its undo. It must still be there afterwards, at the front.
    history->add(makeRecord({QStringLiteral("ended meanwhile"), 0}));
    QTest::keyClick(window->tableView(), Qt::Key_Z, Qt::ControlModifier);
    // The records r1 and r2 return to their places between r0 and r3, and are not simply added at
    // one end.
    EXPECT_EQ(historyTitles(), (QStringList{"ended meanwhile", "r0", "r1", "r2", "r3"}));
    // An undone deletion cannot be redone, so both directions are empty again.
    EXPECT_FALSE(window->undoStack().canRedo());
    EXPECT_FALSE(window->undoStack().canUndo());

    // Row 0 is the record that ended meanwhile, since the table starts with the newest.
    selectRows({0});
    QTest::keyClick(window->tableView(), Qt::Key_Delete);
    EXPECT_EQ(window->undoStack().undoText(), QStringLiteral("Delete Transfer"));

    QTest::mouseClick(window->clearButton(), Qt::LeftButton);
    EXPECT_TRUE(history->records().isEmpty());
    EXPECT_EQ(window->emptyStateLabel()->text(), QStringLiteral("No Transfers Yet"));
    EXPECT_EQ(window->undoStack().undoText(), QStringLiteral("Clear History"));
    history->add(makeRecord({QStringLiteral("newest"), 0}));
    window->undoStack().undo(); // Clear History
    // Undoing the clear brings back r0 to r3 behind the newest record. Undoing the deletion then
    // puts the single record in front of r0. It has the same end time as the newest one, so the
    // dates alone do not settle which of the two comes first.
    window->undoStack().undo(); // Delete Transfer
    EXPECT_EQ(historyTitles(), (QStringList{"newest", "ended meanwhile", "r0", "r1", "r2", "r3"}));

    // The file holds the same.
    history->waitForPendingWrites();
    // A second history reads the file from disk, and whole records are compared instead of titles
    // only.
    TransferHistory reread(folder.filePath(QStringLiteral("Transfer History.json")));
    EXPECT_EQ(reread.records(), history->records());
}

// Four records cover a folder that exists, a server, a folder that is gone and a path that now
// leads to a file.
TEST_F(TransferHistoryWindowTest, ShowInPalleskOpensOnlyAnExistingLocalFolder)
{
    const QString existing = folder.makeFolder(QStringLiteral("Backups"));
    const QString removed = folder.makeFolder(QStringLiteral("Gone"));
    const QString replaced = folder.makeFolder(QStringLiteral("Replaced"));
    open({{QStringLiteral("local"), 1, 0, 0, 1, {}, existing},
          {QStringLiteral("server"), 2},
          {QStringLiteral("deleted"), 3, 0, 0, 1, {}, removed},
          {QStringLiteral("replaced"), 4, 0, 0, 1, {}, replaced}});
    // The folders disappear after the window has opened, so their existence has to be looked up
    // when the command is used and not when the history is read.
    ASSERT_TRUE(QDir(removed).removeRecursively());
    ASSERT_TRUE(QDir(replaced).removeRecursively());
    // The path exists again but is a file, so testing for mere existence would not be enough.
    folder.write(QStringLiteral("Replaced"), "now a file");

    // A double click acts on the row it hit.
    QTest::mouseDClick(window->tableView()->viewport(), Qt::LeftButton, {}, rowCenter(0));
    EXPECT_EQ(opened, QStringList{existing});
    EXPECT_EQ(beeps, 0);

    for (int row : {1, 2, 3}) {
        selectRows({row});
        EXPECT_FALSE(menuItem(QStringLiteral("Show in Pallesk"))->isEnabled()) << row;
        // The menu item is disabled, so the command is called directly. It opens nothing and beeps
        // once, and as the rows run from 1 to 3 the count equals the row number after each pass.
        window->showInPallesk();
        EXPECT_EQ(beeps, row) << row;
    }
    EXPECT_EQ(opened.size(), 1);

    selectRows({0});
    EXPECT_TRUE(menuItem(QStringLiteral("Show in Pallesk"))->isEnabled());
    selectRows({0, 1});
    // Two selected rows disable the menu item even though one of them could be opened.
    EXPECT_FALSE(menuItem(QStringLiteral("Show in Pallesk"))->isEnabled());
    window->showInPallesk(); // the first target record
    EXPECT_EQ(opened, (QStringList{existing, existing}));
}

// A cut transfer tells what it left at its destination, so that a half-copied folder is not taken for a
// whole one; the other outcomes read as they are.
TEST_F(TransferHistoryWindowTest, TheResultOfACancelledTransferSaysWhatArrived)
{
    using Kind = TransferRecord::Outcome::Kind;
    // The counts decide the text of a cancelled job. With 9832 of 20000 it gives both numbers,
    // with 3 of 3 it says that all arrived, and with nothing completed it stays at the bare word.
    // A failure shows its own message, which already holds the counts, so nothing is added to it.
    const struct {
        TransferRecord::Outcome outcome;
        qint64 completedFiles, totalFiles;
        const char* text;
    } cases[] = {
        {Kind::cancelled, 9832, 20000, "Cancelled. 9,832 of 20,000 items arrived."},
        {Kind::cancelled, 3, 3, "Cancelled. All 3 items arrived."},
        {Kind::cancelled, 0, 20000, "Cancelled"},
        {Kind::cancelled, 0, 0, "Cancelled"},
        {Kind::finished, 5, 5, "Done"},
        {TransferRecord::Outcome::failed(QStringLiteral("The disk is full. 2 of 5 items arrived.")), 2, 5,
         "The disk is full. 2 of 5 items arrived."},
    };
    for (const auto& c : cases) {
        // resultText() needs only a record, so no window or history is opened in this test.
        auto record = makeRecord({QStringLiteral("Copying “big” to “dst”"), 0});
        record.outcome = c.outcome;
        record.completedFiles = c.completedFiles;
        record.totalFiles = c.totalFiles;
        EXPECT_EQ(TransferHistoryTableModel::resultText(record).toStdString(), c.text);
    }
}

// Titles, messages and folders can contain markup. The cells must show it as typed, and so must
// the tooltips, which are rich text.
TEST_F(TransferHistoryWindowTest, OutsideTextShowsLiterally)
{
    const QString title = QString::fromUtf8("Copied “<b>x</b>.txt” to “<i>Docs</i>”");
    open({{title,
           1,
           0,
           0,
           1,
           QStringLiteral("~/<u>in</u>"),
           {},
           TransferRecord::Outcome::failed(QStringLiteral("<font color=red>bad</font> &amp; worse"))}});
    auto& model = window->model();
    for (int column : {Column::transfer, Column::result, Column::from}) {
        const auto index = model.index(0, column);
        const QString shown = model.data(index, Qt::DisplayRole).toString();
        // Reads the tooltip as HTML and takes the plain text that a user would see. An unescaped
        // tag would vanish, and the &amp; in the message would shrink to a single character, so
        // either mistake makes the two texts differ.
        QTextDocument tip;
        tip.setHtml(model.data(index, Qt::ToolTipRole).toString());
        EXPECT_EQ(tip.toPlainText(), shown) << column;
    }
    EXPECT_EQ(model.data(model.index(0, Column::transfer), Qt::DisplayRole).toString(), title);
    EXPECT_EQ(model.data(model.index(0, Column::result), Qt::ForegroundRole).value<QColor>(),
              QColor::fromRgb(0xff3b30));
    // The cell itself shows the message, so the outcome as a word is available to assistive tools
    // through this role.
    EXPECT_EQ(model.data(model.index(0, Column::transfer), Qt::AccessibleDescriptionRole).toString(),
              QStringLiteral("Failed"));
}

// Covers two things that outlast a hidden or closed window: the rows keep up with the history, and
// the frame and columns come back in the next window.
TEST_F(TransferHistoryWindowTest, FollowsTheHistoryAndKeepsItsFrameAndColumns)
{
    open({{QStringLiteral("old"), 5}});
    selectRows({0});
    // The record is added while the window is hidden, so its rows must be kept up to date even
    // then.
    window->hide();
    history->add(makeRecord({QStringLiteral("new"), 0}));
    EXPECT_EQ(shownTitles(), (QStringList{"new", "old"}));
    EXPECT_EQ(selectedRows(), QList<int>{1}); // still "old"

    window->show();
    auto* header = window->tableView()->horizontalHeader();
    // moveSection() takes visual positions, so the column's logical number is translated first.
    header->moveSection(header->visualIndex(Column::size), 0);
    header->resizeSection(Column::transfer, 333);
    window->resize(700, 400);
    // The saves are coalesced: the last one has been made once the stored frame and columns ("frame" and
    // "columns", base64) are the window's own.
    const auto lastSaved = [&] {
        // Before the first save there is nothing stored, and the empty object gives empty strings,
        // which do not equal the window's state.
        const auto stored =
            defaults.dictionary(TransferHistoryWindowController::autosaveName).value_or(QJsonObject());
        return stored.value(QStringLiteral("frame")).toString() ==
                   QString::fromLatin1(window->saveGeometry().toBase64()) &&
               stored.value(QStringLiteral("columns")).toString() ==
                   QString::fromLatin1(header->saveState().toBase64());
    };
    // Events are handled while waiting, so a delayed save can take place. The wait ends as soon as
    // the stored values match, and the 30 seconds are only the upper limit.
    EXPECT_TRUE(QTest::qWaitFor(lastSaved, 30000));
    // Closes the first window before the second is built, so the second has only the stored
    // settings to go by. The header pointer and the lambda above must not be used from here on.
    window.reset();

    auto reopened = makeWindow();
    auto* restored = reopened->tableView()->horizontalHeader();
    EXPECT_EQ(restored->visualIndex(Column::size), 0);
    EXPECT_EQ(restored->sectionSize(Column::transfer), 333);
    EXPECT_EQ(reopened->size(), QSize(700, 400));
    // The restored columns must leave the table sorted by its usual column, the end of the job.
    EXPECT_EQ(restored->sortIndicatorSection(), int(Column::ended));
}

} // namespace
