/*
 * Exercises the base palette through a small subclass that turns row kinds into row views and
 * records the hooks the base calls. The fixture places that palette over the file area of a real
 * window and waits for its text field to hold the focus; tests then send keys to the field or
 * mouse events to the rows. Results are read back from the recorded lists and counters together
 * with the palette's highlighted index. The last test needs no window: it checks how a single row
 * splits its title into bold and plain runs.
 */
#include "PaletteHost.h"
#include "PaletteRowView.h"
#include "PaletteView.h"

#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using Pallesk::Testing::PaletteHost;

namespace {

// An item is the one kind the keys, the pointer and a click can choose. A disabled row is built by
// the same constructor as an item but is skipped like a header or a note.
enum class Kind { header, item, note, disabled };

// A palette whose rows the test names, recording each hook it reaches.
class RecordingPalette : public PaletteView {
public:
    RecordingPalette()
        : PaletteView(QStringLiteral("magnifyingglass"), QStringLiteral("Find"), QStringLiteral("Test"))
    {}

    // Kept from the last load so that updateRows can build the same rows again when the palette
    // asks for them after an edit.
    QList<Kind> kinds;
    QList<int> chosen;
    // Holds the highlighted index after each reported change, with -1 standing for no highlight.
    QList<int> highlightChanges;
    int cancels = 0;
    int ends = 0;
    int completions = 0;

    // Builds new row views on each call, even for unchanged kinds, so a reload really replaces the
    // widgets. The optional index asks the palette to keep its highlight there; without it the
    // highlight goes to the first choosable row.
    void showKinds(const QList<Kind>& rows, std::optional<int> keep = std::nullopt)
    {
        kinds = rows;
        QList<PaletteRowView*> views;
        for (int index = 0; index < int(rows.size()); ++index) {
            const QString title = QStringLiteral("row %1").arg(index);
            switch (rows.at(index)) {
            case Kind::header:
                views.append(PaletteRowView::header(title));
                break;
            case Kind::note:
                views.append(PaletteRowView::note(title));
                break;
            case Kind::item:
            case Kind::disabled:
                // The last argument decides whether the row can be chosen: true for an item, false
                // for a disabled row.
                views.append(new PaletteRowView(title, {}, QIcon(), QString(), QString(),
                                                rows.at(index) == Kind::item));
                break;
            }
        }
        reloadRowViews(views, keep);
    }

protected:
    // Passes the stored list to a method that assigns it to itself, which QList allows. No index
    // to keep is given, so an edit puts the highlight back on the first choosable row.
    void updateRows() override { showKinds(kinds); }
    void highlightDidChange() override { highlightChanges.append(highlightedIndex().value_or(-1)); }
    void chooseRow(int index) override { chosen.append(index); }
    void cancel() override { ++cancels; }
    void completeText() override { ++completions; }
    void endEditing() override { ++ends; }
};

class PaletteViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        palette = new RecordingPalette;
        palette->place(&host.window, host.area, 6);
        palette->beginEditing();
        // Tests that count the end of editing need the field to have had the focus first. A fatal
        // failure here also keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitFor([&] { return palette->field()->hasFocus(); }, 30000));
        // Away from the rows: a move to where the pointer already is reports nothing.
        QTest::mouseMove(host.other);
    }

    void key(Qt::Key key) { QTest::keyClick(palette->field(), key); }
    // Moves the pointer over the row, as the window system reports it (enter, leave and move events).
    void pointAt(QWidget* row, std::optional<QPoint> at = std::nullopt)
    {
        // Without a given point the pointer goes to the row's centre. The events are then
        // processed at once, so a caller can check the highlight on its next line.
        QTest::mouseMove(row, at.value_or(row->rect().center()));
        QApplication::processEvents();
    }

    PaletteHost host;
    QPointer<RecordingPalette> palette;
};

} // namespace

// The choosable rows are 1, 4 and 6. Up at row 1 stays there, the first Down passes the note and
// the disabled row to 4, the next passes the header to 6, and the third stays at 6.
TEST_F(PaletteViewTest, ArrowsSkipHeadersAndNotesAndStopAtTheEnds)
{
    palette->showKinds(
        {Kind::header, Kind::item, Kind::note, Kind::disabled, Kind::item, Kind::header, Kind::item});
    EXPECT_EQ(palette->highlightedIndex(), 1);
    key(Qt::Key_Up);
    EXPECT_EQ(palette->highlightedIndex(), 1);
    key(Qt::Key_Down);
    EXPECT_EQ(palette->highlightedIndex(), 4);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(palette->highlightedIndex(), 6);
    // Neither the highlight set by the load nor a key pressed at an end is reported, so three
    // Downs and one Up leave two entries.
    EXPECT_EQ(palette->highlightChanges, (QList<int>{4, 6}));
    key(Qt::Key_Return);
    EXPECT_EQ(palette->chosen, QList<int>{6});
    EXPECT_TRUE(palette->field()->hasFocus());
}

TEST_F(PaletteViewTest, WithoutAChoosableRowTheKeysAreConsumedAndEscapeStillCancels)
{
    int windowReturns = 0;
    // A Return that the palette let through with nothing to choose would set off this window
    // shortcut, so its count must stay zero.
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Return), &host.window);
    QObject::connect(shortcut, &QShortcut::activated, [&] { ++windowReturns; });
    palette->showKinds({Kind::header, Kind::note});
    EXPECT_FALSE(palette->highlightedIndex().has_value());
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    key(Qt::Key_Tab);
    EXPECT_TRUE(palette->chosen.isEmpty());
    EXPECT_EQ(windowReturns, 0);
    // Tab reaches the completion hook even when no row is highlighted.
    EXPECT_EQ(palette->completions, 1);
    EXPECT_TRUE(palette->field()->hasFocus()) << "Tab stays in the field";
    key(Qt::Key_Escape);
    EXPECT_EQ(palette->cancels, 1);
    EXPECT_TRUE(palette->isClosing());
}

// Index 2 is an item and is kept. Index 0 is a header and 9 lies past the end, so both fall back
// to the first choosable row, 1.
TEST_F(PaletteViewTest, AKeptHighlightMustNameAChoosableRow)
{
    palette->showKinds({Kind::header, Kind::item, Kind::item}, 2);
    EXPECT_EQ(palette->highlightedIndex(), 2);
    palette->showKinds({Kind::header, Kind::item, Kind::item}, 0);
    EXPECT_EQ(palette->highlightedIndex(), 1);
    palette->showKinds({Kind::header, Kind::item, Kind::item}, 9);
    EXPECT_EQ(palette->highlightedIndex(), 1);
    EXPECT_TRUE(palette->highlightChanges.isEmpty()) << "a reload reports no highlight change";
}

TEST_F(PaletteViewTest, EscapeThenRemovalReportsOnlyTheCancel)
{
    palette->showKinds({Kind::item});
    key(Qt::Key_Escape);
    RecordingPalette* removed = palette;
    const int* ends = &removed->ends;
    // Hiding the field and focusing another widget would otherwise end the editing. After Escape
    // the palette is already closing, so the loss of focus must not be reported as a second
    // outcome.
    removed->hide();
    host.other->setFocus();
    EXPECT_EQ(removed->cancels, 1);
    EXPECT_EQ(*ends, 0);
    delete removed;
}

TEST_F(PaletteViewTest, FocusMovingToAnotherWidgetEndsEditingOnce)
{
    palette->showKinds({Kind::item});
    QTest::mouseClick(host.other, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.other->hasFocus(); }, 30000));
    // Gives the focus back and takes it away again: the second loss must add nothing to the count.
    palette->field()->setFocus();
    host.other->setFocus();
    EXPECT_EQ(palette->ends, 1);
    EXPECT_EQ(palette->cancels, 0);
}

// Row 2 is clicked while the highlight is on row 1, so the choice must come from the clicked row
// and not from the highlight. The header and the disabled row add nothing.
TEST_F(PaletteViewTest, ClicksChooseChoosableRowsOnRelease)
{
    palette->showKinds({Kind::header, Kind::item, Kind::item, Kind::disabled});
    auto rows = palette->rowViews();
    QTest::mouseClick(rows.at(2), Qt::LeftButton);
    QTest::mouseClick(rows.at(0), Qt::LeftButton);
    QTest::mouseClick(rows.at(3), Qt::LeftButton);
    EXPECT_EQ(palette->chosen, QList<int>{2}) << "chosen without moving the highlight first";
    EXPECT_EQ(palette->highlightedIndex(), 1);
    // Pressed inside, released outside.
    QTest::mousePress(rows.at(1), Qt::LeftButton);
    // The point (-5, -5) lies outside the row, so dragging off before the release gives up the
    // choice.
    QTest::mouseRelease(rows.at(1), Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_EQ(palette->chosen, QList<int>{2});
    EXPECT_TRUE(palette->field()->hasFocus()) << "a click keeps the focus in the field";
    EXPECT_EQ(palette->ends, 0);
}

// Of the five moves one is reported. Row 0 is a header, row 1 already has the highlight from the
// load, row 2 changes it, a second move inside row 2 changes nothing, and row 3 is disabled.
TEST_F(PaletteViewTest, HoverHighlightsOnlyChoosableRowsAndOnlyOnce)
{
    palette->showKinds({Kind::header, Kind::item, Kind::item, Kind::disabled});
    auto rows = palette->rowViews();
    pointAt(rows.at(0));
    pointAt(rows.at(1));
    pointAt(rows.at(2));
    pointAt(rows.at(2), QPoint(4, 4));
    pointAt(rows.at(3));
    EXPECT_EQ(palette->highlightChanges, QList<int>{2});
    EXPECT_EQ(palette->highlightedIndex(), 2);
}

// The rows under a resting pointer are replaced on every keystroke, and when results come in on their own:
// the old rows go without reaching back into the palette, and the new ones take no highlight from a
// pointer that did not move.
TEST_F(PaletteViewTest, RowsRebuiltUnderTheRestingPointerKeepTheKeyboardHighlight)
{
    palette->showKinds({Kind::header, Kind::item, Kind::item, Kind::item, Kind::item});
    pointAt(palette->rowViews().at(3));
    ASSERT_EQ(palette->highlightedIndex(), 3);
    // Each typed character rebuilds the rows, which returns the highlight from 3 to 1 although the
    // pointer still rests where row 3 was.
    QTest::keyClicks(palette->field(), QStringLiteral("new"));
    EXPECT_EQ(palette->highlightedIndex(), 1);
    key(Qt::Key_Backspace);
    EXPECT_EQ(palette->highlightedIndex(), 1);
    // Fewer rows, the one under the pointer among those that go.
    palette->showKinds({Kind::header, Kind::item});
    // Lets events caused by the replaced widgets arrive before the check; otherwise a highlight
    // wrongly taken from the resting pointer could go unnoticed.
    QApplication::processEvents();
    EXPECT_EQ(palette->highlightedIndex(), 1);
    palette->showKinds({Kind::header, Kind::item, Kind::item, Kind::item, Kind::item});
    QApplication::processEvents();
    EXPECT_EQ(palette->highlightedIndex(), 1);
    EXPECT_EQ(palette->highlightChanges, QList<int>{3}) << "only the pointer's own move highlighted";
    pointAt(palette->rowViews().at(4));
    EXPECT_EQ(palette->highlightedIndex(), 4) << "the new rows follow the pointer once it moves";
}

TEST_F(PaletteViewTest, PlacedOverTheAreaWithMarginsWhenNarrow)
{
    palette->showKinds({Kind::item});
    host.window.resize(1000, 600);
    // The layout follows the resize through events, so the area's new width has to be waited for
    // before the palette's position means anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.area->width() == 1000; }, 30000));
    QApplication::processEvents();
    EXPECT_EQ(palette->width(), PaletteView::preferredWidth);
    EXPECT_EQ(palette->geometry().center().x(), host.area->geometry().center().x());
    EXPECT_EQ(palette->y(), host.area->y() + 6);
    host.window.resize(400, 600);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.area->width() == 400; }, 30000));
    QApplication::processEvents();
    EXPECT_EQ(palette->x(), 12);
    // With a margin of 12 on both sides, an area 400 wide leaves 400 - 24 = 376.
    EXPECT_EQ(palette->width(), 376);
}

// Positions count whole characters as a reader sees them: three for the markup, then 3 for the
// emoji, which spans several QChars, and 4 for the accented letter. Position 40 is past the end
// and is ignored. Neighbouring characters are not merged, so five characters give five runs.
TEST(PaletteRowViewTest, TitleRunsCountCharactersAndShowMarkupAsNamed)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9");
    PaletteRowView row(QStringLiteral("<b>") + emoji + QString::fromUtf8("é"), {0, 3, 4, 40}, QIcon(),
                       QString(), QString(), true);
    const auto runs = row.titleRuns();
    ASSERT_EQ(runs.size(), 5);
    QString joined;
    QList<int> bold;
    for (int index = 0; index < int(runs.size()); ++index) {
        joined += runs.at(index).first;
        if (runs.at(index).second)
            bold.append(index);
    }
    EXPECT_EQ(joined, row.title());
    EXPECT_EQ(bold, (QList<int>{0, 3, 4}));
    EXPECT_EQ(runs.at(3).first, emoji);
}
