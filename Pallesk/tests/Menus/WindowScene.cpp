/*
 * Builds a temporary folder with known files, opens a real application window on it through the
 * delegate, and gives tests access to its panes and menu items. The constructor stores the tabs
 * and installs the quit counter before launching, then waits until both panes list their files and
 * "a.txt" has the selection and the focus. The destructor takes the window down before the
 * delegate. A separate recorder catches addresses passed to QDesktopServices.
 */
#include "WindowScene.h"

#include "Defaults.h"
#include "PaneTabsStorage.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QDesktopServices>
#include <QTest>

namespace Pallesk::Testing {

namespace {
constexpr int timeoutMilliseconds = 30000;
const QStringList recordedSchemes = {QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")};
} // namespace

UrlRecorder::UrlRecorder()
{
    for (const auto& scheme : recordedSchemes)
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

// The handlers point to this object, so they must be removed before it goes.
UrlRecorder::~UrlRecorder()
{
    for (const auto& scheme : recordedSchemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

void UrlRecorder::open(const QUrl& url)
{
    urls.append(url.toString());
}

// leftTabs must be at least 1, because the last tab is selected: 2 gives two tabs on the same
// folder with index 1 selected.
WindowScene::WindowScene(int leftTabs)
{
    folder.write(QStringLiteral("a.txt"), "alpha");
    folder.write(QStringLiteral("b.txt"), "beta");
    folder.write(QStringLiteral("sub/inner.txt"), "inner");
    folder.makeFolder(QStringLiteral("other"));
    // Removes stored window state, so the layout of an earlier scene does not carry over into this
    // one.
    for (const char* key : {"MainWindow", "BrowserSplit", "DualPane", "BrowserToolbar.v4"})
        Defaults::standard().remove(QString::fromLatin1(key));
    PaneLocation left;
    left.path = folder.path();
    PaneLocation right;
    right.path = path(QStringLiteral("other"));
    saveTabsState(PaneTabsState{QList<PaneLocation>(leftTabs, left), leftTabs - 1}, PaneSide::left);
    saveTabsState(PaneTabsState{{right}, 0}, PaneSide::right);

    delegate = std::make_unique<AppDelegate>();
    // Set before launching, so a quit is counted and does not end the test process.
    delegate->quitApplication = [this] { ++quits; };
    delegate->finishLaunching();
    window = delegate->windowControllers().first();
    // Offscreen windows may never be reported active; the scene goes on after the wait either way.
    static_cast<void>(QTest::qWaitForWindowActive(window));
    waitForNames(leftPane(), {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("other"),
                              QStringLiteral("sub")});
    waitForNames(rightPane(), {});
    leftPane().selectItem(path(QStringLiteral("a.txt")));
    leftPane().focusCurrentFileView();
    settle();
}

WindowScene::~WindowScene()
{
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && !qobject_cast<MainWindowController*>(widget))
            widget->close();
    }
    if (delegate) {
        for (auto* main : delegate->windowControllers())
            main->deleteLater();
    }
    settle();
    delegate.reset();
    // Deferred deletions are sent explicitly, since processing ordinary events may leave them
    // waiting when no event loop runs.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
}

DualPaneViewController& WindowScene::dualPane() const
{
    return *window->browserViewController()->dualPaneViewController();
}

PaneViewController& WindowScene::leftPane() const
{
    return *dualPane().leftTabs()->selectedPane();
}

PaneViewController& WindowScene::rightPane() const
{
    return *dualPane().rightTabs()->selectedPane();
}

// Both lists are sorted, so the pane's own order does not matter, but an extra or missing name
// does.
bool WindowScene::waitForNames(PaneViewController& pane, QStringList names) const
{
    names.sort();
    const auto listed = [&] {
        QStringList shown;
        for (const auto& item : pane.items())
            shown.append(item.name);
        shown.sort();
        return shown;
    };
    return QTest::qWaitFor([&] { return !pane.controller().isLoading() && listed() == names; },
                           timeoutMilliseconds);
}

// Takes zero-based positions, so 0, 2 is the third entry of the first menu. Gives null for an
// empty path, a position past the end or a step into an item without a submenu.
QAction* WindowScene::menuItem(const QList<int>& position) const
{
    QMenu* menu = nullptr;
    QAction* item = nullptr;
    for (int level = 0; level < position.size(); ++level) {
        const auto actions = level == 0 ? window->menuBar()->actions() : menu->actions();
        if (position.at(level) >= actions.size())
            return nullptr;
        item = actions.at(position.at(level));
        if (level + 1 < position.size()) {
            menu = item->menu();
            if (!menu)
                return nullptr;
            Q_EMIT menu->aboutToShow();
        }
    }
    return item;
}

QAction* WindowScene::menuItem(const QStringList& titles) const
{
    QList<QAction*> actions = window->menuBar()->actions();
    QAction* item = nullptr;
    for (const auto& title : titles) {
        item = nullptr;
        for (auto* candidate : actions) {
            // "Undo" also finds "Undo Rename".
            if (candidate->text() == title || candidate->text().startsWith(title + u' ')) {
                item = candidate;
                break;
            }
        }
        if (!item)
            return nullptr;
        if (auto* menu = item->menu()) {
            Q_EMIT menu->aboutToShow();
            actions = menu->actions();
        }
    }
    return item;
}

} // namespace Pallesk::Testing
