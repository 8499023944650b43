/*
 * Drives a ToolbarCustomizationDialog through its two lists, the items shown in the toolbar and
 * those still available, and checks the resulting order and the layoutChanged signals. Each step
 * selects rows and then calls the dialog's own add, move, remove or restore method, so it depends
 * on the arrangement the previous step left.
 */
#include "MainToolbarItems.h"
#include "ToolbarCustomizationDialog.h"

#include <QListWidget>
#include <QSignalSpy>

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace Pallesk;
namespace Items = Pallesk::MainToolbarItems;

namespace {
// Compares by the identifier kept under Qt::UserRole, since the visible text is a title such as
// "Back".
QStringList identifiers(const QListWidget* list)
{
    QStringList result;
    for (int row = 0; row < list->count(); ++row)
        result << list->item(row)->data(Qt::UserRole).toString();
    return result;
}

// Gives -1 when the list lacks the item.
int rowOf(const QListWidget* list, const QString& identifier)
{
    return int(identifiers(list).indexOf(identifier));
}
} // namespace

TEST(ToolbarCustomizationDialogTest, ArrangesItemsAndReportsEachChange)
{
    ToolbarCustomizationDialog dialog({"Pallesk.back", Items::System::space, "Pallesk.filter"},
                                      Items::defaultItemIdentifiers(), Items::allowedItemIdentifiers());
    QSignalSpy changes(&dialog, &ToolbarCustomizationDialog::layoutChanged);

    // Items shown once are not offered again; spaces always are.
    EXPECT_EQ(rowOf(dialog.availableList(), "Pallesk.back"), -1);
    EXPECT_GE(rowOf(dialog.availableList(), Items::System::space), 0);
    EXPECT_GE(rowOf(dialog.availableList(), "Pallesk.swapPanes"), 0);
    EXPECT_EQ(dialog.shownList()->item(0)->text(), "Back");

    // The new item goes right after the current row of the shown list: row 0 is selected, so it
    // lands at index 1.
    dialog.shownList()->setCurrentRow(0);
    dialog.availableList()->setCurrentRow(rowOf(dialog.availableList(), "Pallesk.swapPanes"));
    dialog.addSelected();
    EXPECT_EQ(dialog.currentItems(),
              (QStringList{"Pallesk.back", "Pallesk.swapPanes", Items::System::space, "Pallesk.filter"}));
    EXPECT_EQ(rowOf(dialog.availableList(), "Pallesk.swapPanes"), -1);

    dialog.availableList()->setCurrentRow(rowOf(dialog.availableList(), Items::System::space));
    dialog.addSelected();
    EXPECT_EQ(dialog.currentItems().count(Items::System::space), 2);

    dialog.shownList()->setCurrentRow(rowOf(dialog.shownList(), "Pallesk.filter"));
    // Five items are shown now, with the filter last at index 4; two single steps take it to 2.
    dialog.moveSelected(-1);
    dialog.moveSelected(-1);
    EXPECT_EQ(dialog.currentItems().indexOf("Pallesk.filter"), 2);
    // Five up from index 2 would pass the top, so the item stays where it is.
    dialog.moveSelected(-5);
    EXPECT_EQ(dialog.currentItems().indexOf("Pallesk.filter"), 2);

    dialog.shownList()->setCurrentRow(0);
    dialog.removeSelected();
    EXPECT_FALSE(dialog.currentItems().contains("Pallesk.back"));
    EXPECT_GE(rowOf(dialog.availableList(), "Pallesk.back"), 0);

    // Two additions, two moves and one removal make five; the move past the top reports nothing.
    ASSERT_EQ(changes.size(), 5);
    EXPECT_EQ(changes.last().first().toStringList(), dialog.currentItems());

    dialog.restoreDefaults();
    EXPECT_EQ(dialog.currentItems(), Items::defaultItemIdentifiers());
    EXPECT_EQ(changes.last().first().toStringList(), Items::defaultItemIdentifiers());
}
