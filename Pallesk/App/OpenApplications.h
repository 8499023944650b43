#pragma once

#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QString>

#include <optional>

namespace Pallesk {

// One running application with windows on the desktop: the windows of one window class (WM_CLASS), named
// and pictured by its desktop entry, else by the class.
struct OpenApplication {
    QString name;
    QIcon icon;
    QByteArray windowClass;
    // Its normal windows, oldest first (the window manager's client list order).
    QList<quint32> windows;
    // It owns the active window.
    bool isActive = false;
    // The windows are this process's own.
    bool isThisApplication = false;
};

// The applications on the desktop, as the window manager lists their windows (EWMH's _NET_CLIENT_LIST and
// _NET_ACTIVE_WINDOW on X11). Main thread.
namespace OpenApplications {

// Sorted by name in the user's collation; none without X11 or a window manager that lists its clients.
[[nodiscard]] std::optional<QList<OpenApplication>> list();
// Asks the window manager to activate the application's newest window; false without X11 or windows.
bool activate(const OpenApplication& application);

} // namespace OpenApplications

} // namespace Pallesk
