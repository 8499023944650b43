/*
 * Creates menu items bound to a command and reads back what each carries, so that a command can
 * ask its sender for its object and tag.
 */
#include "MenuCommand.h"

#include "CommandRouter.h"

#include <QAction>
#include <QMenu>

namespace Pallesk::MenuCommand {

namespace {
const char* const tagProperty = "palleskMenuTag";
}

QAction* add(QMenu* menu, const QString& title, const QString& id, const QVariant& representedObject, int tag)
{
    auto* item = menu->addAction(title);
    item->setProperty(tagProperty, tag);
    return CommandRouter::shared().bind(item, id, representedObject, tag);
}

QVariant representedObject(const QAction* item)
{
    return item->data();
}

int tag(const QAction* item)
{
    // An item without the property gives an invalid QVariant, which toInt() turns into 0.
    return item->property(tagProperty).toInt();
}

QString action(const QAction* item)
{
    return CommandRouter::commandID(item);
}

} // namespace Pallesk::MenuCommand
