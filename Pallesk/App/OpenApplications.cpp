/*
 * Lists the applications that have windows on an X11 desktop and brings one of them forward. list
 * reads the window ids that the window manager publishes on the root window, drops special
 * windows, groups the rest by window class and takes names and icons from the desktop entries.
 * activate works from such a group and asks the window manager to switch to one of its windows.
 * Both use Qt's own X connection; without it list gives no value and activate returns false.
 */
#include "OpenApplications.h"

#include "DesktopApplications.h"

#include <QCollator>
#include <QGuiApplication>
#include <QHash>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace Pallesk::OpenApplications {

namespace {

// xcb allocates its replies with malloc, so they must be released with free, not delete.
struct Freer {
    void operator()(void* memory) const { std::free(memory); }
};
template <class T> using Reply = std::unique_ptr<T, Freer>;

xcb_connection_t* connection()
{
    // Null when Qt runs on a platform other than X11, such as Wayland.
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* c)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    // The 0 asks the server to create a missing atom, so XCB_ATOM_NONE comes back only when the
    // request fails.
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The property's value; none when the window has no such property (or is gone).
std::optional<QByteArray> property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name)
{
    // The length is counted in units of four bytes, so at most 262144 bytes of a value are read.
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16), nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE)
        return std::nullopt;
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

QList<quint32> windowList(const QByteArray& value)
{
    QList<quint32> windows;
    // xcb packs 32-bit items in four bytes each, and leftover bytes are dropped: a value of 10
    // bytes gives two ids.
    for (qsizetype offset = 0; offset + 4 <= value.size(); offset += 4) {
        quint32 window = 0;
        std::memcpy(&window, value.constData() + offset, 4);
        windows.append(window);
    }
    return windows;
}

// A window the user switches to: no window type, or a normal one.
bool isNormalWindow(xcb_connection_t* c, xcb_window_t window, xcb_atom_t typeAtom, xcb_atom_t normal)
{
    const auto types = property(c, window, typeAtom);
    if (!types)
        return true;
    const auto list = windowList(*types);
    // A window may list several types; the normal one counts at any place in the list.
    return list.isEmpty() || list.contains(normal);
}

// WM_CLASS holds the instance and the class, each ended by NUL; the class names the application.
QByteArray windowClass(xcb_connection_t* c, xcb_window_t window)
{
    const auto value = property(c, window, XCB_ATOM_WM_CLASS);
    if (!value)
        return {};
    const QList<QByteArray> parts = value->split('\0');
    // The bytes "xterm", NUL, "XTerm", NUL split into three parts, of which the second, XTerm, is
    // taken. Without a class the instance name stands in.
    return parts.size() >= 2 && !parts[1].isEmpty() ? parts[1] : parts.value(0);
}

std::optional<quint32> windowPid(xcb_connection_t* c, xcb_window_t window, xcb_atom_t pidAtom)
{
    const auto value = property(c, window, pidAtom);
    if (!value || value->size() < 4)
        return std::nullopt;
    quint32 pid = 0;
    std::memcpy(&pid, value->constData(), 4);
    return pid;
}

struct EntryFacts {
    QString name;
    QString icon;
};

// Desktop entries by the window class they announce (StartupWMClass) and by their id, both folded.
QHash<QString, EntryFacts> desktopEntriesByClass()
{
    QHash<QString, EntryFacts> byStartupClass;
    QHash<QString, EntryFacts> byID;
    DesktopApplications().forEachInstalledEntry([&](const QString& id, const QHash<QString, QString>& keys) {
        const EntryFacts facts{keys.value(QStringLiteral("Name")), keys.value(QStringLiteral("Icon"))};
        if (facts.name.isEmpty())
            return;
        const QString wmClass = keys.value(QStringLiteral("StartupWMClass")).toLower();
        // The first entry to announce a class keeps it, whereas the inserts by id below let a
        // later entry replace an earlier one.
        if (!wmClass.isEmpty() && !byStartupClass.contains(wmClass))
            byStartupClass.insert(wmClass, facts);
        QString base = id.toLower();
        if (base.endsWith(QLatin1String(".desktop")))
            base.chop(8);
        byID.insert(base, facts);
        // Entered under the last part of the id too: org.example.Viewer.desktop is found as
        // org.example.viewer and as viewer.
        byID.insert(base.section(u'.', -1), facts);
    });
    // Ids only fill the gaps, so an announced window class wins over an id of the same name.
    for (auto entry = byID.cbegin(); entry != byID.cend(); ++entry) {
        if (!byStartupClass.contains(entry.key()))
            byStartupClass.insert(entry.key(), entry.value());
    }
    return byStartupClass;
}

QIcon iconNamed(const QString& name)
{
    if (name.isEmpty())
        return {};
    // An icon is either the absolute path of an image file or a name to look up in the icon theme.
    if (name.startsWith(u'/'))
        return QIcon(name);
    return QIcon::fromTheme(name);
}

} // namespace

std::optional<QList<OpenApplication>> list()
{
    xcb_connection_t* c = connection();
    if (!c)
        return std::nullopt;
    const xcb_window_t root = rootWindow(c);
    const auto clients = property(c, root, atom(c, "_NET_CLIENT_LIST"));
    // No such property means that no window manager publishes its windows, which differs from an
    // empty list of applications.
    if (!clients)
        return std::nullopt;
    const xcb_atom_t typeAtom = atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t normal = atom(c, "_NET_WM_WINDOW_TYPE_NORMAL");
    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
    std::optional<quint32> active;
    // The size check guarantees that the list has a first element.
    if (const auto value = property(c, root, atom(c, "_NET_ACTIVE_WINDOW")); value && value->size() >= 4)
        active = windowList(*value).first();

    const auto entries = desktopEntriesByClass();
    const auto ownPid = quint32(::getpid());
    QList<OpenApplication> applications;
    for (const quint32 window : windowList(*clients)) {
        if (!isNormalWindow(c, window, typeAtom, normal))
            continue;
        const QByteArray wmClass = windowClass(c, window);
        if (wmClass.isEmpty())
            continue;
        auto found = std::find_if(applications.begin(), applications.end(),
                                  [&](const OpenApplication& app) { return app.windowClass == wmClass; });
        if (found == applications.end()) {
            OpenApplication application;
            application.windowClass = wmClass;
            const auto entry = entries.constFind(QString::fromUtf8(wmClass).toLower());
            application.name = entry != entries.constEnd() ? entry->name : QString::fromUtf8(wmClass);
            if (entry != entries.constEnd())
                application.icon = iconNamed(entry->icon);
            applications.append(application);
            // Appending may move the elements, so the iterator is taken anew.
            found = applications.end() - 1;
        }
        found->windows.append(window);
        if (active && *active == window)
            found->isActive = true;
        // A window without a process id gives no value, which never equals ownPid. One window of
        // this process is enough to mark the whole group.
        if (windowPid(c, window, pidAtom) == ownPid)
            found->isThisApplication = true;
    }
    QCollator collator;
    // Stable, so applications whose names compare equal keep the order in which their windows were
    // listed.
    std::stable_sort(applications.begin(), applications.end(),
                     [&](const OpenApplication& a, const OpenApplication& b) {
                         return collator.compare(a.name, b.name) < 0;
                     });
    return applications;
}

bool activate(const OpenApplication& application)
{
    xcb_connection_t* c = connection();
    if (!c || application.windows.isEmpty())
        return false;
    const xcb_window_t root = rootWindow(c);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    // The window manager lists its windows from the oldest to the newest, so the last is the one
    // opened most recently.
    message.window = application.windows.last();
    message.type = atom(c, "_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 2; // from a pager: the user asked for it
    message.data.data32[1] = XCB_CURRENT_TIME;
    // The message goes to the root window with these two masks because that is where the window
    // manager listens for such requests.
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // Without the flush the message could stay in xcb's buffer. The true below means that the
    // request was sent, not that the window came forward.
    xcb_flush(c);
    return true;
}

} // namespace Pallesk::OpenApplications
