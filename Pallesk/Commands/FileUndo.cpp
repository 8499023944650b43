/*
 * Puts finished file operations on a window's undo stack as commands and runs their reverse or
 * repeated work one job at a time. The register functions pick the command that fits the
 * operation, and drop the request when there is no stack to push to. perform() queues work,
 * startNext() hands the front entry to a job, and that job's completion reports the result and
 * starts the next entry. m_running and m_pending together hold the state of this chain, and since
 * they have no lock they belong to the main thread.
 */
#include "FileUndo.h"

#include "FileCreationUndoCommand.h"
#include "FileMoveUndoCommand.h"
#include "FileSystemChange.h"
#include "Jobs.h"
#include "MainThread.h"
#include "ProviderPath.h"
#include "Sheets.h"
#include "TransferQueue.h"
#include "TransferUndoCommand.h"
#include "TrashUndoCommand.h"

#include <QApplication>
#include <QMainWindow>
#include <QUndoStack>

namespace Pallesk {

FileUndo& FileUndo::shared()
{
    // Allocated once and not deleted here, so it is not torn down with the other static objects at
    // exit.
    static FileUndo* instance = new FileUndo;
    return *instance;
}

QUndoStack* FileUndo::undoStack(QWidget* widget)
{
    if (!widget)
        return nullptr;
    auto* window = widget->window();
    static const QString name = QStringLiteral("fileUndoStack");
    // The stack is found by its object name among the window's direct children, so all widgets of
    // one window share one stack, and it is destroyed with the window.
    if (auto* existing = window->findChild<QUndoStack*>(name, Qt::FindDirectChildrenOnly))
        return existing;
    auto* stack = new QUndoStack(window);
    stack->setObjectName(name);
    return stack;
}

void FileUndo::attach(TransferQueue& queue)
{
    if (m_queue == &queue)
        return;
    m_queue = &queue;
    // The hook captures nothing and calls a static function, so it holds no pointer that could go
    // stale.
    queue.services().registerTransferUndo = [](const TransferRequest& request, const QList<FileMove>& moves,
                                               QUndoStack* undoStack) {
        registerTransferUndo(request, moves, undoStack);
    };
}

void FileUndo::registerTransferUndo(const TransferRequest& request, const QList<FileMove>& completedMoves,
                                    QUndoStack* undoStack)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (!undoStack || completedMoves.isEmpty())
        return;
    // Providers are compared by id, not by pointer. A move within one id becomes a plain move
    // back, whereas a move between two ids needs a command that can use the transfer queue.
    const bool sameProvider = request.sourceProvider->id() == request.destinationProvider->id();
    if (request.kind == TransferKind::move && sameProvider) {
        registerMoveUndo(completedMoves, request.sourceProvider, QStringLiteral("Move"), undoStack);
        return;
    }
    // Only copies are undone through the Trash, so a move between providers goes on to the push
    // even when its destination has no Trash.
    if (request.kind == TransferKind::copy && !request.destinationProvider->supportsTrash())
        return;
    const auto name = request.kind == TransferKind::move ? QStringLiteral("Move") : QStringLiteral("Copy");
    undoStack->push(
        new TransferUndoCommand(request, completedMoves, name, undoStack, shared().m_queue.data()));
}

void FileUndo::registerMoveUndo(const QList<FileMove>& moves, const FileSystemProviderPtr& provider,
                                const QString& actionName, QUndoStack* undoStack)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (undoStack)
        undoStack->push(new FileMoveUndoCommand(moves, provider, actionName));
}

void FileUndo::registerTrashUndo(const QList<FileMove>& moves, const FileSystemProviderPtr& provider,
                                 QUndoStack* undoStack)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (undoStack && !moves.isEmpty())
        undoStack->push(new TrashUndoCommand(moves, provider));
}

void FileUndo::registerCreationUndo(const QStringList& createdPaths, const FileSystemProviderPtr& provider,
                                    const QString& actionName, QUndoStack* undoStack, Recreate recreate)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (undoStack)
        undoStack->push(new FileCreationUndoCommand(createdPaths, provider, actionName, std::move(recreate)));
}

void FileUndo::postFileSystemChange(const FileSystemProvider& provider, const QStringList& paths)
{
    QSet<QString> folders;
    // The set keeps each folder once: two paths with the same parent announce one folder. A path
    // without a parent adds nothing.
    for (const auto& path : paths) {
        if (const auto parent = ProviderPath::parent(path))
            folders.insert(*parent);
    }
    FileSystemChange{provider.id(), folders}.post();
}

void FileUndo::presentUndoError(const std::exception_ptr& error)
{
    if (!error || isCancellation(error))
        return;
    if (m_errorPresenter) {
        m_errorPresenter(error);
        return;
    }
    // There is no active window while another application is in front, so the first visible main
    // window is taken instead. If none is found, window stays null.
    QWidget* window = QApplication::activeWindow();
    if (!window) {
        for (auto* candidate : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMainWindow*>(candidate) && candidate->isVisible()) {
                window = candidate;
                break;
            }
        }
    }
    Sheets::presentError(window, error);
}

void FileUndo::perform(std::function<void()> work, std::function<void(std::exception_ptr)> done)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    // The entry is queued before the test. When a job is under way this call stops there, and the
    // running job's completion picks the entry up later.
    m_pending.push_back({std::move(work), std::move(done)});
    if (!m_running)
        startNext();
}

void FileUndo::performAndAnnounce(std::function<void()> work, const FileSystemProviderPtr& provider,
                                  std::function<QStringList()> paths)
{
    perform(std::move(work), [this, provider, paths = std::move(paths)](const std::exception_ptr& error) {
        // The announcement follows a failure too, because some items may have changed before the
        // error. paths() is called only now, so it can return paths that the work itself found
        // out.
        if (error)
            presentUndoError(error);
        postFileSystemChange(*provider, paths());
    });
}

void FileUndo::startNext()
{
    if (m_pending.empty()) {
        m_running = false;
        return;
    }
    m_running = true;
    // The entry is moved out first, since pop_front() destroys the element that front() refers to.
    auto operation = std::move(m_pending.front());
    m_pending.pop_front();
    Jobs::run(this, std::move(operation.work),
              [this, done = std::move(operation.done)](JobResult<void>& result) {
                  // m_running is still true while done runs, so a perform() call made from inside
                  // it only queues. The check of m_pending after it then starts that entry, which
                  // keeps two jobs from overlapping.
                  if (done)
                      done(result.error());
                  m_running = false;
                  if (!m_pending.empty())
                      startNext();
                  // Any waiting operation has been started by now, so a slot that asks isIdle()
                  // does not see a false pause between two jobs.
                  Q_EMIT operationFinished();
              });
}

} // namespace Pallesk
