/*
 * Plays both ends of an X11 Direct Save drag against a private X server. DirectSaveSource acts as
 * the other application on its own connection and thread, while the test thread drives
 * XdsFilePromise through receiveFrom. The receiver puts a file address on the source's window and
 * asks for the selection; the source writes the file there and answers with a one-letter code. The
 * source must exist before the promise is created, since the promise is found through the owner of
 * the drag selection.
 */
#include "XdsFilePromise.h"

#include "Error.h"
#include "TemporaryFolder.h"
#include "ViewsTestFixtures.h"

#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <atomic>
#include <cstring>
#include <future>
#include <poll.h>
#include <thread>

using namespace Pallesk;

namespace {

// Creates the atom if the server doesn't know it yet. A failed reply gives XCB_ATOM_NONE, and the
// reply itself belongs to the caller and must be freed.
xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return value;
}

// The source side of a Direct Save drag, as another application would play it: it names a file on its
// window, owns the drag selection, and on the receiver's request writes the file where the receiver's
// address points and answers with the given code.
class DirectSaveSource {
public:
    DirectSaveSource(const QByteArray& display, const QByteArray& suggestedName, QByteArray answer,
                     bool writes)
        : m_answer(std::move(answer)), m_writes(writes)
    {
        m_connection = xcb_connect(display.constData(), nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        // Never shown: the window exists to hold the property and own the selection, so an
        // input-only one of a single pixel will do.
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        m_directSave = atom(m_connection, "XdndDirectSave0");
        const xcb_atom_t textPlain = atom(m_connection, "text/plain");
        // Holds the suggested name at first. The receiver later replaces it with the full address,
        // which answer() reads back from the same property.
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, m_directSave, textPlain, 8,
                            uint32_t(suggestedName.size()), suggestedName.constData());
        m_selection = atom(m_connection, "XdndSelection");
        xcb_set_selection_owner(m_connection, m_window, m_selection, XCB_CURRENT_TIME);
        // A round trip: the server has made this window the owner before anyone asks.
        free(xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_selection),
                                           nullptr));
        // Started last, because serve() uses the connection, window and atoms set up above from
        // the moment it runs.
        m_thread = std::thread([this] { serve(); });
    }

    ~DirectSaveSource()
    {
        // The order matters: the thread must see the flag and end before the connection it uses is
        // closed. Joining takes about 50 ms at most when idle, the length of one poll.
        m_stop = true;
        m_thread.join();
        xcb_disconnect(m_connection);
    }

    // The address the receiver wrote, once the request has been served.
    QByteArray address() const { return m_address.get_future().share().get(); }

private:
    void serve()
    {
        while (!m_stop) {
            // The timeout does two jobs: it lets the loop notice m_stop, and it has the queue
            // looked at again for events that xcb read in while waiting for a reply, which poll
            // can't see on the socket.
            pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&descriptor, 1, 50);
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                // The top bit marks events sent by another client; masking it off lets the type
                // compare equal either way.
                if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST)
                    answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
                free(event);
            }
        }
    }

    void answer(const xcb_selection_request_event_t& request)
    {
        // The address comes from the source's own window and not from the request. The length is
        // counted in units of four bytes, so up to 16384 bytes are read, and the property is left
        // in place.
        auto* reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, m_window, m_directSave, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
            nullptr);
        // Copies the bytes, since they lie inside the reply freed next.
        const QByteArray address(static_cast<const char*>(xcb_get_property_value(reply)),
                                 xcb_get_property_value_length(reply));
        free(reply);
        m_address.set_value(address);
        // The file is closed at the end of this block, before the answer goes out, so a receiver
        // told of success finds the complete contents.
        if (m_writes) {
            // Parsing as a URL undoes the percent-encoding: "Holiday%20photo.jpg" is written as
            // "Holiday photo.jpg".
            QFile file(QUrl::fromEncoded(address).path());
            file.open(QIODevice::WriteOnly);
            file.write("promised contents");
        }
        // Stored on the receiver's window before the notification, which is its cue to read the
        // property.
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                            XCB_ATOM_STRING, 8, uint32_t(m_answer.size()), m_answer.constData());
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = request.property;
        notify.time = request.time;
        xcb_send_event(m_connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notify));
        // Without a flush the answer could stay in the client's buffer while the receiver waits
        // for it.
        xcb_flush(m_connection);
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
    xcb_atom_t m_directSave = 0;
    xcb_atom_t m_selection = 0;
    QByteArray m_answer;
    bool m_writes;
    // Set by the test thread and read by the serving thread.
    std::atomic<bool> m_stop{false};
    // Carries the address between the threads. It takes one value and gives out one future, so a
    // source serves a single request and address() is called once. It is mutable because that call
    // is const.
    mutable std::promise<QByteArray> m_address;
    std::thread m_thread;
};

struct Outcome {
    std::optional<QString> path;
    QString error;
};

// The callback refers to local variables, so receive() has to call it before returning. Counting
// the calls checks that it happens exactly once, on success and on failure alike.
Outcome receiveFrom(XdsFilePromise& promise, const QString& folder)
{
    promise.request(folder);
    Outcome outcome;
    int calls = 0;
    promise.receive([&](std::optional<QString> path, std::exception_ptr error) {
        ++calls;
        outcome.path = path;
        if (error) {
            // An exception_ptr can't be looked into directly; rethrowing it is the way to its
            // message.
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                outcome.error = errorDescription(e);
            }
        }
    });
    EXPECT_EQ(calls, 1);
    return outcome;
}

} // namespace

class XdsFilePromiseTest : public ::testing::Test {
protected:
    // The server is a member and has already been tried when this runs. Skipping here keeps the
    // test body from running.
    void SetUp() override
    {
        if (!display.isRunning())
            GTEST_SKIP() << "Xvfb is needed for the X11 drag protocol";
    }

    Testing::VirtualDisplay display;
    Testing::TemporaryFolder folder;
};

TEST_F(XdsFilePromiseTest, TheSourceWritesTheNamedFileIntoTheDropFolder)
{
    DirectSaveSource source(display.name(), "Holiday photo.jpg", "S", true);
    auto promise = XdsFilePromise::forDisplay(display.name());
    ASSERT_TRUE(promise);
    EXPECT_EQ(promise->fileName(), "Holiday photo.jpg");
    EXPECT_EQ(promise->fileCount(), 1);
    const Outcome outcome = receiveFrom(*promise, folder.path());
    EXPECT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
    ASSERT_TRUE(outcome.path);
    EXPECT_EQ(*outcome.path, folder.filePath("Holiday photo.jpg"));
    QFile written(*outcome.path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "promised contents");
    // The address names this host and the file, percent-encoded.
    const QUrl address = QUrl::fromEncoded(source.address());
    EXPECT_EQ(address.scheme(), "file");
    EXPECT_FALSE(address.host().isEmpty());
    EXPECT_EQ(address.path(), folder.filePath("Holiday photo.jpg"));
}

TEST_F(XdsFilePromiseTest, AFailedOrEmptyAnswerIsAnErrorNamingTheFile)
{
    struct Case {
        const char* answer;
        bool writes;
    };
    // The last case claims success without writing anything, so the receiver must look for the
    // file and not trust the code alone. All three end in the same message.
    for (const Case& c : {Case{"E", false}, Case{"F", false}, Case{"S", false}}) {
        Testing::VirtualDisplay server; // one drag per display, as in a session
        DirectSaveSource source(server.name(), "report.pdf", c.answer, c.writes);
        auto promise = XdsFilePromise::forDisplay(server.name());
        ASSERT_TRUE(promise);
        const Outcome outcome = receiveFrom(*promise, folder.path());
        EXPECT_FALSE(outcome.path) << c.answer;
        EXPECT_EQ(outcome.error,
                  "\u201Creport.pdf\u201D couldn\u2019t be received from the other application.")
            << c.answer;
    }
}

TEST_F(XdsFilePromiseTest, ANameThatIsNoSingleComponentIsNeverWritten)
{
    for (const char* name : {"../escape.txt", "..", "a/b"}) {
        Testing::VirtualDisplay server;
        // This source would write wherever it is told and report success, so the refusal has to
        // come from the receiver.
        DirectSaveSource source(server.name(), name, "S", true);
        auto promise = XdsFilePromise::forDisplay(server.name());
        ASSERT_TRUE(promise) << name;
        const Outcome outcome = receiveFrom(*promise, folder.path());
        EXPECT_FALSE(outcome.path) << name;
        EXPECT_FALSE(outcome.error.isEmpty()) << name;
    }
    // Looks beside the drop folder, where "../escape.txt" would have landed.
    EXPECT_FALSE(QFile::exists(folder.filePath("../escape.txt")));
}

TEST_F(XdsFilePromiseTest, NoDragSourceMeansNoPromise)
{
    // The server is running here, but no window owns the drag selection.
    EXPECT_FALSE(XdsFilePromise::forDisplay(display.name()));
}
