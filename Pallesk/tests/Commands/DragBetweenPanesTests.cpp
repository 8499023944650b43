// Runs on a real X server (Xvfb, started by run-under-xvfb.sh): the pointer is driven with xdotool, so the
// drag goes through the desktop's drag and drop like a user's.
#include "BridgedPane.h"
#include "CommandsTestSupport.h"
#include "LocalFileSystemProvider.h"
#include "PaneDragAndDrop.h"
#include "TransferJob.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

// Drags a row from a local pane to a server-like one with a real pointer and follows the drop
// through the job to the file and the refreshed pane. The different provider is what makes the
// expected action a copy, although both folders share a volume.
TEST(DragBetweenPanesTest, DraggingARowToTheOtherPaneQueuesACopy)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through run-under-xvfb.sh)";
    const auto xdotool = QStandardPaths::findExecutable("xdotool");
    if (xdotool.isEmpty())
        GTEST_SKIP() << "xdotool is not installed";

    TemporaryFolder folder;
    folder.write("left/report.txt", "report");
    folder.makeFolder("right");
    TemporaryFolder settingsFolder;
    Defaults defaults(QStringLiteral("drag-test"), settingsFolder.path());
    FolderViewOptionsStore viewOptions(defaults);
    RecentFolderStore recentFolders(defaults);
    TestTransferQueue transfers;
    BridgedPane left(LocalFileSystemProvider::create(), folder.filePath("left"), defaults, viewOptions,
                     recentFolders, transfers.queue());
    BridgedPane right(makeServerLikeProvider(), folder.filePath("right"), defaults, viewOptions,
                      recentFolders, transfers.queue());
    ASSERT_TRUE(left.waitForRows(1));
    ASSERT_TRUE(right.waitForRows(0));
    // The windows must not overlap, or the drop could hit the wrong one: the left spans x from 0
    // to 400, the right starts at 450.
    left.window.setGeometry(0, 0, 400, 420);
    right.window.setGeometry(450, 0, 400, 420);
    // Screen positions are taken only once both windows are exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&left.window));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&right.window));

    const auto from = left.view->viewport()->mapToGlobal(
        left.view->visualRect(left.controller.model().index(0, 0)).center());
    // The pane has no rows, so this point near the lower edge is empty space and stands for the
    // shown folder.
    const auto to = right.view->viewport()->mapToGlobal(QPoint(40, right.view->viewport()->height() - 40));
    QProcess pointer;
    // The pause after each move gives the application time to handle it.
    const auto step = [&](const QPoint& at) {
        return QStringLiteral("mousemove %1 %2 sleep 0.1 ").arg(at.x()).arg(at.y());
    };
    QString script = step(from) + "mousedown 1 sleep 0.2 ";
    // Qt starts a drag only after the pressed pointer has moved some distance, so the way is cut
    // into eight parts: 400 pixels become steps of 50, and the eighth ends on the target.
    for (int index = 1; index <= 8; ++index)
        script += step(from + (to - from) * index / 8);
    script += step(to) + "mouseup 1";
    // Runs beside the test. Waiting for it here would stop the event loop that has to handle the
    // drag.
    pointer.start(xdotool, QProcess::splitCommand(script));

    EXPECT_TRUE(waitUntil([&] { return !transfers.queue().jobs().isEmpty(); }, 15000));
    pointer.waitForFinished(10000);
    ASSERT_EQ(transfers.queue().jobs().size(), 1);
    const auto* request = transfers.queue().jobs().first()->transferRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->kind, TransferKind::copy);
    EXPECT_EQ(request->sourceProvider->id(), "local");
    EXPECT_EQ(request->sourcePaths, QStringList{folder.filePath("left/report.txt")});
    EXPECT_EQ(request->destinationFolder, folder.filePath("right"));
    ASSERT_TRUE(transfers.waitUntilIdle());
    EXPECT_TRUE(exists(folder.filePath("right/report.txt")));
    // Nothing reloads the pane here; it has to notice the new file itself.
    EXPECT_TRUE(right.waitForRows(1)) << "the other pane shows what arrived";
    // The end of the drag has to clear the source pane's dragged paths.
    EXPECT_TRUE(left.bridge->dragAndDrop().draggedPaths().isEmpty());
}
