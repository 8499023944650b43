/*
 * Fills template menus and connects their items to commands. The shared controller owns one menu
 * and refills it whenever it is about to show, so added or removed templates appear without any
 * notification. fillMenu() is static and works on other menus too; its target decides which of two
 * routes addCommand() gives the items.
 */
#include "TemplateMenuController.h"

#include "CommandRouter.h"
#include "PaneCommands.h"
#include "TemplateStore.h"

#include <QAction>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMenu>

namespace Pallesk {

namespace {

QAction* addCommand(QMenu* menu, const QString& title, const QString& id, QWidget* target,
                    const QVariant& representedObject = {})
{
    auto* action = menu->addAction(title);
    if (!target) {
        CommandRouter::shared().bind(action, id, representedObject);
        return action;
    }
    // The menu may outlive its pane; the guarded pointer then turns a click into nothing.
    QPointer<QWidget> guard(target);
    // With the action as context the connection ends when the action does, so the captured pointer
    // is valid whenever this runs.
    QObject::connect(action, &QAction::triggered, action, [guard, id, representedObject, action] {
        if (guard)
            CommandRouter::shared().perform(Command{id, representedObject, 0, {}, {}, action}, guard);
    });
    return action;
}

} // namespace

TemplateMenuController& TemplateMenuController::shared()
{
    static TemplateMenuController controller;
    return controller;
}

TemplateMenuController::TemplateMenuController(QObject* parent)
    : QObject(parent), m_menu(std::make_unique<QMenu>(QStringLiteral("New from Template")))
{
    connect(m_menu.get(), &QMenu::aboutToShow, this, [this] { fillMenu(m_menu.get()); });
    CommandRouter::shared().attachMenu(m_menu.get());
}

// Defined here because the unique_ptr needs the complete QMenu type to delete it.
TemplateMenuController::~TemplateMenuController() = default;

void TemplateMenuController::fillMenu(QMenu* menu, QWidget* target)
{
    menu->clear();
    static const QFileIconProvider icons;
    const QStringList templates = TemplateStore::templates();
    for (const auto& path : templates) {
        auto* action =
            addCommand(menu, QFileInfo(path).fileName(), PaneCommands::newFromTemplate, target, path);
        action->setIcon(icons.icon(QFileInfo(path)));
    }
    if (templates.isEmpty())
        menu->addAction(QStringLiteral("No Templates"))->setEnabled(false);
    menu->addSeparator();
    addCommand(menu, QStringLiteral("Save as Template"), PaneCommands::saveAsTemplate, target);
    addCommand(menu, QStringLiteral("Show Templates Folder"), PaneCommands::showTemplatesFolder, target);
}

} // namespace Pallesk
