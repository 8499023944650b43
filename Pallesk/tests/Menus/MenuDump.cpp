/*
 * Turns live menus into plain text, one line per item. dumpMenuBar writes each top title flush
 * left and passes its menu to dumpMenu, which recurses into submenus one level deeper. Dumping
 * emits aboutToShow on each menu, so handlers run and may change the items before they are read.
 */
#include "MenuDump.h"

#include "MenuCommand.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

QString dumpMenu(const QMenu* menu, int depth)
{
    // Each menu validates its items as it opens.
    Q_EMIT const_cast<QMenu*>(menu)->aboutToShow();
    QString text;
    const QString indent(depth * 2, QLatin1Char(' '));
    for (auto* item : menu->actions()) {
        if (item->isSeparator()) {
            text += indent + QStringLiteral("-\n");
            continue;
        }
        QStringList fields{item->text()};
        fields << item->shortcut().toString(QKeySequence::PortableText);
        const auto object = Pallesk::MenuCommand::representedObject(item);
        const int tag = Pallesk::MenuCommand::tag(item);
        // A represented object wins over a tag, and tag 0 counts as none. An empty field keeps its
        // place, so an item with neither shortcut nor tag reads "Title |  |  | on".
        fields << (object.isValid() ? object.toString() : tag != 0 ? QString::number(tag) : QString());
        fields << (item->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"));
        if (item->isCheckable() && item->isChecked())
            fields << QStringLiteral("checked");
        while (fields.size() > 1 && fields.last().isEmpty())
            fields.removeLast();
        text += indent + fields.join(QStringLiteral(" | ")) + QLatin1Char('\n');
        if (auto* submenu = item->menu())
            text += dumpMenu(submenu, depth + 1);
    }
    return text;
}

QString dumpMenuBar(const QMenuBar* bar)
{
    QString text;
    for (auto* top : bar->actions()) {
        text += top->text() + QLatin1Char('\n');
        if (top->menu())
            text += dumpMenu(top->menu(), 1);
    }
    return text;
}
