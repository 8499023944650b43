// File › Eject on a real FUSE mount (a squashfs image mounted by squashfuse in the home folder) in a window
// opened as at launch, with the launch's mount-table and unmount watchers running.
#include "MountTable.h"
#include "MountTableWatcher.h"
#include "NotificationCenter.h"
#include "ProcessRunner.h"
#include "QueuedCalls.h"
#include "SettledJobs.h"
#include "WindowScene.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

bool isMounted(const QString& mountPoint)
{
    const QByteArray point = QFile::encodeName(mountPoint);
    for (const auto& entry : MountTable::current()) {
        if (entry.mountPoint == point)
            return true;
    }
    return false;
}

// A watcher of the mount table of the test's own: once it has reported that the point is gone, the
// window's watcher has had that report too, and what it made of it has run once the queued calls ran.
class UnmountWitness {
public:
    explicit UnmountWitness(QString mountPoint) : m_point(QFile::encodeName(mountPoint))
    {
        EXPECT_TRUE(m_watcher.start());
    }

    [[nodiscard]] bool waitUntilReported()
    {
        const auto gone = [&] {
            const auto entries = m_watcher.entries();
            return std::none_of(entries.begin(), entries.end(),
                                [&](const MountTableEntry& entry) { return entry.mountPoint == m_point; });
        };
        return QTest::qWaitFor(gone, 30000) && runQueuedCalls();
    }

private:
    QByteArray m_point;
    MountTableWatcher m_watcher;
};

// An image holding "a.txt" mounted at ~/Image for the test's span. FUSE is required where
// PALLESK_REQUIRE_FUSE=1 (CI); elsewhere the test skips without it.
class EjectInWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString squashfuse = QStandardPaths::findExecutable("squashfuse");
        const QString mksquashfs = QStandardPaths::findExecutable("mksquashfs");
        fusermount = QStandardPaths::findExecutable("fusermount3");
        const bool required = qEnvironmentVariableIntValue("PALLESK_REQUIRE_FUSE") == 1;
        if (squashfuse.isEmpty() || mksquashfs.isEmpty() || fusermount.isEmpty() ||
            !QFile::exists("/dev/fuse")) {
            if (required)
                FAIL() << "squashfuse, mksquashfs, fusermount3 and /dev/fuse are required";
            GTEST_SKIP() << "no FUSE here";
        }
        content.write("a.txt", "alpha");
        const QByteArray image = QFile::encodeName(images.filePath("image.sqfs"));
        ASSERT_TRUE(ProcessRunner::run(QFile::encodeName(mksquashfs),
                                       {QFile::encodeName(content.path()), image, "-quiet", "-noappend"})
                        .succeeded());
        mountPoint = QDir::homePath() + "/Image";
        ASSERT_TRUE(QDir().mkpath(mountPoint));
        const auto mounted =
            ProcessRunner::run(QFile::encodeName(squashfuse), {image, QFile::encodeName(mountPoint)});
        if (!mounted.succeeded()) {
            if (required)
                FAIL() << mounted.errorOutputText().toStdString();
            GTEST_SKIP() << "squashfuse cannot mount here: " << mounted.errorOutputText().toStdString();
        }
        ASSERT_TRUE(isMounted(mountPoint));
    }

    void TearDown() override
    {
        if (!mountPoint.isEmpty() && isMounted(mountPoint))
            (void)ProcessRunner::run(QFile::encodeName(fusermount),
                                     {"-u", "-z", QFile::encodeName(mountPoint)});
        if (!mountPoint.isEmpty())
            QDir().rmdir(mountPoint);
    }

    // The left pane shows the mounted image.
    void showImage(WindowScene& scene) const
    {
        scene.leftPane().controller().navigate(mountPoint, NavigationIntent::visit());
        ASSERT_TRUE(scene.waitForNames(scene.leftPane(), {"a.txt"}));
    }

    bool unmountElsewhere() const
    {
        return ProcessRunner::run(QFile::encodeName(fusermount), {"-u", QFile::encodeName(mountPoint)})
            .succeeded();
    }

    TemporaryFolder content;
    TemporaryFolder images;
    QString fusermount;
    QString mountPoint;
};

// Records each announcement's path, and whether the volume was still mounted when it came.
struct Announcements {
    explicit Announcements(const QString& mountPoint)
    {
        NotificationCenter::shared().observe(Notifications::volumeWillUnmount, &receiver,
                                             [this, mountPoint](const Notification& n) {
                                                 paths.append(n.userInfo.value("path").toString());
                                                 whileMounted.append(isMounted(mountPoint));
                                             });
    }
    QObject receiver;
    QStringList paths;
    QList<bool> whileMounted;
};

QMessageBox* visibleAlert(QWidget* window)
{
    for (auto* box : window->findChildren<QMessageBox*>()) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

TEST_F(EjectInWindowTest, FileEjectAnnouncesTheVolumeFirstAndThePaneGoesHome)
{
    WindowScene scene;
    showImage(scene);
    Announcements announced(mountPoint);
    UnmountWitness witness(mountPoint);
    // The window title names the volume by the same rule as the Eject item.
    EXPECT_TRUE(QTest::qWaitFor([&] { return scene.window->windowTitle() == "Image — Image"; }, 30000))
        << scene.window->windowTitle().toStdString();

    QAction* eject = scene.menuItem(QStringList{"File", "Eject “Image”"});
    ASSERT_NE(eject, nullptr);
    ASSERT_TRUE(eject->isEnabled());
    eject->trigger();
    EXPECT_EQ(announced.paths, QStringList{mountPoint}) << "at once, without a final slash";
    EXPECT_EQ(announced.whileMounted, QList<bool>{true}) << "before the unmount";

    ASSERT_TRUE(QTest::qWaitFor([&] { return !isMounted(mountPoint); }, 30000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return scene.leftPane().controller().currentPath() == QDir::homePath(); }, 30000));
    ASSERT_TRUE(witness.waitUntilReported());
    ASSERT_TRUE(settleJobs()); // the eject's end has landed
    EXPECT_EQ(announced.paths.size(), 1) << "the unmount watcher knows it was ours";
    EXPECT_EQ(visibleAlert(scene.window), nullptr);
}

TEST_F(EjectInWindowTest, AHeldFileFailsTheEjectAndTheVolumeGoingLaterIsAnnounced)
{
    WindowScene scene;
    showImage(scene);
    Announcements announced(mountPoint);
    QFile held(mountPoint + "/a.txt");
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));

    QAction* eject = scene.menuItem(QStringList{"File", "Eject “Image”"});
    ASSERT_NE(eject, nullptr);
    eject->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return visibleAlert(scene.window) != nullptr; }, 30000));
    EXPECT_EQ(visibleAlert(scene.window)->text(), "“Image” couldn’t be ejected.");
    EXPECT_TRUE(isMounted(mountPoint));
    EXPECT_EQ(announced.paths, QStringList{mountPoint});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return scene.leftPane().controller().currentPath() == QDir::homePath(); }, 30000))
        << "the pane let go of it";
    visibleAlert(scene.window)->close();

    held.close();
    announced.paths.clear();
    UnmountWitness witness(mountPoint);
    ASSERT_TRUE(unmountElsewhere());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !announced.paths.isEmpty(); }, 30000))
        << "a failed eject must not hide a later unmount";
    ASSERT_TRUE(witness.waitUntilReported());
    EXPECT_EQ(announced.paths, QStringList{mountPoint}) << "once";
}

// What a pane started in the folder (say a Git status read) can still be running when the eject begins; it
// lets go a moment after the announcement, and the eject still succeeds.
TEST_F(EjectInWindowTest, AHolderThatLetsGoSoonAfterTheAnnouncementDoesNotFailTheEject)
{
    WindowScene scene;
    showImage(scene);
    QProcess holder;
    holder.setWorkingDirectory(mountPoint);
    QObject receiver;
    NotificationCenter::shared().observe(Notifications::volumeWillUnmount, &receiver,
                                         [&](const Notification&) {
                                             holder.start("sleep", {"0.6"});
                                             holder.waitForStarted();
                                         });

    QAction* eject = scene.menuItem(QStringList{"File", "Eject “Image”"});
    ASSERT_NE(eject, nullptr);
    eject->trigger();
    ASSERT_EQ(holder.state(), QProcess::Running);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isMounted(mountPoint); }, 30000));
    EXPECT_EQ(visibleAlert(scene.window), nullptr);
    holder.waitForFinished();
}

} // namespace
