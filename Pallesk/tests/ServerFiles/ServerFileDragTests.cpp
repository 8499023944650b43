// Runs on a real X server (Xvfb, started by run-under-xvfb.sh): a server file is dragged with xdotool from a
// pane showing apache's WebDAV folder to a second window that receives it the way other programs do, through
// X Direct Save (our own receiver, XdsFilePromise, on a connection of its own to the X server).
#include "BridgedPane.h"
#include "CommandsTestSupport.h"
#include "ServerFilesTestSupport.h"
#include "XdsFilePromise.h"

#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// A window of another program, as far as the drag can tell: it only knows X Direct Save.
class Receiver : public QWidget {
public:
    // Without setAcceptDrops Qt would deliver no drag or drop events to this widget.
    explicit Receiver(QString folder) : m_folder(std::move(folder)) { setAcceptDrops(true); }
    ~Receiver() override
    {
        // The thread uses this object's members, and destroying a std::thread that is still
        // joinable ends the program, so it has to be joined first.
        if (m_reading.joinable())
            m_reading.join();
    }

    QStringList formats;
    // Guards received and failure once the reading thread runs; formats is set before that thread
    // starts.
    std::mutex mutex;
    std::optional<QString> received;
    QString failure;

protected:
    // Qt sends the later move and drop events only to a widget that accepted the drag when it
    // entered.
    void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override
    {
        formats = event->mimeData()->formats();
        // Shared ownership lets the closure below keep the promise alive after the drop event and
        // its MIME data are gone.
        std::shared_ptr<XdsFilePromise> promise = XdsFilePromise::fromDrop(event->mimeData());
        if (!promise) {
            failure = "no promise";
            return;
        }
        promise->request(m_folder);
        event->acceptProposedAction();
        // The pane that delivers the file lives in this same process, so waiting inside the drop
        // handler would block the event loop that has to serve it. The wait therefore gets its own
        // thread.
        m_reading = std::thread([this, promise] {
            promise->receive([this](std::optional<QString> path, std::exception_ptr error) {
                std::lock_guard lock(mutex);
                if (path)
                    received = *path;
                else
                    failure = errorDescription(error);
            });
        });
    }

private:
    QString m_folder;
    std::thread m_reading;
};

} // namespace

TEST(ServerFileDragTest, AServerFileDroppedOnAnotherProgramArrivesThroughXDirectSave)
{
    // Another Qt platform skips the test, whereas a missing xdotool on an X server fails it.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through run-under-xvfb.sh)";
    const auto xdotool = QStandardPaths::findExecutable("xdotool");
    ASSERT_FALSE(xdotool.isEmpty()) << "xdotool is not installed";

    auto server = connectWebDAV(webDAVServer(), WebDAVRealm::anonymous);
    putFile(*server, "/drag/promised.txt", "promised bytes");
    TemporaryFolder folder;
    // These helpers are declared before the pane that uses them, so they are destroyed after it.
    Defaults defaults(QStringLiteral("drag-test"), folder.filePath("settings"));
    FolderViewOptionsStore viewOptions(defaults);
    RecentFolderStore recentFolders(defaults);
    TestTransferQueue transfers;
    BridgedPane pane(server, "/drag", defaults, viewOptions, recentFolders, transfers.queue());
    // The listing arrives later than the constructor returns; selecting row 0 and asking for its
    // rectangle need the row to be there.
    ASSERT_TRUE(pane.waitForRows(1));
    Receiver receiver(folder.makeFolder("received"));
    // Side by side without overlap, the pane up to x 399 and the receiver from x 450, so the drag
    // ends on the receiver alone.
    pane.window.setGeometry(0, 0, 400, 420);
    receiver.setGeometry(450, 0, 400, 420);
    receiver.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane.window));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&receiver));
    pane.controller.selectRows({0});

    const auto from = pane.view->viewport()->mapToGlobal(
        pane.view->visualRect(pane.controller.model().index(0, 0)).center());
    const auto to = receiver.mapToGlobal(QPoint(200, 200));
    QString script =
        QStringLiteral("mousemove %1 %2 sleep 0.1 mousedown 1 sleep 0.2 ").arg(from.x()).arg(from.y());
    // Moves in eight steps with the button held instead of one jump, so that the pane notices a
    // drag and the receiver sees it enter and move before the release. Over a distance of 400
    // pixels each step is 50, and index 8 lands exactly on the target.
    for (int index = 1; index <= 8; ++index) {
        const QPoint at = from + (to - from) * index / 8;
        script += QStringLiteral("mousemove %1 %2 sleep 0.1 ").arg(at.x()).arg(at.y());
    }
    script += QStringLiteral("mouseup 1");
    QProcess pointer;
    // Started without waiting for it, because the test's event loop must keep running to handle
    // the pointer events xdotool creates.
    pointer.start(xdotool, QProcess::splitCommand(script));

    // Ends on success or on failure, so a refused drop is reported at once instead of after the
    // full 30 seconds.
    ASSERT_TRUE(waitUntil(
        [&] {
            std::lock_guard lock(receiver.mutex);
            return receiver.received.has_value() || !receiver.failure.isEmpty();
        },
        30000));
    pointer.waitForFinished(10000);
    EXPECT_TRUE(receiver.formats.contains("XdndDirectSave0")) << receiver.formats.join(", ").toStdString();
    EXPECT_TRUE(receiver.formats.contains("com.wexfold.Pallesk.server-item-path"));
    // Declared after receiver, so the lock is released before the receiver's destructor joins its
    // thread.
    std::lock_guard lock(receiver.mutex);
    ASSERT_TRUE(receiver.received) << receiver.failure.toStdString();
    EXPECT_EQ(*receiver.received, folder.filePath("received/promised.txt"));
    QFile file(*receiver.received);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "promised bytes");
    ASSERT_EQ(transfers.queue().jobs().size(), 1) << "the download is a job of the queue";
}
