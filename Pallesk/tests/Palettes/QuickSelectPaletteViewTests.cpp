/*
 * Checks the quick select palette, which offers commands for the files matching a typed pattern.
 * The fixture plays the file pane: it holds a list of files, answers the palette's request for
 * matches from it, and records which command is previewed or performed. Tests type patterns and
 * compare the rows as prefixed lines. Changing the files does not refresh the palette by itself,
 * so a test types another character afterwards to have the matches computed again.
 */
#include "QuickSelectPaletteView.h"

#include "PaletteHost.h"

#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using Pallesk::Testing::PaletteHost;
using Row = QuickSelectPaletteView::Row;

namespace {

// Command rows are named through their command's title and match rows through the file's name; the
// other types use the row's own text.
QStringList describe(const QList<Row>& rows)
{
    QStringList lines;
    for (const auto& row : rows) {
        switch (row.type) {
        case Row::Type::header:
            lines << QStringLiteral("h:") + row.text;
            break;
        case Row::Type::command:
            lines << QStringLiteral("c:") + QuickSelectCommands::title(row.command);
            break;
        case Row::Type::recent:
            lines << QStringLiteral("r:") + row.text;
            break;
        case Row::Type::match:
            lines << QStringLiteral("m:") + row.item.name;
            break;
        case Row::Type::note:
            lines << QStringLiteral("n:") + row.text;
            break;
        }
    }
    return lines;
}

class QuickSelectPaletteViewTest : public ::testing::Test {
protected:
    // The expected "1,234" depends on the grouping of digits, so the locale is fixed. TearDown
    // returns to the system's locale for tests that follow in the same process.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    QuickSelectPaletteView& open(QStringList recent = {})
    {
        palette = new QuickSelectPaletteView(std::move(recent));
        // Reads the fixture's list at the time of the call, so files set after opening are seen at
        // the next edit.
        palette->matchingItems = [this](const QuickSelectPattern& pattern) {
            QuickSelectPaletteView::Matches matches;
            for (const auto& item : std::as_const(items)) {
                if (!pattern.matches(item, QDateTime::currentDateTimeUtc()))
                    continue;
                // Each match is counted, but just the first matchRows are kept. With nine matching
                // files the count is 9 and the list holds 8, and the difference becomes the "and 1
                // more" note.
                if (matches.count++ < QuickSelectPaletteView::matchRows)
                    matches.first.append(item);
            }
            return matches;
        };
        palette->onPreview = [this](std::optional<QuickSelectCommand> command, const QuickSelectPattern&) {
            // A preview without a command is recorded as "none", which lets a test tell it from no
            // preview at all.
            previews.append(command ? QuickSelectCommands::title(*command) : QStringLiteral("none"));
        };
        palette->onPerform = [this](QuickSelectCommand command, const QuickSelectPattern&) {
            performed.append(QuickSelectCommands::title(command));
        };
        palette->onCancel = [this] { ++cancels; };
        palette->onKeep = [this] { ++keeps; };
        palette->place(&host.window, host.area, 6);
        palette->beginEditing();
        return *palette;
    }

    // Replaces the whole list with f0.jpg, f1.jpg and so on, without telling the palette.
    void files(int count)
    {
        items.clear();
        for (int index = 0; index < count; ++index) {
            FileItem item;
            item.name = QStringLiteral("f%1.jpg").arg(index);
            item.path = QStringLiteral("/") + item.name;
            items.append(item);
        }
    }

    void type(const QString& text) { QTest::keyClicks(palette->field(), text); }

    PaletteHost host;
    QPointer<QuickSelectPaletteView> palette;
    QList<FileItem> items;
    QStringList previews;
    QStringList performed;
    int cancels = 0;
    int keeps = 0;
};

const QStringList plainCommands{"h:Commands",         "c:Select All",       "c:Deselect All",
                                "c:Invert Selection", "c:Select All Files", "c:Select All Folders"};

} // namespace

TEST_F(QuickSelectPaletteViewTest, AnEmptyFieldOffersThePlainCommandsAndFiveRecentPatterns)
{
    open();
    EXPECT_EQ(describe(palette->rows()), plainCommands);
    EXPECT_EQ(palette->highlightedIndex(), 1);
    // Select All is highlighted at this point, yet the preview is empty: the plain commands are
    // not previewed.
    EXPECT_EQ(previews, QStringList{"none"});
    palette->deleteLater();
    open({"1", "2", "3", "4", "5", "6", "7"});
    // Spaces count as an empty field, so the plain commands stay and five of the seven recent
    // patterns follow.
    type(QStringLiteral("  "));
    EXPECT_EQ(describe(palette->rows()),
              plainCommands + (QStringList{"h:Recent", "r:1", "r:2", "r:3", "r:4", "r:5"}));
}

// One part that can't be read is enough to replace the commands with a note, even though "*.jpg"
// alone would match, and the note names both such parts. With no choosable row, Return performs
// nothing.
TEST_F(QuickSelectPaletteViewTest, ProblemsAndNoMatchesShowANoteOnly)
{
    files(3);
    open();
    type(QStringLiteral("*.jpg size:>, kind:nope"));
    EXPECT_EQ(describe(palette->rows()),
              QStringList{QStringLiteral(
                  "n:Pallesk can’t read “size:>”, “kind:nope”. Try kind:image, size:>10MB or date:week.")});
    EXPECT_FALSE(palette->highlightedIndex().has_value());
    QTest::keyClick(palette->field(), Qt::Key_Return);
    EXPECT_TRUE(performed.isEmpty());
    palette->field()->selectAll();
    type(QStringLiteral("*.png"));
    EXPECT_EQ(describe(palette->rows()), QStringList{"n:Nothing here matches."});
    EXPECT_EQ(previews.last(), QStringLiteral("none"));
}

// Eight matches give 13 rows: a header, three commands, a second header and the eight files, with
// no closing note. For 1234 files the note counts 1234 - 8 = 1226.
TEST_F(QuickSelectPaletteViewTest, MatchesAreCountedAndShownUpToEight)
{
    files(8);
    open();
    type(QStringLiteral("*.jpg"));
    QStringList rows = describe(palette->rows());
    EXPECT_EQ(rows.mid(0, 5), (QStringList{"h:Commands", "c:Select Matches", "c:Add to Selection",
                                           "c:Remove from Selection", "h:8 Matches"}));
    EXPECT_EQ(rows.size(), 13);
    EXPECT_EQ(rows.last(), QStringLiteral("m:f7.jpg"));
    files(9);
    // The added space leaves the pattern's meaning alone and serves to make the palette ask for
    // the matches again.
    type(QStringLiteral(" "));
    EXPECT_EQ(describe(palette->rows()).last(), QStringLiteral("n:and 1 more"));
    files(1234);
    type(QStringLiteral(" "));
    rows = describe(palette->rows());
    EXPECT_EQ(rows.at(4), QStringLiteral("h:1,234 Matches"));
    EXPECT_EQ(rows.last(), QStringLiteral("n:and 1,226 more"));
    files(1);
    type(QStringLiteral(" "));
    EXPECT_EQ(describe(palette->rows()).at(4), QStringLiteral("h:1 Match"));
}

TEST_F(QuickSelectPaletteViewTest, TheHighlightedMatchCommandIsPreviewed)
{
    files(3);
    open();
    // Drops the empty preview made on opening, so the list starts with the typed pattern.
    previews.clear();
    type(QStringLiteral("*"));
    EXPECT_EQ(previews, QStringList{"Select Matches"});
    QTest::keyClick(palette->field(), Qt::Key_Down);
    QTest::keyClick(palette->field(), Qt::Key_Down);
    // The third Down finds no further choosable row, because match rows can't be highlighted, and
    // so adds no preview.
    QTest::keyClick(palette->field(), Qt::Key_Down);
    EXPECT_EQ(previews, (QStringList{"Select Matches", "Add to Selection", "Remove from Selection"}));
    QTest::keyClick(palette->field(), Qt::Key_Tab);
    EXPECT_EQ(palette->field()->text(), QStringLiteral("*")) << "Tab does nothing";
    QTest::keyClick(palette->field(), Qt::Key_Return);
    EXPECT_EQ(performed, QStringList{"Remove from Selection"});
    EXPECT_TRUE(palette->isClosing());
}

TEST_F(QuickSelectPaletteViewTest, ARecentPatternFillsTheFieldAndStaysOpen)
{
    files(2);
    open({"*.jpg"});
    QTest::keyClick(palette->field(), Qt::Key_Up);
    // The rows are a header, five commands at 1 to 5, a second header and the pattern at 7. Five
    // Downs reach it from row 1, and the sixth shows that the highlight stays at the end.
    for (int step = 0; step < 6; ++step)
        QTest::keyClick(palette->field(), Qt::Key_Down);
    QTest::keyClick(palette->field(), Qt::Key_Return);
    // Choosing a recent pattern acts as if it had been typed: its matches appear and nothing is
    // performed until a command is chosen.
    EXPECT_EQ(palette->field()->text(), QStringLiteral("*.jpg"));
    EXPECT_EQ(describe(palette->rows()).at(4), QStringLiteral("h:2 Matches"));
    EXPECT_TRUE(performed.isEmpty());
    EXPECT_FALSE(palette->isClosing());
    QTest::keyClick(palette->field(), Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(keeps, 0);
}
