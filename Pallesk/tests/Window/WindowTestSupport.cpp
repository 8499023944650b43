#include "WindowTestSupport.h"

#include "LocalFileSystemProvider.h"
#include "MainWindowCommands.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWindow>

namespace Pallesk::Testing {

namespace {
// Windows made by the tests get their menu bar and toolbar as the application's do.
const bool windowMenusInstalled = (installWindowMenus(), true);
} // namespace

PaneViewController* makeLocalPane(const QString& path, FileViewMode mode)
{
    return new PaneViewController(LocalFileSystemProvider::create(QStringLiteral("local")), path, mode);
}

QStringList currentPaths(const QList<PaneViewController*>& panes)
{
    QStringList paths;
    for (auto* pane : panes)
        paths.append(pane->history().currentPath);
    return paths;
}

RunningTerminals::RunningTerminals()
{
    PaneTerminal::Hooks hooks;
    // The sets are looked up at each call, so a test can change them after the hooks are
    // installed.
    hooks.isRunningCommand = [this](PaneViewController& pane) { return panes.contains(&pane); };
    hooks.isShown = [this](PaneViewController& pane) { return shown.contains(&pane); };
    hooks.toggle = [this](PaneViewController& pane) {
        // remove answers true when the pane was in the set, which hides it; otherwise it is
        // inserted and so shown.
        if (!shown.remove(&pane))
            shown.insert(&pane);
    };
    PaneTerminal::install(std::move(hooks));
}

RunningTerminals::~RunningTerminals()
{
    // The hooks hold this object's address, so they are replaced before its sets are destroyed.
    PaneTerminal::install({});
}

QMessageBox* shownAlert(QWidget* window)
{
    for (auto* box : window->window()->findChildren<QMessageBox*>()) {
        if (box->isVisible())
            return box;
    }
    // A box that is not a child of the window is looked for among the top-level widgets, so the
    // result may belong to another window.
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

void answer(QMessageBox* box, const QString& buttonTitle)
{
    // The title must match exactly, including any "&" in it; without a match nothing is clicked
    // and no events run.
    for (auto* button : box->buttons()) {
        if (button->text() == buttonTitle) {
            button->click();
            settle();
            return;
        }
    }
}

void settle(int rounds)
{
    for (int round = 0; round < rounds; ++round)
        QApplication::processEvents();
}

void pressLeftButton(QWidget* widget, QPoint point)
{
    QWidget* window = widget->window();
    // The event goes to the top-level window, so the point is mapped first: (3, 4) in a widget
    // placed at (10, 20) becomes (13, 24).
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, point));
}

void releaseLeftButton(QWidget* widget, QPoint point)
{
    QWidget* window = widget->window();
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, point));
}

} // namespace Pallesk::Testing
