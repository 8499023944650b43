#pragma once

#include "FileMove.h"
#include "FileSystemProvider.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <exception>
#include <functional>

class QUndoStack;
class QWidget;

namespace Pallesk {

class TransferQueue;
struct TransferRequest;

// The one place that knows how to reverse a file operation made in the panes. Registrations go to the undo
// stack of the window the operation was made in, as commands whose undo and redo run the reverse and the
// forward operation (the forward one is never run when the command is pushed: it has already happened).
//
// Reverse operations run off the main thread, one after another in the order they were asked for, so an Undo
// followed at once by a Redo never overtake each other. After each one the folders concerned are announced
// with "Pallesk.FileSystemDidChange"; a failure stops that operation and is shown in an alert.
//
// Main thread only.
class FileUndo : public QObject {
    Q_OBJECT
public:
    using Recreate = std::function<void()>;
    using ErrorPresenter = std::function<void(const std::exception_ptr&)>;

    static FileUndo& shared();

    // The undo stack of the window that holds widget (made on first use, owned by the window); null without
    // a widget. Edit > Undo and Redo of a window work on it.
    [[nodiscard]] static QUndoStack* undoStack(QWidget* widget);
    // Makes the queue register the undo of each ended transfer here, and queue reverse transfers in it.
    // Idempotent.
    void attach(TransferQueue& queue);

    // Moves inside one provider (rename, a move job, batch rename): undo moves each item back, the last
    // first.
    static void registerMoveUndo(const QList<FileMove>& moves, const FileSystemProviderPtr& provider,
                                 const QString& actionName, QUndoStack* undoStack);
    // Items moved to the provider's Trash (moves from the old path to the path in the Trash): undo puts each
    // item back, and for this computer's Trash removes its trash record; redo moves them to the Trash again.
    static void registerTrashUndo(const QList<FileMove>& moves, const FileSystemProviderPtr& provider,
                                  QUndoStack* undoStack);
    // Items the user created: undo moves them to the Trash, redo runs recreate (off the main thread).
    // A transfer job ended having completed these moves. A move inside one provider is undone by moving back
    // ("Move"); a move between providers by moving back through the queue ("Move"); a copy by moving the
    // copies to the Trash ("Copy"), only where the destination has one. Nothing is registered without a
    // stack or without completed moves.
    static void registerTransferUndo(const TransferRequest& request, const QList<FileMove>& completedMoves,
                                     QUndoStack* undoStack);
    static void registerCreationUndo(const QStringList& createdPaths, const FileSystemProviderPtr& provider,
                                     const QString& actionName, QUndoStack* undoStack, Recreate recreate);

    // Posts "Pallesk.FileSystemDidChange" for the folders holding the paths (even when there are none).
    static void postFileSystemChange(const FileSystemProvider& provider, const QStringList& paths);
    // Shows the error in an alert on the active window (application-modal without one); a cancellation is
    // not shown.
    void presentUndoError(const std::exception_ptr& error);
    // Replaces how errors are shown (tests record them); an empty presenter restores the alert.
    void setErrorPresenter(ErrorPresenter presenter) { m_errorPresenter = std::move(presenter); }

    // Runs work off the main thread after every operation asked for before; done gets its error (or none)
    // on the main thread.
    void perform(std::function<void()> work, std::function<void(std::exception_ptr)> done);
    // Runs work, then shows its failure and announces the folders of paths, whether it failed or not.
    void performAndAnnounce(std::function<void()> work, const FileSystemProviderPtr& provider,
                            std::function<QStringList()> paths);
    [[nodiscard]] bool isIdle() const { return !m_running && m_pending.empty(); }

Q_SIGNALS:
    // After each reverse or forward operation has ended and its folders were announced.
    void operationFinished();

private:
    FileUndo() = default;
    void startNext();

    struct Operation {
        std::function<void()> work;
        std::function<void(std::exception_ptr)> done;
    };

    std::deque<Operation> m_pending;
    QPointer<TransferQueue> m_queue;
    bool m_running = false;
    ErrorPresenter m_errorPresenter;
};

} // namespace Pallesk
