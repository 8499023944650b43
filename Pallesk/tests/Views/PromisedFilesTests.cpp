/*
 * Follows promised files from the drop to the copy: a private drop folder is made, each promise
 * writes into it, a collector waits until the expected number of reports is in, and the receiver
 * then queues one copy of what arrived. The folder must live until that copy ends, or go at once
 * if nothing arrived. Most receiver tests replace the surroundings with recording hooks and run
 * the copy's ending by hand; one uses a real transfer queue. Completion needs a running event
 * loop, which waitForCompletion() provides.
 */
#include "PromisedFileCollector.h"
#include "PromisedFilesFolder.h"
#include "PromisedFilesReceiver.h"

#include "Defaults.h"
#include "Error.h"
#include "LocalFileSystemProvider.h"
#include "TemporaryFolder.h"
#include "TransferHistory.h"
#include "TransferQueue.h"
#include "ViewsTestFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Pallesk;

namespace {

// A source that writes its file into the folder it is given, or fails with its own error.
class WrittenPromise : public FilePromise {
public:
    WrittenPromise(QString name, bool fails) : m_name(std::move(name)), m_fails(fails) {}

    int fileCount() const override { return 1; }
    // Only remembers the folder. receive() builds its path from it, so request() has to come
    // first.
    void request(const QString& folder) override { m_folder = folder; }
    void receive(const Reader& reader) override
    {
        // A reader gets either a path or an error. The failing case writes no file, so nothing of
        // it can turn up in the drop folder.
        if (m_fails) {
            reader(std::nullopt,
                   std::make_exception_ptr(GenericError("\u201C" + m_name + "\u201D went missing.")));
            return;
        }
        QFile file(m_folder + "/" + m_name);
        file.open(QIODevice::WriteOnly);
        file.write(m_name.toUtf8());
        file.close();
        reader(file.fileName() + "/", nullptr); // trailing slash: the receiver normalises
    }

private:
    QString m_name;
    bool m_fails;
    QString m_folder;
};

// The hooks keep references to this record, so it has to outlive the receiver. That is why the
// tests declare it before receive() and wait for completion before they return.
struct Recorded {
    QStringList statuses;
    int restored = 0;
    QStringList errors;
    QList<QStringList> copies;
    QStringList targets;
    QList<std::function<void()>> endings;
};

PromisedFilesReceiver::Hooks recordingHooks(Recorded& recorded)
{
    PromisedFilesReceiver::Hooks hooks;
    hooks.showStatus = [&recorded](const QString& text) { recorded.statuses << text; };
    hooks.restoreStatus = [&recorded] { ++recorded.restored; };
    hooks.presentError = [&recorded](std::exception_ptr error) {
        // An exception_ptr cannot be inspected directly; it has to be rethrown and caught to get
        // at its message.
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            recorded.errors << errorDescription(e);
        }
    };
    hooks.queueCopy = [&recorded](const QStringList& sources, const QString& target,
                                  std::function<void()> onEnded) {
        recorded.copies << sources;
        recorded.targets << target;
        // The ending is stored and not called, which leaves the copy pending for as long as a test
        // wants. Calling it plays the part of the job having ended and lets the drop folder go.
        recorded.endings << std::move(onEnded);
    };
    return hooks;
}

PromisedFilesReceiver::Promises promises(std::initializer_list<std::pair<const char*, bool>> files)
{
    PromisedFilesReceiver::Promises list;
    for (const auto& [name, fails] : files)
        list.push_back(std::make_unique<WrittenPromise>(name, fails));
    return list;
}

QStringList dropFolders()
{
    // Hidden folders are listed too, so a leftover whose name starts with a dot would not be
    // missed. If the drops folder does not exist, the list is empty.
    return QDir(PromisedFilesFolder::dropsFolder())
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
}

// Loosely bounded: the readers and the copy touch the disk, which a loaded machine may keep busy for long.
bool waitForCompletion(const QStringList& before, int milliseconds = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents() alone does not carry out deleteLater() requests made outside a nested
        // event loop, so they are delivered explicitly. Without this a finished receiver could
        // stay in the object tree until the timeout.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // There is no completion signal to wait for. The sign is that no receiver is left below
        // the application object, which does not depend on the pane being alive.
        if (QCoreApplication::instance()->findChildren<PromisedFilesReceiver*>().isEmpty())
            return true;
    }
    Q_UNUSED(before);
    return false;
}

} // namespace

// Points the cache folder at a home of the test's own, so tests running side by side never share drops.
class PrivateHome {
public:
    // Both members are initialised before this body runs, so the old value is saved before HOME
    // changes. A test must create this object before it asks for any drop folder.
    PrivateHome() : m_old(qgetenv("HOME")) { qputenv("HOME", QFile::encodeName(m_home.path())); }
    // The body of a destructor runs before the members are destroyed, so HOME is restored before
    // the temporary home is deleted.
    ~PrivateHome() { qputenv("HOME", m_old); }

private:
    Testing::TemporaryFolder m_home;
    QByteArray m_old;
};

TEST(PromisedFilesFolderTest, MakesPrivateFoldersAndRemovesThemWithoutFollowingLinks)
{
    PrivateHome home;
    const auto folder = PromisedFilesFolder::make();
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->startsWith(PromisedFilesFolder::dropsFolder() + "/"));
    struct stat status {};
    // lstat() describes the entry itself, where stat() would follow a link and report on its
    // target.
    ASSERT_EQ(::lstat(QFile::encodeName(*folder).constData(), &status), 0);
    // The mask 07777 keeps the set-id and sticky bits along with the permissions, so the mode must
    // be exactly 0700 and not merely contain it.
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    EXPECT_EQ(status.st_uid, ::geteuid());
    EXPECT_NE(*folder, *PromisedFilesFolder::make()); // every drop gets its own

    // Contents, a subfolder, and links to an outside file and folder: only the links go.
    Testing::TemporaryFolder outside;
    const QString keptFile = outside.write("keep.txt", "kept");
    const QString keptFolder = outside.makeFolder("keep");
    outside.write("keep/inner.txt", "kept too");
    QDir(*folder).mkpath("sub/deeper");
    QFile::link(keptFile, *folder + "/file-link");
    QFile::link(keptFolder, *folder + "/sub/folder-link");
    QFile f(*folder + "/sub/deeper/a.txt");
    f.open(QIODevice::WriteOnly);
    f.close();

    EXPECT_TRUE(PromisedFilesFolder::remove(*folder));
    EXPECT_FALSE(QFileInfo::exists(*folder));
    EXPECT_TRUE(QFileInfo::exists(keptFile));
    EXPECT_TRUE(QFileInfo::exists(keptFolder + "/inner.txt"));
    EXPECT_TRUE(QFileInfo(PromisedFilesFolder::dropsFolder()).isDir()); // the common folder stays
}

TEST(PromisedFilesFolderTest, RefusesADropsFolderThatIsALinkOrOpenToOthers)
{
    PrivateHome home;
    const QString drops = PromisedFilesFolder::dropsFolder();
    QDir().mkpath(drops);
    // mkpath() was needed for the parent folders. The last one is removed again because
    // QFile::link() does not replace an existing entry.
    PromisedFilesFolder::remove(drops);
    Testing::TemporaryFolder elsewhere;

    ASSERT_TRUE(QFile::link(elsewhere.path(), drops));
    EXPECT_FALSE(PromisedFilesFolder::make());
    // Refusing is not enough: nothing may have been created through the link before the refusal.
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    // This removes the link itself, so a real folder can take its name in the next step.
    QFile::remove(drops);

    QDir().mkpath(drops);
    ::chmod(QFile::encodeName(drops).constData(), 0777);
    EXPECT_FALSE(PromisedFilesFolder::make());
    ::chmod(QFile::encodeName(drops).constData(), 0700);
    // The same folder is accepted once its mode is 0700, which shows that the mode alone caused
    // the refusal before.
    EXPECT_TRUE(PromisedFilesFolder::make());
}

TEST(PromisedFileCollectorTest, CompletesOnceWhenEveryFileHasReported)
{
    int completions = 0;
    QStringList paths;
    // The collector counts reports, not successes. With three expected, /a, the error and /b
    // complete it, handing over two paths and one error.
    PromisedFileCollector collector(
        3, [&](const QStringList& received, const QList<std::exception_ptr>& errors) {
            ++completions;
            paths = received;
            EXPECT_EQ(errors.size(), 1);
        });
    collector.record(QString("/a"), nullptr);
    collector.record(std::nullopt, std::make_exception_ptr(GenericError("x")));
    // Two of three reports are in, so nothing may have been called yet.
    EXPECT_EQ(completions, 0);
    collector.record(QString("/b"), nullptr);
    collector.record(QString("/c"), nullptr); // a late extra report completes nothing again
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(paths, (QStringList{"/a", "/b"}));
}

TEST(PromisedFilesReceiverTest, ThreeFilesOneFailingQueueOneCopyOfTwoShowTheErrorAndLeaveNoFolder)
{
    PrivateHome home;
    Testing::TemporaryFolder folder;
    const QString target = folder.makeFolder("target");
    Defaults defaults("promised-files-test", folder.path());
    TransferHistory history(folder.filePath("history/Transfer History.json"));
    TransferQueue::Services services;
    // The services take plain pointers, so defaults and history are declared before the queue and
    // are destroyed after it.
    services.defaults = &defaults;
    services.history = &history;
    TransferQueue queue(std::move(services));
    Recorded recorded;
    PromisedFilesReceiver::Hooks hooks = recordingHooks(recorded);
    const auto destination = std::make_shared<LocalFileSystemProvider>();
    // This replaces the recording hook with a real job on the queue. recorded.copies therefore
    // stays empty here, and the job itself is examined instead.
    hooks.queueCopy = PromisedFilesReceiver::copyJobOn(queue, destination, nullptr);
    QObject pane;

    ASSERT_TRUE(PromisedFilesReceiver::receive(
        promises({{"one.txt", false}, {"two.txt", true}, {"three.txt", false}}), target, hooks, &pane));
    // Checked before any events are processed: the status must already be shown when receive()
    // returns, and it counts the promised files, including the one that will fail.
    EXPECT_EQ(recorded.statuses, QStringList{"Receiving 3 items\u2026"});
    ASSERT_TRUE(waitForCompletion({}));
    EXPECT_EQ(recorded.restored, 1);
    EXPECT_EQ(recorded.errors, QStringList{"\u201Ctwo.txt\u201D went missing."});

    ASSERT_EQ(queue.jobs().size(), 1);
    const TransferJobPtr job = queue.jobs().first();
    const TransferRequest* request = job->transferRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->kind, TransferKind::copy);
    // Three promises less the failed one leave two sources, in a single job.
    EXPECT_EQ(request->sourcePaths.size(), 2);
    EXPECT_EQ(request->destinationFolder, target);
    EXPECT_EQ(request->sourceProvider->id(), "local");
    EXPECT_TRUE(request->sourcesAreTemporary);
    // Taken from the request now, so that the folder can be looked for once the job has ended.
    const QString dropFolder = QFileInfo(request->sourcePaths.first()).path();

    QElapsedTimer timer;
    timer.start();
    // The job needs the event loop to make progress, so the test keeps it turning until the state
    // is no longer active or a minute has passed.
    while (job->state.isActive() && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(job->state.kind(), TransferJob::State::Kind::finished);
    EXPECT_TRUE(QFileInfo(target + "/one.txt").isFile());
    EXPECT_TRUE(QFileInfo(target + "/three.txt").isFile());
    EXPECT_FALSE(QFileInfo::exists(target + "/two.txt"));
    EXPECT_FALSE(QFileInfo::exists(dropFolder));
    EXPECT_TRUE(dropFolders().isEmpty());
}

TEST(PromisedFilesReceiverTest, TheDropFolderGoesWhenTheQueueHandsOverOnlyAfterTheJobEnds)
{
    Recorded recorded;
    QObject pane;
    ASSERT_TRUE(PromisedFilesReceiver::receive(promises({{"one.txt", false}, {"two.txt", false}}),
                                               "/target/folder", recordingHooks(recorded), &pane));
    ASSERT_TRUE(waitForCompletion({}));
    ASSERT_EQ(recorded.copies.size(), 1);
    const QString dropFolder = QFileInfo(recorded.copies.first().first()).path();
    // The copy has been queued but its ending has not run, so the files must still be there for it
    // to read.
    EXPECT_TRUE(QFileInfo(dropFolder).isDir());
    // The promise reported its path with a trailing slash. Had it been kept, QFileInfo::path()
    // above would have returned the file's own path instead of the folder around it.
    EXPECT_FALSE(recorded.copies.first().first().endsWith('/'));
    recorded.endings.first()();
    EXPECT_FALSE(QFileInfo::exists(dropFolder));
}

TEST(PromisedFilesReceiverTest, CountsTextsAndRefusals)
{
    EXPECT_EQ(PromisedFilesReceiver::receivingText(1), "Receiving 1 item\u2026");
    EXPECT_EQ(PromisedFilesReceiver::receivingText(2), "Receiving 2 items\u2026");
    Recorded recorded;
    // An empty drop is refused before any status is shown, so there is nothing to restore
    // afterwards.
    EXPECT_FALSE(PromisedFilesReceiver::receive({}, "/t", recordingHooks(recorded), nullptr));
    EXPECT_TRUE(recorded.statuses.isEmpty());

    ASSERT_TRUE(PromisedFilesReceiver::receive(promises({{"solo.png", false}}), "/t",
                                               recordingHooks(recorded), nullptr));
    EXPECT_EQ(recorded.statuses, QStringList{"Receiving 1 item\u2026"});
    ASSERT_TRUE(waitForCompletion({}));
    EXPECT_TRUE(recorded.errors.isEmpty());
    ASSERT_EQ(recorded.copies.size(), 1);
    // The recorded copy never runs as a job, so its ending is called here to let the drop folder
    // be removed.
    recorded.endings.first()();
}

TEST(PromisedFilesReceiverTest, EveryFileFailingQueuesNothingAndRemovesTheFolderAtOnce)
{
    PrivateHome home;
    // Read after HOME has been redirected, so the comparison at the end covers this test's drops
    // alone.
    const QStringList before = dropFolders();
    Recorded recorded;
    QObject pane;
    ASSERT_TRUE(PromisedFilesReceiver::receive(promises({{"a", true}, {"b", true}}), "/t",
                                               recordingHooks(recorded), &pane));
    ASSERT_TRUE(waitForCompletion(before));
    EXPECT_TRUE(recorded.copies.isEmpty());
    // Only the first error to arrive is shown; the readers run side by side, so either may be first.
    ASSERT_EQ(recorded.errors.size(), 1);
    EXPECT_TRUE(recorded.errors.first() == "\u201Ca\u201D went missing." ||
                recorded.errors.first() == "\u201Cb\u201D went missing.");
    // No ending was called, because no copy was queued. The receiver must have removed the folder
    // on its own.
    EXPECT_EQ(dropFolders(), before);
}

TEST(PromisedFilesReceiverTest, APaneClosedDuringTheDropStillGetsItsFilesCopied)
{
    Recorded recorded;
    auto pane = std::make_unique<QObject>();
    ASSERT_TRUE(PromisedFilesReceiver::receive(promises({{"late.txt", false}}), "/t",
                                               recordingHooks(recorded), pane.get()));
    // The pane goes before the event loop has run again, so the receiver has to complete without
    // it.
    pane.reset();
    ASSERT_TRUE(waitForCompletion({}));
    // The status belonged to the pane, so it is not restored once the pane is gone. The copy is
    // still queued, since the files have already been handed over.
    EXPECT_EQ(recorded.restored, 0);
    ASSERT_EQ(recorded.copies.size(), 1);
    recorded.endings.first()();
}
