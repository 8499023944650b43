#pragma once

#include "AppDelegate.h"
#include "BrowserSplitViewController.h"
#include "DualPaneViewController.h"
#include "MainWindowController.h"
#include "PaneController.h"
#include "PaneTabsViewController.h"
#include "PaneViewController.h"
#include "TemporaryFolder.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace Pallesk::Testing {

// Records the addresses the program asks the desktop to open, instead of opening them.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    UrlRecorder();
    ~UrlRecorder() override;
    QStringList urls;

public Q_SLOTS:
    void open(const QUrl& url);
};

// A main window opened by the application delegate, as at launch: the left side shows a folder holding
// "a.txt", "b.txt", "sub/inner.txt" and an empty "other" in `leftTabs` tabs (the last one selected), the
// right side "other". "a.txt" is selected and the left list has the keyboard focus. Quitting is counted, not
// done.
class WindowScene {
public:
    explicit WindowScene(int leftTabs = 1);
    ~WindowScene();
    WindowScene(const WindowScene&) = delete;
    WindowScene& operator=(const WindowScene&) = delete;

    [[nodiscard]] DualPaneViewController& dualPane() const;
    [[nodiscard]] PaneViewController& leftPane() const;
    [[nodiscard]] PaneViewController& rightPane() const;
    [[nodiscard]] QString path(const QString& name) const { return folder.filePath(name); }
    // Waits until the pane lists nothing else than these names (in any order).
    bool waitForNames(PaneViewController& pane, QStringList names) const;

    // The item of the window's menu bar at these positions (top menu, item, submenu item ...), after each
    // menu on the way validated its items as it does when it opens.
    [[nodiscard]] QAction* menuItem(const QList<int>& position) const;
    // The item of the menu bar with these titles ("Edit", "Undo"), validated as above; null when none.
    [[nodiscard]] QAction* menuItem(const QStringList& titles) const;

    Testing::TemporaryFolder folder;
    std::unique_ptr<AppDelegate> delegate;
    QPointer<MainWindowController> window;
    int quits = 0;
};

} // namespace Pallesk::Testing
