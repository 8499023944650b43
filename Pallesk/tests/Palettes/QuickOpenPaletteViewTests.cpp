/*
 * Tests the quick open palette by typing into its field and comparing its rows, written as short
 * prefixed lines. The fixture wires the palette's callbacks to strings and counters before it is
 * placed, and each test supplies the items, recent folders and provider it needs. An empty field
 * shows recent folders, other text ranks the items, and text starting like a path lists folders
 * when a provider is given. Ranked rows are there as soon as the key has been handled, while first
 * listings and path checks arrive later and have to be waited for.
 */
#include "QuickOpenPaletteView.h"

#include "DeferredProvider.h"
#include "LocalFileSystemProvider.h"
#include "PaletteHost.h"
#include "PaletteRowView.h"
#include "QueuedCalls.h"
#include "SettledJobs.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using Pallesk::Testing::PaletteHost;
using Row = QuickOpenPaletteView::Row;

namespace {

// The folder path matters just to tests that pass found folders: it is how a found folder is
// recognised as one already offered.
QuickOpenItem item(const QString& title, QuickOpenItem::Kind kind = QuickOpenItem::Kind::command,
                   std::optional<QString> folderPath = std::nullopt)
{
    QuickOpenItem made;
    made.title = title;
    made.kind = kind;
    made.folderPath = folderPath;
    return made;
}

// Each row as text: "h:Title", "i:Title", "g:path", "e:name", "n:text".
QStringList describe(const QList<Row>& rows)
{
    // The prefix keeps rows of different types with the same text apart. A row type without a case
    // below would add no line, so the lines would no longer agree with the palette's row indexes.
    QStringList lines;
    for (const auto& row : rows) {
        switch (row.type) {
        case Row::Type::header:
            lines << QStringLiteral("h:") + row.text;
            break;
        case Row::Type::item:
            lines << QStringLiteral("i:") + row.item.title;
            break;
        case Row::Type::goToPath:
            lines << QStringLiteral("g:") + row.text;
            break;
        case Row::Type::pathEntry:
            lines << QStringLiteral("e:") + row.entry.name;
            break;
        case Row::Type::note:
            lines << QStringLiteral("n:") + row.text;
            break;
        }
    }
    return lines;
}

// Tests call open themselves, because the inputs differ and are handed over when the palette is
// built. One test opens a second palette, after which the palette pointer refers to the newer one.
class QuickOpenPaletteViewTest : public ::testing::Test {
protected:
    QuickOpenPaletteView& open(QuickOpenPaletteView::Inputs inputs)
    {
        palette = new QuickOpenPaletteView(std::move(inputs));
        // Joins both arguments into one string, so a single comparison shows the folder and
        // whether something in it is to be selected.
        palette->onGoToPath = [this](const QString& folder, const std::optional<QString>& select) {
            wentTo = folder + (select ? QStringLiteral(" selecting ") + *select : QString());
        };
        palette->onPerform = [this](const QuickOpenItem& chosen) { performed.append(chosen.title); };
        palette->onClose = [this] { ++closes; };
        palette->place(&host.window, host.area, 6);
        palette->beginEditing();
        return *palette;
    }

    void type(const QString& text) { QTest::keyClicks(palette->field(), text); }

    // For rows that depend on a provider's answer. It polls while events run and gives up after 30
    // seconds.
    bool waitForRows(const QStringList& rows)
    {
        return QTest::qWaitFor([&] { return describe(palette->rows()) == rows; }, 30000);
    }

    PaletteHost host;
    QPointer<QuickOpenPaletteView> palette;
    QString wentTo;
    QStringList performed;
    int closes = 0;
};

// Carries the "n:" prefix so that it can be compared with a described row as it is.
const QString hint = QStringLiteral(
    "n:Type a few letters of a folder, server, workspace or command, or a path starting with / or ~.");

} // namespace

// Seven folders are given to show the cut at five. The header is row 0, so the highlight starts at
// 1. Without recent folders the header goes too and the hint stands alone.
TEST_F(QuickOpenPaletteViewTest, AnEmptyFieldOffersFiveRecentFoldersAndTheHint)
{
    QuickOpenPaletteView::Inputs inputs;
    for (int index = 1; index <= 7; ++index)
        inputs.recentFolders.append(
            item(QStringLiteral("Folder %1").arg(index), QuickOpenItem::Kind::folder));
    open(inputs);
    const QStringList expected{"h:Recent Folders", "i:Folder 1", "i:Folder 2", "i:Folder 3",
                               "i:Folder 4",       "i:Folder 5", hint};
    EXPECT_EQ(describe(palette->rows()), expected);
    EXPECT_EQ(palette->highlightedIndex(), 1);
    type(QStringLiteral("   "));
    EXPECT_EQ(describe(palette->rows()), expected) << "spaces count as an empty field";

    QuickOpenPaletteView::Inputs none;
    // Deletion is deferred, so the old palette may still exist while the next one opens; from then
    // on the checks go through the newer pointer.
    palette->deleteLater();
    open(none);
    EXPECT_EQ(describe(palette->rows()), QStringList{hint});
}

// Twelve titles contain x followed by a: the five listed here and the seven from the loop. The
// limit of ten keeps the seven short ones and three of the five ties, so both commands, last by
// kind, are cut.
TEST_F(QuickOpenPaletteViewTest, TypedTextRanksTenItemsByScoreKindAndTitle)
{
    QuickOpenPaletteView::Inputs inputs;
    // Equal scores: same length, same alignment.
    inputs.items = {item("Bxa1", QuickOpenItem::Kind::command), item("Axa2", QuickOpenItem::Kind::server),
                    item("Cxa3", QuickOpenItem::Kind::workspace), item("Dxa4", QuickOpenItem::Kind::folder),
                    item("Axa5", QuickOpenItem::Kind::command)};
    for (int index = 0; index < 7; ++index)
        inputs.items.append(item(QStringLiteral("x%1a").arg(index)));
    inputs.items.append(item(QStringLiteral("unrelated")));
    open(inputs);
    type(QStringLiteral("xa"));
    const QStringList rows = describe(palette->rows());
    ASSERT_EQ(rows.size(), 10);
    // The short "x…a" titles rank first (word start); then the ties by kind and title.
    EXPECT_EQ(rows.mid(7), (QStringList{"i:Dxa4", "i:Cxa3", "i:Axa2"}));
    QStringList ties;
    palette->field()->clear();
    type(QStringLiteral("xa1"));
    EXPECT_EQ(describe(palette->rows()), QStringList{"i:Bxa1"});
    // The field is not cleared first, so the text becomes "xa1zzz" and the note quotes all of it.
    type(QStringLiteral("zzz"));
    EXPECT_EQ(describe(palette->rows()), QStringList{QStringLiteral("n:Nothing matches “xa1zzz”.")});
}

TEST_F(QuickOpenPaletteViewTest, EqualRanksGoFolderWorkspaceServerCommandThenTitle)
{
    QuickOpenPaletteView::Inputs inputs;
    inputs.items = {item("b", QuickOpenItem::Kind::command), item("a", QuickOpenItem::Kind::command),
                    item("b", QuickOpenItem::Kind::server), item("b", QuickOpenItem::Kind::workspace),
                    item("b", QuickOpenItem::Kind::folder)};
    // The two commands titled "b" are otherwise equal; this detail marks the one that was given
    // first.
    inputs.items[0].detail = QStringLiteral("second b command");
    inputs.items.append(item("b", QuickOpenItem::Kind::command));
    open(inputs);
    type(QStringLiteral("b"));
    QStringList kinds;
    // The number is the kind's enum value, so the expected order 0, 1, 2, 3 is folder, workspace,
    // server, command. The item titled "a" does not match and has no row.
    for (const auto& row : palette->rows())
        kinds << QString::number(int(row.item.kind)) + row.item.title;
    EXPECT_EQ(kinds, (QStringList{"0b", "1b", "2b", "3b", "3b"}));
    EXPECT_EQ(palette->rows().at(3).item.detail, QStringLiteral("second b command")) << "the sort is stable";
}

TEST_F(QuickOpenPaletteViewTest, FoundFoldersFollowTheRankedRowsOnlyForTheSearchedText)
{
    const QString home = QDir::homePath();
    QuickOpenPaletteView::Inputs inputs;
    inputs.items = {item("Projects", QuickOpenItem::Kind::folder, home + "/Projects")};
    // Uses the path as the title, so the expected lines show which folder was found.
    inputs.makeFolderItem = [](const QString& path) { return item(path, QuickOpenItem::Kind::folder, path); };
    open(inputs);
    type(QStringLiteral("pro"));
    // The text passed along names the search this answer belongs to, and it must equal the field's
    // current text to be used. Of the six paths, the one under Projects is already offered, the
    // one in .cache is hidden and the last does not match "pro".
    palette->foldersFound(QStringLiteral("pro"),
                          {QStringLiteral("/srv/pro"), home + "/Projects", home + "/.cache/pro",
                           home + "/a/pro", QStringLiteral("/x/y/pro"), QStringLiteral("/srv/unrelated")});
    // Home first (+500), then by depth (−20 a level); offered and hidden folders left out.
    EXPECT_EQ(describe(palette->rows()), (QStringList{"i:Projects", "h:Other Folders", "i:" + home + "/a/pro",
                                                      "i:/srv/pro", "i:/x/y/pro"}));
    type(QStringLiteral("j"));
    palette->foldersFound(QStringLiteral("pro"), {QStringLiteral("/srv/pro")});
    EXPECT_EQ(describe(palette->rows()), QStringList{"i:Projects"}) << "a result for older text is dropped";
}

TEST_F(QuickOpenPaletteViewTest, PathModeListsCompletesAndGoes)
{
    const QString home = QDir::homePath();
    QDir(home).mkpath(QStringLiteral("DocA"));
    QDir(home).mkpath(QStringLiteral("docB"));
    QDir(home).mkpath(QStringLiteral(".hidden"));
    // Opening for writing creates the empty file, and the temporary object closes it at the end of
    // the statement.
    QFile(home + "/file.txt").open(QIODevice::WriteOnly);
    QuickOpenPaletteView::Inputs inputs;
    inputs.pathProvider = std::make_shared<LocalFileSystemProvider>();
    inputs.currentPath = QStringLiteral("/");
    open(inputs);
    type(QStringLiteral("~/"));
    // The first listing of the folder has to arrive. Entries are sorted without regard to case,
    // and the hidden folder is left out until a dot is typed.
    ASSERT_TRUE(waitForRows({"g:" + home, "e:DocA", "e:docB", "e:file.txt"}))
        << describe(palette->rows()).join(u',').toStdString();
    type(QStringLiteral("d"));
    // Filters the listing that is already there, so no wait is needed. With matching entries the
    // go-to row moves from the top to the end.
    EXPECT_EQ(describe(palette->rows()), (QStringList{"e:DocA", "e:docB", "g:" + home + "/d"}));
    // Tab on a highlighted entry completes it (a folder with "/"); with the go-to row highlighted, Tab
    // completes the entries' shared prefix in the first entry's case.
    QTest::keyClick(palette->field(), Qt::Key_Tab);
    EXPECT_EQ(palette->field()->text(), QStringLiteral("~/DocA/"));
    palette->field()->setText(QStringLiteral("~/dx"));
    QTest::keyClick(palette->field(), Qt::Key_Backspace);
    // The rows are DocA, docB and the go-to row, so two Downs reach the last of them. Tab then
    // finds the prefix DocA and docB share when case is ignored and writes it as "Doc".
    QTest::keyClick(palette->field(), Qt::Key_Down);
    QTest::keyClick(palette->field(), Qt::Key_Down);
    QTest::keyClick(palette->field(), Qt::Key_Tab);
    EXPECT_EQ(palette->field()->text(), QStringLiteral("~/Doc"));
    palette->field()->setText(QStringLiteral("~/zx"));
    QTest::keyClick(palette->field(), Qt::Key_Backspace);
    QTest::keyClick(palette->field(), Qt::Key_Tab);
    EXPECT_EQ(palette->field()->text(), QStringLiteral("~/z")) << "nothing to complete: a beep, no change";
    palette->field()->setText(QStringLiteral("~/."));
    QTest::keyClick(palette->field(), Qt::Key_Backspace);
    type(QStringLiteral(".h"));
    // A typed leading dot brings hidden entries in.
    EXPECT_EQ(describe(palette->rows()), (QStringList{"e:.hidden", "g:" + home + "/.h"}));

    palette->field()->selectAll();
    type(QStringLiteral("~/nope"));
    // The go-to row is the one choosable row here, so Down leaves the highlight on it and Return
    // tries the path. A missing path adds a note and keeps the palette open.
    QTest::keyClick(palette->field(), Qt::Key_Down);
    QTest::keyClick(palette->field(), Qt::Key_Return);
    ASSERT_TRUE(
        waitForRows({"g:" + home + "/nope", QStringLiteral("n:There’s no folder or file at “~/nope”.")}));
    EXPECT_EQ(palette->highlightedIndex(), 0);
    EXPECT_TRUE(wentTo.isEmpty());

    palette->field()->selectAll();
    type(QStringLiteral("~/file.txt"));
    QTest::keyClick(palette->field(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wentTo.isEmpty(); }, 30000));
    // A file is not a place to go to, so the callback gets its parent folder and the file as the
    // selection.
    EXPECT_EQ(wentTo, home + " selecting " + home + "/file.txt");
    EXPECT_TRUE(palette->isClosing());
}

// The provider holds the listing back until the test completes it, which makes the late answer
// happen at a fixed point: after the field has gone from "/s" to "slow".
TEST_F(QuickOpenPaletteViewTest, ALateListingAfterLeavingPathModeKeepsTheFuzzyRows)
{
    auto provider = std::make_shared<Testing::DeferredProvider>();
    QuickOpenPaletteView::Inputs inputs;
    inputs.items = {item(QStringLiteral("Slow"))};
    inputs.pathProvider = provider;
    inputs.currentPath = QStringLiteral("/");
    open(inputs);
    type(QStringLiteral("/s"));
    // Makes sure the request for "/" has really reached the provider, since completing it earlier
    // would not be the late answer this test is about.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return provider->pendingListings().contains(QStringLiteral("/")); }, 30000));
    palette->field()->selectAll();
    type(QStringLiteral("slow"));
    EXPECT_EQ(describe(palette->rows()), QStringList{"i:Slow"});
    FileItem entry;
    entry.name = QStringLiteral("srv");
    entry.path = QStringLiteral("/srv");
    entry.isDirectory = true;
    provider->completeListing(QStringLiteral("/"), {entry});
    // The listing (on the pool) has ended and its answer landed once the pool settled.
    ASSERT_TRUE(Testing::settleJobs());
    // The answer returns through a queued call. Without running it, the next check would pass
    // merely because nothing had arrived yet.
    ASSERT_TRUE(Testing::runQueuedCalls());
    EXPECT_EQ(describe(palette->rows()), QStringList{"i:Slow"});
    // Back in path mode the listing is used without listing again.
    palette->field()->selectAll();
    type(QStringLiteral("/s"));
    EXPECT_EQ(describe(palette->rows()), (QStringList{"e:srv", "g:/s"}));
    // One request in all shows that the late answer was stored, although it did not change the
    // rows when it came.
    EXPECT_EQ(provider->listingRequests().size(), 1);
}

// With no provider there is nothing to list, so "~/" is matched against titles like other text and
// Return performs the matching item.
TEST_F(QuickOpenPaletteViewTest, WithoutAProviderPathsAreMatchedAsText)
{
    QuickOpenPaletteView::Inputs inputs;
    inputs.items = {item(QStringLiteral("~/notes"))};
    open(inputs);
    type(QStringLiteral("~/"));
    EXPECT_FALSE(palette->isPathMode());
    EXPECT_EQ(describe(palette->rows()), QStringList{"i:~/notes"});
    QTest::keyClick(palette->field(), Qt::Key_Return);
    EXPECT_EQ(performed, QStringList{"~/notes"});
}
