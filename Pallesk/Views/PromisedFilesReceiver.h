#pragma once

#include "FilePromise.h"
#include "FileSystemProvider.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUndoStack>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QMimeData;

namespace Pallesk {

class PromisedFileCollector;
class TransferQueue;

// Receives the files that another application promises in a drop on a pane: into a private drop folder of
// their own, counted as they arrive, then copied into the drop's target folder by one job of the transfer
// queue, after whose end the drop folder is removed. The receiver lives on its own until the copy is queued,
// so closing the pane meanwhile loses nothing. Main thread only.
class PromisedFilesReceiver : public QObject {
    Q_OBJECT
public:
    using Promises = std::vector<std::unique_ptr<FilePromise>>;

    // What the receiver needs of the pane and the queue. Every hook is optional.
    struct Hooks {
        // The pane's status text while the files arrive ("Receiving 3 items…"), and its normal status again.
        std::function<void(const QString& text)> showStatus;
        std::function<void()> restoreStatus;
        // The first error of a drop whose files did not all arrive.
        std::function<void(std::exception_ptr error)> presentError;
        // Queues one copy job of the received files into the target folder; onEnded runs once when that job
        // has ended, whatever its outcome.
        std::function<void(const QStringList& sourcePaths, const QString& targetFolder,
                           std::function<void()> onEnded)>
            queueCopy;
    };

    using QueueCopy = decltype(Hooks::queueCopy);

    // The copy of received files as a job of the queue: from this computer into the target folder of the
    // destination provider, with the window's undo stack (a copy that can be undone, never redone); onEnded
    // runs when the job ends, whatever its outcome, so the job, not the pane, owns the files meanwhile.
    [[nodiscard]] static QueueCopy copyJobOn(TransferQueue& queue, FileSystemProviderPtr destination,
                                             QPointer<QUndoStack> undoStack);

    // The promises a drop carries that this session can receive.
    [[nodiscard]] static Promises promisesOf(const QMimeData* data);
    // Whether the drop offers promised files at all (whether or not this session can receive them).
    [[nodiscard]] static bool offersPromises(const QMimeData* data);
    // Whether the drop announces promised files of a kind this session cannot receive.
    [[nodiscard]] static bool announcesUnreceivablePromises(const QMimeData* data);
    // "Receiving 1 item…", "Receiving 3 items…".
    [[nodiscard]] static QString receivingText(int count);

    // Takes the drop: answers false (and does nothing) when nothing is promised or no drop folder can be
    // made; otherwise asks each source to write its files into a new drop folder and answers true. The
    // hooks of pane-side work (status, errors) are skipped once owner is gone; the copy is queued anyway.
    static bool receive(Promises promises, const QString& targetFolder, Hooks hooks, QObject* owner);

    // The folder of a running receipt (tests).
    [[nodiscard]] QString dropFolder() const { return m_dropFolder; }

Q_SIGNALS:
    void completed(const QStringList& receivedPaths);

private:
    PromisedFilesReceiver(QString dropFolder, QString targetFolder, Hooks hooks, QObject* owner);

    void start(Promises promises, int expectedCount);
    void finish(const QStringList& receivedPaths, const QList<std::exception_ptr>& errors);

    QString m_dropFolder;
    QString m_targetFolder;
    Hooks m_hooks;
    QPointer<QObject> m_owner;
    std::shared_ptr<PromisedFileCollector> m_collector;
};

} // namespace Pallesk
