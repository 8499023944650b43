/*
 * Lets several SingleInstance objects share one runtime folder, as separate launches would, and
 * checks who gets the lock and how URLs travel to its holder. The running side calls acquire and
 * then listen; a later one fails to acquire and calls handOver, whose list comes out of the
 * running side's urlsReceived signal. Both ends live in this process, so the blocking side needs a
 * thread of its own.
 */
#include "SingleInstance.h"

#include "TemporaryFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>

#include <future>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

// Runs a blocking hand-over on its own thread while the main thread serves the running instance.
bool handOverWhileServing(SingleInstance& later, const QStringList& urls)
{
    // The launch policy has to be explicit: a deferred task would never report ready, and the loop
    // below would not end.
    auto result = std::async(std::launch::async, [&] { return later.handOver(urls, 3000); });
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return result.get();
}

} // namespace

TEST(SingleInstance, ALaterLaunchHandsItsUrlsToTheRunningOne)
{
    Testing::TemporaryFolder folder;
    const QString runtime = folder.filePath(QStringLiteral("runtime"));
    SingleInstance running(runtime);
    ASSERT_TRUE(running.acquire());
    ASSERT_TRUE(running.folderUsable()) << running.error().toStdString();
    ASSERT_TRUE(running.listen()) << running.error().toStdString();

    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(runtime).constData(), &status), 0);
    // The mask drops the file type bits. The folder did not exist before, so 0700, access for the
    // owner alone, is the mode it was created with.
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    // A spy records only what is emitted after its creation, so it has to precede the hand-over.
    QSignalSpy received(&running, &SingleInstance::urlsReceived);
    SingleInstance later(runtime);
    EXPECT_FALSE(later.acquire());
    const QStringList urls{QStringLiteral("file:///tmp/b"),
                           QStringLiteral("pallesk://open?path=/tmp&placement=other")};
    EXPECT_TRUE(handOverWhileServing(later, urls));
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.at(0).at(0).toStringList(), urls);

    // A launch without arguments hands over an empty list.
    SingleInstance plain(runtime);
    EXPECT_FALSE(plain.acquire());
    EXPECT_TRUE(handOverWhileServing(plain, {})) << plain.error().toStdString();
    ASSERT_EQ(received.count(), 2);
    EXPECT_TRUE(received.at(1).at(0).toStringList().isEmpty());
}

TEST(SingleInstance, TheLockIsFreedWithTheRunningInstance)
{
    Testing::TemporaryFolder folder;
    const QString runtime = folder.filePath(QStringLiteral("runtime"));
    {
        SingleInstance first(runtime);
        ASSERT_TRUE(first.acquire());
        ASSERT_TRUE(first.listen());
    }
    SingleInstance second(runtime);
    EXPECT_TRUE(second.acquire());
    // Listening again in the same folder shows that the first instance's socket does not stand in
    // the way either.
    EXPECT_TRUE(second.listen());
}

TEST(SingleInstance, AHandOverWithoutARunningInstanceFails)
{
    Testing::TemporaryFolder folder;
    SingleInstance later(folder.filePath(QStringLiteral("runtime")));
    // Nobody has acquired the folder or listens there, so the call has to give up and leave a
    // reason in error().
    EXPECT_FALSE(later.handOver({QStringLiteral("file:///tmp")}, 200));
    EXPECT_FALSE(later.error().isEmpty());
}

TEST(SingleInstance, RefusesAFolderOthersCanReach)
{
    Testing::TemporaryFolder folder;
    const QString runtime = folder.makeFolder(QStringLiteral("shared"));
    // The mode is set with chmod because, unlike a mode given on creation, it is not narrowed by
    // the umask.
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0755), 0);
    SingleInstance instance(runtime);
    // The lock and the check of the folder are separate: acquire still succeeds at 0755, and it is
    // listen that refuses.
    EXPECT_TRUE(instance.acquire());
    EXPECT_FALSE(instance.folderUsable());
    EXPECT_FALSE(instance.listen());
    EXPECT_FALSE(instance.error().isEmpty());
}

TEST(SingleInstance, MessagesRoundTripAndMalformedOnesAreRefused)
{
    // The "%20" has to come back as it was, neither decoded nor escaped a second time.
    const QStringList urls{QStringLiteral("file:///a%20b"), QStringLiteral("pallesk://open?path=/x")};
    EXPECT_EQ(SingleInstance::decodeMessage(SingleInstance::encodeMessage(urls)), urls);
    // In turn: no JSON at all, an array in place of the object, a list entry that is not a string,
    // and a string in place of the list.
    for (const QByteArray& bad : {QByteArrayLiteral(""), QByteArrayLiteral("[]"),
                                  QByteArrayLiteral("{\"urls\":[1]}"), QByteArrayLiteral("{\"urls\":\"x\"}")})
        EXPECT_FALSE(SingleInstance::decodeMessage(bad).has_value()) << bad.toStdString();
}
