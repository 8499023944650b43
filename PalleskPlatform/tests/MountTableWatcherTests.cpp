/*
 * Runs a MountTableWatcher against real mounts, made in a mount namespace that belongs to one
 * helper thread. The test thread passes each mount, unmount and watcher start to that thread as a
 * step, then waits in its own event loop for the signal. Without root or a private namespace the
 * mounting test is skipped, so it never touches the mounts of the system.
 */
#include "MountTableWatcher.h"

#include "TemporaryFolder.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace Pallesk;

namespace {

// A thread with a private mount namespace that runs the steps it is given, one at a time; run() waits for
// each step. Its mounts are seen by no other process and vanish with it.
class NamespaceThread {
public:
    NamespaceThread()
        : m_thread([this] {
              // Unsharing alone isn't enough: where "/" is a shared mount, new mounts would still
              // propagate to the original namespace until the whole tree is made private.
              m_private = ::unshare(CLONE_NEWNS) == 0 &&
                          ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
              loop();
          })
    {
        // The empty step returns only once the thread has reached loop(), so m_private is set by
        // then and isPrivate() can read it without the lock.
        run([] {});
    }
    ~NamespaceThread()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    [[nodiscard]] bool isPrivate() const { return m_private; }

    // The step must not be empty, since an empty m_step means "done". It runs with m_mutex held,
    // so a step that calls run() itself would deadlock.
    void run(std::function<void()> step)
    {
        std::unique_lock lock(m_mutex);
        m_step = std::move(step);
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_step; });
    }

private:
    void loop()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stopping || m_step; });
            if (m_stopping)
                return;
            m_step();
            m_step = nullptr;
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_step;
    bool m_stopping = false;
    bool m_private = false;
    // Declared last, so the mutex, the condition variable and the flags exist before the thread
    // starts to use them.
    std::thread m_thread;
};

bool hasMountPoint(const QList<MountTableEntry>& entries, const QString& path)
{
    return std::any_of(entries.begin(), entries.end(),
                       [&](const MountTableEntry& entry) { return entry.mountPoint == path.toUtf8(); });
}

} // namespace

TEST(MountTableWatcherTest, ReportsMountsAndUnmountsUntilStopped)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting needs root";
    NamespaceThread space;
    if (!space.isPrivate())
        GTEST_SKIP() << "no private mount namespace here";
    const Testing::TemporaryFolder folder;
    const QString point = folder.makeFolder(QStringLiteral("point"));

    MountTableWatcher watcher;
    bool started = false;
    // /proc/thread-self names the thread that opens it, so start() has to run as a step; called
    // from the test thread it would open the table of the wrong namespace.
    space.run([&] { started = watcher.start(QStringLiteral("/proc/thread-self/mountinfo")); });
    ASSERT_TRUE(started);
    EXPECT_FALSE(watcher.start()) << "a running watcher is not started twice";
    EXPECT_FALSE(hasMountPoint(watcher.entries(), point));
    QSignalSpy reports(&watcher, &MountTableWatcher::mountsChanged);

    int result = -1;
    space.run([&] { result = ::mount("tmpfs", point.toUtf8().constData(), "tmpfs", 0, "size=1m"); });
    ASSERT_EQ(result, 0);
    ASSERT_TRUE(reports.wait(30000));
    // The signal carries the new table as its first argument, and entries() must agree with it.
    EXPECT_TRUE(hasMountPoint(reports.last().at(0).value<QList<MountTableEntry>>(), point));
    EXPECT_TRUE(hasMountPoint(watcher.entries(), point));

    reports.clear();
    space.run([&] { result = ::umount(point.toUtf8().constData()); });
    ASSERT_EQ(result, 0);
    ASSERT_TRUE(reports.wait(30000));
    EXPECT_FALSE(hasMountPoint(watcher.entries(), point));

    watcher.stop();
    EXPECT_FALSE(watcher.isRunning());
    reports.clear();
    // A watcher still running reports the next mount; once it has, the stopped one would have too.
    MountTableWatcher witness;
    space.run([&] { started = witness.start(QStringLiteral("/proc/thread-self/mountinfo")); });
    ASSERT_TRUE(started);
    QSignalSpy witnessed(&witness, &MountTableWatcher::mountsChanged);
    space.run([&] { result = ::mount("tmpfs", point.toUtf8().constData(), "tmpfs", 0, "size=1m"); });
    ASSERT_EQ(result, 0);
    ASSERT_TRUE(witnessed.wait(30000));
    // Delivers whatever is still queued for this thread, so a late report from the stopped watcher
    // would be counted below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(reports.isEmpty()) << "a stopped watcher reports nothing";
    witness.stop();
    space.run([&] { (void)::umount(point.toUtf8().constData()); });
}

TEST(MountTableWatcherTest, DoesNotStartWithoutATable)
{
    MountTableWatcher watcher;
    EXPECT_FALSE(watcher.start(QStringLiteral("/nonexistent/mountinfo")));
    EXPECT_FALSE(watcher.isRunning());
}
