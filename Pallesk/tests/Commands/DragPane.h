#pragma once

#include "PaneDragAndDrop.h"
#include "TestPaneHost.h"

#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QStringList>
#include <QTableView>

#include <algorithm>

namespace Pallesk::Testing {

// One pane for drags: its rows in a table view that its drag and drop drives.
struct DragPane {
    DragPane(FileSystemProviderPtr provider, const QString& path, TransferQueue& queue)
        : host(std::move(provider), path), dragAndDrop(host, &queue)
    {
        host.showInWindow();
        view = new QTableView(host.window());
        view->setModel(&model);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->resize(300, 400);
        view->show();
        dragAndDrop.install(view);
        refresh();
        // The view's own selection gestures select the pane's rows.
        QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view, [this] {
            QList<int> rows;
            for (const auto& index : view->selectionModel()->selectedRows())
                rows.append(index.row());
            std::sort(rows.begin(), rows.end());
            host.setSelectedRows(rows);
        });
    }
    void refresh()
    {
        host.reload();
        model.clear();
        for (const auto& item : host.items())
            model.appendRow(new QStandardItem(item.name));
    }
    int row(const QString& name) const
    {
        for (int index = 0; index < host.items().size(); ++index) {
            if (host.items().at(index).name == name)
                return index;
        }
        return -1;
    }
    // Starts dragging the named rows, as a press and move on the view would.
    void beginDragging(const QStringList& names)
    {
        host.select(names);
        dragAndDrop.draggingSessionWillBegin(host.selectedRows());
    }
    QString folder(const QString& name) const { return dragAndDrop.dropTargetFolderPath(row(name), true); }

    TestPaneHost host;
    PaneDragAndDrop dragAndDrop;
    QStandardItemModel model;
    QTableView* view = nullptr;
};

} // namespace Pallesk::Testing
