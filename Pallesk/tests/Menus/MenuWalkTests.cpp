// Every item of the menu bar and the toolbar that is enabled does something a user can see: each is chosen
// once in a fresh window, and something observable must change (a window, a widget, the focus, the
// clipboard, the files, a program started or an address opened, the quit).

#include "WindowScene.h"

#include "CommandRouter.h"
#include "Defaults.h"
#include "FileUndo.h"
#include "MainToolbarController.h"
#include "SidebarFavoriteStore.h"
#include "WindowTestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDirIterator>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QUndoStack>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <functional>

using namespace Pallesk;
using Testing::WindowScene;

namespace {

// The left side has six tabs with the last selected, so that every tab item has a tab to go to.
constexpr int leftTabs = 6;

struct Item {
    QList<int> position; // in the menu bar; empty for a toolbar item
    int toolbarIndex = -1;
    QString title;
};

void describe(const QWidget* widget, QStringList& lines, const QString& indent)
{
    QString line = indent + QString::fromLatin1(widget->metaObject()->className()) + u' ' +
                   widget->objectName() + u' ' + QString::number(widget->width()) + u'x' +
                   QString::number(widget->height()) + (widget->isEnabled() ? u'+' : u'-');
    if (widget->isWindow())
        line += QStringLiteral(" state %1 %2").arg(int(widget->windowState())).arg(widget->windowTitle());
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        line += u' ' + label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        line += u' ' + button->text() + (button->isChecked() ? QStringLiteral(" checked") : QString());
    if (const auto* field = qobject_cast<const QLineEdit*>(widget))
        line += u' ' + field->text();
    if (const auto* view = qobject_cast<const QAbstractItemView*>(widget); view && view->model()) {
        line += QStringLiteral(" rows %1 current %2")
                    .arg(view->model()->rowCount(view->rootIndex()))
                    .arg(view->currentIndex().row());
        if (view->selectionModel()) {
            for (const auto& index : view->selectionModel()->selectedRows())
                line += u' ' + QString::number(index.row());
        }
    }
    if (const auto* splitter = qobject_cast<const QSplitter*>(widget)) {
        for (int size : splitter->sizes())
            line += u' ' + QString::number(size);
    }
    lines.append(line);
    for (const auto* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible())
            describe(child, lines, indent + u' ');
    }
}

QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Fake desktop programs on PATH: each records its name and arguments.
class FakePrograms {
public:
    FakePrograms()
    {
        for (const char* name :
             {"x-terminal-emulator", "gnome-terminal", "konsole", "xterm", "xdg-email", "xdg-open", "gio"}) {
            const QString script =
                QStringLiteral("#!/bin/sh\necho \"%1 $*\" >> '%2'\n").arg(QString::fromLatin1(name), log());
            QFile file(folder.write(QString::fromLatin1(name), script.toUtf8()));
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(folder.path()) + ':' + m_path);
    }
    ~FakePrograms() { qputenv("PATH", m_path); }
    [[nodiscard]] QString log() const { return folder.filePath(QStringLiteral("started.log")); }

    Testing::TemporaryFolder folder;

private:
    QByteArray m_path;
};

QStringList observe(WindowScene& scene, const Testing::UrlRecorder& urls, const FakePrograms& programs)
{
    QStringList lines;
    for (const auto* top : QApplication::topLevelWidgets()) {
        if (top->isVisible())
            describe(top, lines, {});
    }
    const QWidget* focus = QApplication::focusWidget();
    lines << QStringLiteral("focus ") + (focus ? QString::fromLatin1(focus->metaObject()->className()) +
                                                     QString::number(quintptr(focus))
                                               : QString());
    const auto* clipboard = QGuiApplication::clipboard()->mimeData();
    lines << QStringLiteral("clipboard ") + QGuiApplication::clipboard()->text() +
                 (clipboard ? clipboard->formats().join(u',') : QString());
    for (QDirIterator files(scene.folder.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
         files.hasNext();)
        lines << QStringLiteral("file ") + files.next();
    lines << QStringLiteral("started ") + readAll(programs.log())
          << QStringLiteral("opened ") + urls.urls.join(u' ') << QStringLiteral("quits %1").arg(scene.quits)
          << QStringLiteral("favorites %1").arg(SidebarFavoriteStore::shared().favorites().size());
    if (scene.window)
        lines << QStringLiteral("undo %1").arg(FileUndo::undoStack(scene.window)->index());
    // What the menus show as they open (titles, check marks, enabled items).
    if (scene.window) {
        std::function<void(QMenu*, const QString&)> menus = [&](QMenu* menu, const QString& path) {
            Q_EMIT menu->aboutToShow();
            for (auto* action : menu->actions()) {
                if (action->menu()) {
                    menus(action->menu(), path + u'/' + action->text());
                    continue;
                }
                lines << QStringLiteral("menu %1/%2 %3%4")
                             .arg(path, action->text(),
                                  action->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"),
                                  action->isChecked() ? QStringLiteral(" checked") : QString());
            }
        };
        for (auto* top : scene.window->menuBar()->actions())
            menus(top->menu(), top->text());
    }
    lines.sort();
    return lines;
}

// The items of the menu bar, each at its position, and of the toolbar, as a fresh window shows them.
QList<Item> allItems(WindowScene& scene)
{
    QList<Item> items;
    std::function<void(QMenu*, QList<int>, const QString&)> walk = [&](QMenu* menu, QList<int> position,
                                                                       const QString& path) {
        Q_EMIT menu->aboutToShow();
        const auto actions = menu->actions();
        for (int index = 0; index < actions.size(); ++index) {
            auto* action = actions.at(index);
            if (action->isSeparator() || qobject_cast<QWidgetAction*>(action))
                continue;
            const QString title = path + QStringLiteral(" › ") + action->text();
            if (action->menu())
                walk(action->menu(), position + QList<int>{index}, title);
            else
                items.append({position + QList<int>{index}, -1, title});
        }
    };
    const auto tops = scene.window->menuBar()->actions();
    for (int index = 0; index < tops.size(); ++index)
        walk(tops.at(index)->menu(), {index}, tops.at(index)->text());
    const auto toolbarActions = scene.window->toolbarController()->toolBar()->actions();
    for (int index = 0; index < toolbarActions.size(); ++index) {
        auto* action = toolbarActions.at(index);
        if (!action->isSeparator() && !qobject_cast<QWidgetAction*>(action))
            items.append({{}, index, QStringLiteral("Toolbar › ") + action->text()});
    }
    return items;
}

// The item in this scene, validated as it is before it is used.
QAction* find(WindowScene& scene, const Item& item)
{
    if (!item.position.isEmpty())
        return scene.menuItem(item.position);
    CommandRouter::shared().validateToolBars();
    const auto actions = scene.window->toolbarController()->toolBar()->actions();
    return item.toolbarIndex < actions.size() ? actions.at(item.toolbarIndex) : nullptr;
}

void use(WindowScene& scene, const Item& item, QAction* action)
{
    if (item.position.isEmpty()) {
        auto* button = scene.window->toolbarController()->toolBar()->widgetForAction(action);
        if (button && button->isVisible()) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    action->trigger();
}

} // namespace

TEST(MenuWalkTest, EveryEnabledMenuAndToolbarItemDoesSomethingObservable)
{
    FakePrograms programs;
    Testing::UrlRecorder urls;
    // A check for updates asks a local address where nothing answers.
    Defaults::standard().setString(QStringLiteral("UpdateFeedURL"),
                                   QStringLiteral("https://127.0.0.1:9/feed.json"));
    QList<Item> items;
    {
        WindowScene scene(leftTabs);
        items = allItems(scene);
    }
    ASSERT_GT(items.size(), 100);

    int tried = 0;
    for (const auto& item : items) {
        WindowScene scene(leftTabs);
        Testing::settle(20);
        const QStringList before = observe(scene, urls, programs);
        QAction* action = find(scene, item);
        // A submenu that fills itself (recent folders) may list other items in this scene.
        if (!action || action->isSeparator())
            continue;
        // A checked item shows the choice already made (the view mode, the sort order): choosing it again
        // keeps it.
        if (!action->isEnabled() || (action->isCheckable() && action->isChecked()))
            continue;
        // Refresh lists the folder again: it shows a difference only where the folder changed without the
        // folder watcher seeing it, which this fixture cannot arrange.
        if (action->text() == QStringLiteral("Refresh"))
            continue;
        ++tried;
        use(scene, item, action);
        // Most items show their effect at once; a program they start or a folder they list may take its time
        // on a loaded machine, so the limit is far above that (only a failing item waits it out).
        const bool changed = QTest::qWaitFor([&] { return observe(scene, urls, programs) != before; }, 30000);
        EXPECT_TRUE(changed) << item.title.toStdString() << " is enabled but does nothing to be seen";
        // Questions and windows it opened go with the scene.
    }
    EXPECT_GT(tried, 30);
}
