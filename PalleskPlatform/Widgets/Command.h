#pragma once

#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <optional>

namespace Pallesk {

// One command on its way to a responder: the action's id ("goBack", "arrangeBy" ...) and what the sender
// carried with it. Menus, toolbars, shortcuts and views all send commands this way; none names a target.
struct Command {
    QString id;
    // The sender's represented object (a path for "goToLocation", a sort field for "arrangeBy" ...).
    QVariant representedObject;
    int tag = 0;
    // The chosen segment of a segmented sender ("switchViewMode").
    std::optional<int> selectedIndex;
    // The text of a text-field sender ("filterFromToolbar").
    QString stringValue;
    // The widget or action that sent the command, when there is one.
    QPointer<QObject> sender;
};

} // namespace Pallesk

Q_DECLARE_METATYPE(Pallesk::Command)
