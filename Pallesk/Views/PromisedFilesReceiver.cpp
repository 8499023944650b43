/*
 * Carries a drop from its promises to a queued copy. The receiving call counts the promised files,
 * makes the drop folder and starts a receiver; pool threads then wait for the sources, and each
 * report is delivered to the collector. The last report leads to finish, which updates the pane,
 * queues the copy and lets the receiver delete itself. The drop folder outlives the receiver when
 * a copy is queued, and goes when that copy ends.
 */
#include "PromisedFilesReceiver.h"

#include "CancellationToken.h"
#include "Error.h"
#include "Jobs.h"
#include "LocalFileSystemProvider.h"
#include "PromisedFileCollector.h"
#include "PromisedFilesFolder.h"
#include "ProviderPath.h"
#include "TransferQueue.h"
#include "XdsFilePromise.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QThreadPool>

namespace Pallesk {

namespace {

// The promise queue shared by all panes: the readers wait here for the sources to write their files.
QThreadPool& promiseQueue()
{
    // Created on first use and owned by the application object; at most four promises are waited
    // for at a time, and further ones queue up.
    static QThreadPool* queue = [] {
        auto* pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(4);
        return pool;
    }();
    return *queue;
}

} // namespace

PromisedFilesReceiver::QueueCopy PromisedFilesReceiver::copyJobOn(TransferQueue& queue,
                                                                  FileSystemProviderPtr destination,
                                                                  QPointer<QUndoStack> undoStack)
{
    QPointer<TransferQueue> guardedQueue(&queue);
    return [guardedQueue, destination, undoStack](const QStringList& sources, const QString& target,
                                                  std::function<void()> onEnded) {
        // With the queue gone no job will ever end, so onEnded runs at once and the caller can
        // still clean up its folder.
        if (!guardedQueue) {
            onEnded();
            return;
        }
        TransferRequest request;
        request.kind = TransferKind::copy;
        request.sourcePaths = sources;
        request.sourceProvider = LocalFileSystemProvider::thisComputer();
        request.destinationFolder = target;
        request.destinationProvider = destination;
        request.sourcesAreTemporary = true;
        // The undo stack is looked up when the copy is queued, not when this function was made, so
        // a stack destroyed in between arrives as null.
        guardedQueue->add(std::make_shared<TransferJob>(std::move(request), undoStack.data(),
                                                        [onEnded](std::exception_ptr) { onEnded(); }));
    };
}

PromisedFilesReceiver::Promises PromisedFilesReceiver::promisesOf(const QMimeData* data)
{
    Promises promises;
    if (auto promise = XdsFilePromise::fromDrop(data))
        promises.push_back(std::move(promise));
    return promises;
}

bool PromisedFilesReceiver::offersPromises(const QMimeData* data)
{
    return data && data->formats().contains(QLatin1String(XdsFilePromise::format));
}

bool PromisedFilesReceiver::announcesUnreceivablePromises(const QMimeData* data)
{
    return data && data->formats().contains(QLatin1String(XdsFilePromise::format)) &&
           !XdsFilePromise::isAvailable();
}

QString PromisedFilesReceiver::receivingText(int count)
{
    return count == 1 ? QStringLiteral("Receiving 1 item\u2026")
                      : QStringLiteral("Receiving %1 items\u2026").arg(count);
}

bool PromisedFilesReceiver::receive(Promises promises, const QString& targetFolder, Hooks hooks,
                                    QObject* owner)
{
    // Counts files, not promises: two promises of 2 and 3 files give 5. A null promise adds
    // nothing, matching start, which skips it.
    int expected = 0;
    for (const auto& promise : promises)
        expected += promise ? promise->fileCount() : 0;
    if (expected < 1)
        return false;
    const auto folder = PromisedFilesFolder::make();
    if (!folder)
        return false;
    // Shown only once the folder exists, so an answer of false leaves the pane's status as it was.
    if (hooks.showStatus)
        hooks.showStatus(receivingText(expected));
    auto* receiver = new PromisedFilesReceiver(*folder, targetFolder, std::move(hooks), owner);
    receiver->start(std::move(promises), expected);
    return true;
}

// The parent is the application and not owner, so the receiver survives the pane; owner is only
// watched.
PromisedFilesReceiver::PromisedFilesReceiver(QString dropFolder, QString targetFolder, Hooks hooks,
                                             QObject* owner)
    : QObject(QCoreApplication::instance()), m_dropFolder(std::move(dropFolder)),
      m_targetFolder(std::move(targetFolder)), m_hooks(std::move(hooks)), m_owner(owner)
{}

void PromisedFilesReceiver::start(Promises promises, int expectedCount)
{
    m_collector = std::make_shared<PromisedFileCollector>(
        expectedCount,
        [this](const QStringList& paths, const QList<std::exception_ptr>& errors) { finish(paths, errors); });
    QPointer<PromisedFilesReceiver> self(this);
    for (auto& owned : promises) {
        if (!owned)
            continue;
        // Shared ownership keeps the promise alive in the pool job after this loop has moved on.
        std::shared_ptr<FilePromise> promise(std::move(owned));
        // The source is asked before the job that waits for its files is started.
        promise->request(m_dropFolder);
        Jobs::startOnPool(promiseQueue(), CancellationToken(), [self, promise] {
            promise->receive([self](std::optional<QString> path, std::exception_ptr error) {
                if (path)
                    path = ProviderPath::normalize(*path);
                Jobs::deliver(self.data(), [self, path, error] {
                    // The receiver may be gone by the time the delivered call runs, so it is
                    // checked again here.
                    if (self)
                        self->m_collector->record(path, error);
                });
            });
        });
    }
}

void PromisedFilesReceiver::finish(const QStringList& receivedPaths, const QList<std::exception_ptr>& errors)
{
    if (m_owner && m_hooks.restoreStatus)
        m_hooks.restoreStatus();
    // Only the first error counts: if it is a cancellation, no error is shown.
    if (!errors.isEmpty() && !isCancellation(errors.first()) && m_hooks.presentError)
        m_hooks.presentError(errors.first());
    // A copy for the callback, which can run long after this receiver is deleted.
    const QString folder = m_dropFolder;
    // A partial receipt is still copied: with 2 of 3 files arrived, those 2 are queued. The folder
    // must stay until the job has read them, so it is removed at once only when there is nothing
    // to copy or no hook.
    if (!receivedPaths.isEmpty() && m_hooks.queueCopy)
        m_hooks.queueCopy(receivedPaths, m_targetFolder, [folder] { PromisedFilesFolder::remove(folder); });
    else
        PromisedFilesFolder::remove(folder);
    Q_EMIT completed(receivedPaths);
    // Deletion is deferred because this runs inside a call of the collector, which the receiver
    // owns.
    deleteLater();
}

} // namespace Pallesk
