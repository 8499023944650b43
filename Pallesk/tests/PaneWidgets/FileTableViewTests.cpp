// The pane's table draws its cells itself, selected by the runs of the pane's selection model: pixel for
// pixel what QTableView draws from Qt's own selection model over the same rows, scrolled, with columns
// moved and hidden, right to left, focused, and with rows that cannot be selected or are disabled.
#include "FileTableView.h"
#include "PaneSelectionModel.h"

#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Pallesk;

namespace {

constexpr int rowCount = 60;
constexpr int columnCount = 5;

// Texts in every cell; row 4 cannot be selected and row 6 is disabled.
void fill(QStandardItemModel& model)
{
    model.setColumnCount(columnCount);
    for (int row = 0; row < rowCount; ++row) {
        QList<QStandardItem*> cells;
        for (int column = 0; column < columnCount; ++column) {
            auto* cell = new QStandardItem(QStringLiteral("cell %1 %2").arg(row).arg(column));
            if (row == 4)
                cell->setFlags(cell->flags() & ~Qt::ItemIsSelectable);
            if (row == 6)
                cell->setFlags(cell->flags() & ~Qt::ItemIsEnabled);
            cells.append(cell);
        }
        model.appendRow(cells);
    }
}

struct Case {
    const char* name;
    std::function<void(FileTableView&)> arrange;
    bool focused = false;
};

// A table over the rows with the current row 5, and ten rows selected unless told otherwise.
QImage drawn(QAbstractItemModel& model, QItemSelectionModel& selection, const Case& test, bool selects = true)
{
    FileTableView view;
    view.setModel(&model);
    view.setSelectionModel(&selection);
    view.resize(420, 300);
    test.arrange(view);
    view.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (const int row : {1, 3, 4, 5, 9, 10, 11, 14, 20, 21}) {
        if (selects)
            selection.select(model.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    selection.setCurrentIndex(model.index(5, 1), QItemSelectionModel::NoUpdate);
    if (test.focused) {
        view.activateWindow();
        view.setFocus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return view.hasFocus(); }, 30000));
    }
    return view.viewport()->grab().toImage();
}

} // namespace

TEST(FileTableView, DrawsTheSelectionOfItsRunsAsQtDrawsItsOwn)
{
    const QList<Case> cases{
        {"at the top", [](FileTableView&) {}},
        {"scrolled down and right",
         [](FileTableView& view) {
             view.verticalScrollBar()->setValue(3 * view.rowHeight(0));
             view.horizontalScrollBar()->setValue(40);
         }},
        {"a column moved and one hidden",
         [](FileTableView& view) {
             view.horizontalHeader()->moveSection(3, 0);
             view.setColumnHidden(1, true);
         }},
        {"right to left", [](FileTableView& view) { view.setLayoutDirection(Qt::RightToLeft); }},
        {"focused, with the current row selected", [](FileTableView&) {}, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QStandardItemModel model;
        fill(model);
        PaneSelectionModel runs(&model);
        QItemSelectionModel qt(&model);
        const QImage ours = drawn(model, runs, test);
        const QImage qts = drawn(model, qt, test);
        ASSERT_FALSE(ours.isNull());
        EXPECT_TRUE(ours == qts) << "the two tables differ";

        // Not two blank images: the selection shows.
        PaneSelectionModel none(&model);
        EXPECT_FALSE(ours == drawn(model, none, test, false));
    }
}
