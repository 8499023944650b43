/*
 * Hands a dragged file over through raw X11 calls. offer() keeps a copy of the dragged data and,
 * one event loop turn later, publishName() writes the file's name onto the window that owns the
 * drag selection. The receiver's request then arrives in nativeEventFilter(), which reads the
 * address back from that same property, passes it through targetPath() and starts the copy;
 * answer() replies at once on a refusal, otherwise when the copy reports its end. m_offer is the
 * state these steps share, and without it requests are left to Qt.
 */
#include "XdsFileSource.h"

#include "FileNaming.h"
#include "LocalPath.h"
#include "ServerFilePromiseProvider.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace Pallesk {

namespace {

// xcb replies are allocated with malloc and belong to the caller, so they need free() rather than
// delete.
struct Freer {
    void operator()(void* memory) const { std::free(memory); }
};
template <class T> using Reply = std::unique_ptr<T, Freer>;

xcb_connection_t* qtConnection()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The 0 asks the server to create the atom when it doesn't exist yet. Waiting for the reply is a
// round trip to the server, and a failed one gives XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 4096 counts units of four bytes, so at most 16384 bytes are read and a longer value is cut.
// A missing property has format 0 and therefore comes back empty, like one that isn't made of
// bytes.
QByteArray property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr));
    if (!reply || reply->format != 8)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

// The fields of a selection request, copied out of the event because the answer may be sent long
// after the event's memory is gone.
struct Request {
    xcb_window_t requestor;
    xcb_atom_t selection;
    xcb_atom_t target;
    xcb_atom_t property;
    xcb_timestamp_t time;
};

// The receiver's answer: "S" in the asked property, then the notification.
void answer(const Request& request, bool saved)
{
    xcb_connection_t* c = qtConnection();
    if (!c)
        return;
    // Older receivers may leave the property empty; the X convention is then to use the target
    // atom as the property's name.
    const xcb_atom_t into = request.property != XCB_ATOM_NONE ? request.property : request.target;
    const char* text = saved ? "S" : "E";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, into, XCB_ATOM_STRING, 8, 1, text);
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = into;
    xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    // The answer can come from a finished copy, outside any other X traffic, so the buffered
    // requests are pushed out here instead of waiting for the next flush.
    xcb_flush(c);
}

} // namespace

// Held by a shared pointer so that the delayed publishName() call can tell whether its own offer
// is still the current one.
struct XdsFileSource::Offer {
    std::unique_ptr<ServerFilePromiseProvider> promise;
    xcb_window_t owner = XCB_WINDOW_NONE;
};

bool XdsFileSource::isAvailable()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

XdsFileSource& XdsFileSource::shared()
{
    // Made and installed as an event filter once, on the first call, and never deleted. qApp must
    // exist by then.
    static XdsFileSource* source = [] {
        auto* made = new XdsFileSource;
        qApp->installNativeEventFilter(made);
        return made;
    }();
    return *source;
}

XdsFileSource::XdsFileSource() = default;
XdsFileSource::~XdsFileSource() = default;

void XdsFileSource::offer(const ServerFilePromiseProvider& data)
{
    auto offer = std::make_shared<Offer>();
    offer->promise = data.copy();
    m_offer = offer;
    // The drag takes the selection as it starts; the name goes to its owner on the drag's first turn.
    QTimer::singleShot(0, qApp, [this, weak = std::weak_ptr<Offer>(offer)] {
        // A newer drag may have replaced the offer before this turn; its own timer publishes its
        // name.
        if (weak.lock() == m_offer)
            publishName();
    });
}

void XdsFileSource::publishName()
{
    xcb_connection_t* c = qtConnection();
    if (!c || !m_offer || m_offer->promise->items().isEmpty())
        return;
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom(c, "XdndSelection")), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return;
    m_offer->owner = owner->owner;
    // The property holds a single name, so the first item stands for the drag.
    const QByteArray name = m_offer->promise->items().first().name.toUtf8();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, owner->owner, atom(c, format), atom(c, "text/plain"), 8,
                        uint32_t(name.size()), name.constData());
    xcb_flush(c);
}

// For an address with the path /home/a/My%20Notes.txt, the folder checked is "/home/a", the name
// "My Notes.txt", and the decoded path is returned. The file itself needn't exist.
std::optional<QString> XdsFileSource::targetPath(const QByteArray& address)
{
    const QUrl url(QString::fromUtf8(address), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("file"))
        return std::nullopt;
    const QString host = url.host();
    // An address without a host means this computer, as do "localhost" and the machine's own name
    // in any case.
    if (!host.isEmpty() && host != QLatin1String("localhost") &&
        host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // The path as bytes: the address percent-encodes names that are not UTF-8.
    const QByteArray encodedPath = url.path(QUrl::FullyEncoded).toLatin1();
    const QString path = LocalPath::fromBytes(QByteArray::fromPercentEncoding(encodedPath));
    const auto slash = path.lastIndexOf(QLatin1Char('/'));
    if (!path.startsWith(QLatin1Char('/')) || slash < 0)
        return std::nullopt;
    const QString name = path.mid(slash + 1);
    // For "/notes.txt" the last slash is at 0 and left(0) would be empty, so the root folder is
    // named outright.
    const QString folder = slash == 0 ? QStringLiteral("/") : path.left(slash);
    if (!FileNaming::isUsableListedName(name))
        return std::nullopt;
    struct stat status {};
    if (::stat(LocalPath::toBytes(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return std::nullopt;
    return path;
}

// Returning true keeps the event from Qt, and that happens just when answer() has been or will be
// called. Other events go on to Qt untouched.
bool XdsFileSource::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !m_offer)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client; masking it off leaves the event's type.
    if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST)
        return false;
    xcb_connection_t* c = qtConnection();
    if (!c)
        return false;
    const auto* raw = reinterpret_cast<const xcb_selection_request_event_t*>(event);
    if (raw->selection != atom(c, "XdndSelection") || raw->target != atom(c, format))
        return false;
    const Request request{raw->requestor, raw->selection, raw->target, raw->property, raw->time};
    // If the receiver never wrote an address, the property still holds the plain name from
    // publishName(), which has no "file" scheme and is refused.
    const auto path = targetPath(property(c, raw->owner, atom(c, format)));
    if (!path) {
        answer(request, false);
        return true;
    }
    const auto slash = path->lastIndexOf(QLatin1Char('/'));
    const QString folder = slash == 0 ? QStringLiteral("/") : path->left(slash);
    // The request is captured by value for the later answer. A null error means the file was
    // saved.
    m_offer->promise->writePromise(folder, path->mid(slash + 1),
                                   [request](std::exception_ptr error) { answer(request, !error); });
    return true;
}

} // namespace Pallesk
