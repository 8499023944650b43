// Runs on a real X server (Xvfb, started by run-under-xvfb.sh): the pointer is driven with xdotool, so the
// drag goes through the desktop's drag and drop like a user's.
#include "CommandsTestSupport.h"
#include "DragPane.h"
#include "LocalFileSystemProvider.h"
#include "TransferJob.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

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
    TestTransferQueue transfers;
    DragPane left(LocalFileSystemProvider::create(), folder.filePath("left"), transfers.queue());
    DragPane right(makeServerLikeProvider(), folder.filePath("right"), transfers.queue());
    left.host.window()->setGeometry(0, 0, 320, 420);
    right.host.window()->setGeometry(400, 0, 320, 420);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(left.host.window()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(right.host.window()));

    const auto from = left.view->viewport()->mapToGlobal(
        left.view->visualRect(left.model.index(left.row("report.txt"), 0)).center());
    const auto to = right.view->viewport()->mapToGlobal(QPoint(40, right.view->viewport()->height() - 40));
    QProcess pointer;
    const auto step = [&](const QPoint& at) { return QStringLiteral("mousemove %1 %2 sleep 0.1 ").arg(at.x()).arg(at.y()); };
    QString script = step(from) + "mousedown 1 sleep 0.2 ";
    for (int index = 1; index <= 8; ++index)
        script += step(from + (to - from) * index / 8);
    script += step(to) + "mouseup 1";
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
    EXPECT_TRUE(left.dragAndDrop.draggedPaths().isEmpty());
}
