/*
 * Builds a started pane around a real controller, shown in a table that shares the controller's
 * model and selection model, with a command bridge installed on that table. A test first calls
 * waitForRows, then selects by name and sends command ids. The selection goes through the
 * controller, and the shared selection model carries it to the view. The queue, stores and
 * Defaults come in by reference and have to outlive the pane.
 */
#pragma once

#include "CommandsTestSupport.h"
#include "Defaults.h"
#include "FileListModel.h"
#include "FolderViewOptionsStore.h"
#include "PaneCommandBridge.h"
#include "PaneController.h"
#include "RecentFolderStore.h"

#include <QTableView>
#include <QWidget>

#include <gtest/gtest.h>

namespace Pallesk::Testing {

// A started pane with its file commands, shown in a table of its rows (as the list view shows them).
struct BridgedPane {
    // services: what the bridge gets besides the queue (the queue member is set here).
    BridgedPane(FileSystemProviderPtr provider, const QString& path, Defaults& defaults,
                FolderViewOptionsStore& viewOptions, RecentFolderStore& recentFolders, TransferQueue& queue,
                PaneCommandBridge::Services services = {})
        : controller(std::move(provider), path, FileViewMode::list,
                     PaneServices{&defaults, &viewOptions, &recentFolders})
    {
        window.resize(400, 400);
        view = new QTableView(&window);
        view->setModel(&controller.model());
        view->setSelectionModel(&controller.selectionModel());
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->resize(400, 400);
        window.show();
        controller.hasWindow = [] { return true; };
        PaneCommandBridge::ViewAccess access;
        // These callbacks capture this, so the pane has to stay at its address for as long as the
        // bridge can call them.
        access.window = [this] { return &window; };
        access.currentFileView = [this] { return view; };
        access.nameIndex = [this](int row) { return controller.model().index(row, 0); };
        services.queue = &queue;
        bridge = new PaneCommandBridge(controller, access, std::move(services));
        bridge->installOn(view);
        controller.start();
    }
    ~BridgedPane() { controller.tearDown(); }

    bool waitForRows(int count)
    {
        // The row count alone is not enough: with a count of 0 it could already hold while the
        // listing is still loading.
        return waitUntil([&] { return !controller.isLoading() && controller.items().size() == count; });
    }
    void select(const QString& name)
    {
        // An unknown name leaves the selection as it was.
        for (int row = 0; row < controller.items().size(); ++row) {
            if (controller.items().at(row).name == name)
                controller.selectRows({row});
        }
    }
    void send(const QString& id)
    {
        Command command;
        command.id = id;
        // The assertion returns from send alone; the calling test runs on, with the failure
        // recorded.
        ASSERT_TRUE(bridge->respondsToCommand(id)) << id.toStdString();
        bridge->performCommand(command);
    }

    PaneController controller;
    // Declared after the controller, so the window and its child table are destroyed first, while
    // the models they show still exist.
    QWidget window;
    QTableView* view = nullptr;
    PaneCommandBridge* bridge = nullptr;
};

} // namespace Pallesk::Testing
