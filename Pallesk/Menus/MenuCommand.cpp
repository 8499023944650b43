#include "MenuCommand.h"

#include <QAction>
#include <QMenu>

namespace Pallesk::MenuCommand {

namespace {
const char* actionProperty = "palleskAction";
}

QAction* add(QMenu* menu, const QString& title, const QString& action, const QVariant& data)
{
    auto* item = menu->addAction(title);
    item->setProperty(actionProperty, action);
    item->setData(data);
    return item;
}

QString action(const QAction* item)
{
    return item->property(actionProperty).toString();
}

} // namespace Pallesk::MenuCommand
