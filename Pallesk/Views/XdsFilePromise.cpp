/*
 * Plays the receiving side of an X direct save drag on a private xcb connection. forDisplay finds
 * the window that owns the drag selection and reads the file name it offers; request writes the
 * target address into that window's property and asks for the conversion; receive waits for the
 * answer, checks the file and passes its path or an exception to the reader. request has to run
 * before receive, which otherwise reports a failure. The connection lives as long as the promise.
 */
#include "XdsFilePromise.h"

#include "CancellationToken.h"
#include "Error.h"
#include "FileNaming.h"
#include "LocalPath.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QSysInfo>
#include <QUrl>

#include <xcb/xcb.h>

#include <cstdlib>
#include <poll.h>
#include <sys/stat.h>

namespace Pallesk {

namespace {

// Replies and events from xcb are allocated with malloc and belong to the caller, so they need
// free and not delete.
struct Freer {
    void operator()(void* memory) const { std::free(memory); }
};
template <class T> using Reply = std::unique_ptr<T, Freer>;

// The atom is created if the server does not know it yet. This waits for one round trip, and a
// failed reply gives XCB_ATOM_NONE.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The length is in units of four bytes, so at most 16384 bytes are read. A missing property has
// format 0 and, like one that is not made of bytes, gives an empty array. With remove set, the
// server deletes the property once it has been read to its end.
QByteArray propertyBytes(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, bool remove)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, remove, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr));
    if (!reply || reply->format != 8)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

[[noreturn]] void failReceiving(const QString& name)
{
    throw GenericError(
        QStringLiteral("\u201C%1\u201D couldn\u2019t be received from the other application.").arg(name));
}

} // namespace

// Owns the connection and the requestor window. The source window belongs to the other application
// and is only referred to.
struct XdsFilePromise::Connection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t source = XCB_WINDOW_NONE;
    xcb_window_t requestor = XCB_WINDOW_NONE;
    xcb_atom_t selection = XCB_ATOM_NONE;
    xcb_atom_t directSave = XCB_ATOM_NONE;
    xcb_atom_t textPlain = XCB_ATOM_NONE;
    xcb_atom_t answer = XCB_ATOM_NONE;

    ~Connection()
    {
        if (!connection)
            return;
        if (requestor != XCB_WINDOW_NONE)
            xcb_destroy_window(connection, requestor);
        xcb_disconnect(connection);
    }
};

bool XdsFilePromise::isAvailable()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

std::unique_ptr<XdsFilePromise> XdsFilePromise::fromDrop(const QMimeData* data)
{
    if (!data || !isAvailable() || !data->formats().contains(QLatin1String(format)))
        return nullptr;
    return forDisplay(qgetenv("DISPLAY"));
}

std::unique_ptr<XdsFilePromise> XdsFilePromise::forDisplay(const QByteArray& displayName)
{
    auto connection = std::make_unique<Connection>();
    connection->connection = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), nullptr);
    xcb_connection_t* c = connection->connection;
    // xcb_connect does not return null on failure but a connection in an error state, which must
    // still be disconnected; the destructor of Connection does that on each early return.
    if (xcb_connection_has_error(c))
        return nullptr;
    connection->selection = internAtom(c, "XdndSelection");
    connection->directSave = internAtom(c, format);
    connection->textPlain = internAtom(c, "text/plain");
    connection->answer = internAtom(c, "PALLESK_XDS_ANSWER");
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, connection->selection), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return nullptr;
    connection->source = owner->owner;
    // The name is left in place here; request later replaces it with the address.
    const QByteArray suggested = propertyBytes(c, connection->source, connection->directSave, false);
    if (suggested.isEmpty())
        return nullptr;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return nullptr;
    // A selection is delivered to a window, so the connection needs one of its own. It is never
    // mapped and takes no drawing.
    connection->requestor = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, connection->requestor, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    return std::unique_ptr<XdsFilePromise>(
        new XdsFilePromise(std::move(connection), QString::fromUtf8(suggested)));
}

XdsFilePromise::XdsFilePromise(std::unique_ptr<Connection> connection, QString fileName)
    : m_connection(std::move(connection)), m_fileName(std::move(fileName))
{}

XdsFilePromise::~XdsFilePromise() = default;

void XdsFilePromise::request(const QString& folder)
{
    // Returns without a request; receive makes the same check and reports the name.
    if (!FileNaming::isUsableListedName(m_fileName))
        return;
    m_targetPath = folder + QLatin1Char('/') + m_fileName;
    const QByteArray address = "file://" + QUrl::toAce(QSysInfo::machineHostName()) +
                               LocalPath::toBytes(m_targetPath).toPercentEncoding("/");
    xcb_connection_t* c = m_connection->connection;
    // Written before the conversion is asked for, because the source reads the address when that
    // request reaches it. The server handles one connection's requests in order.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_connection->source, m_connection->directSave,
                        m_connection->textPlain, 8, uint32_t(address.size()), address.constData());
    xcb_convert_selection(c, m_connection->requestor, m_connection->selection, m_connection->directSave,
                          m_connection->answer, XCB_CURRENT_TIME);
    // xcb only buffers requests, so without this the source might not hear of them while receive
    // waits.
    xcb_flush(c);
    m_requested = true;
}

// Blocks until the source answers, the deadline passes or the job is cancelled. Failures of the
// exchange, cancellation included, reach the reader as an exception pointer and are not thrown to
// the caller.
void XdsFilePromise::receive(const Reader& reader)
{
    try {
        if (!FileNaming::isUsableListedName(m_fileName))
            throw GenericError(
                QStringLiteral("The promised file\u2019s name \u201C%1\u201D can\u2019t be used.")
                    .arg(m_fileName));
        if (!m_requested)
            failReceiving(m_fileName);
        xcb_connection_t* c = m_connection->connection;
        const QDeadlineTimer deadline(answerTimeoutMilliseconds);
        const CancellationToken token = CurrentCancellation::token();
        // Empty while waiting; false means an answer came but the file was not saved, which ends
        // the loop as well.
        std::optional<bool> answered;
        while (!answered) {
            token.throwIfCancelled();
            if (deadline.hasExpired() || xcb_connection_has_error(c))
                failReceiving(m_fileName);
            // Waits at most 100 milliseconds at a time, so cancellation and the deadline are
            // noticed soon even when the source stays silent.
            pollfd descriptor{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&descriptor, 1, 100);
            while (xcb_generic_event_t* raw = xcb_poll_for_event(c)) {
                Reply<xcb_generic_event_t> event(raw);
                // The high bit marks events sent by another client, as this one is, and has to be
                // masked off before comparing.
                if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                    continue;
                const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
                if (notify->requestor != m_connection->requestor)
                    continue;
                // No property means the source refused the conversion. Any answer but "S" counts
                // as failure too.
                answered = notify->property != XCB_ATOM_NONE &&
                           propertyBytes(c, m_connection->requestor, m_connection->answer, true) == "S";
            }
        }
        // The answer alone is not enough: the file must exist. lstat does not follow a link, so a
        // link at that path is seen as one and refused.
        struct stat status {};
        if (!*answered || ::lstat(LocalPath::toBytes(m_targetPath).constData(), &status) != 0 ||
            S_ISLNK(status.st_mode))
            failReceiving(m_fileName);
        reader(m_targetPath, nullptr);
    } catch (...) {
        reader(std::nullopt, std::current_exception());
    }
}

} // namespace Pallesk
