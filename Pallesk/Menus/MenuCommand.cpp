#include "MenuCommand.h"

#include "CommandRouter.h"

#include <QAction>
#include <QMenu>

namespace Pallesk::MenuCommand {

QAction* add(QMenu* menu, const QString& title, const QString& id, const QVariant& representedObject, int tag)
{
    auto* item = menu->addAction(title);
    item->setData(representedObject.isValid() ? representedObject : QVariant(tag));
    return CommandRouter::shared().bind(item, id, representedObject, tag);
}

QString action(const QAction* item)
{
    return CommandRouter::commandID(item);
}

} // namespace Pallesk::MenuCommand
