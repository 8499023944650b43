#pragma once

#include "Command.h"
#include "CommandItem.h"
#include "FileItem.h"
#include "FileSystemProvider.h"
#include "InlineRenameEditor.h"
#include "PaneCommandSet.h"
#include "Sheets.h"
#include "TransferRequest.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QAbstractItemView;
class QClipboard;
class QWidget;

namespace Pallesk {

class Defaults;
class PaneCommandHost;
class TransferQueue;

// What the file commands work with; null members mean the shared ones.
struct PaneFileCommandServices {
    TransferQueue* queue = nullptr;
    QClipboard* clipboard = nullptr;
    // The settings that hold the preferred terminal.
    Defaults* defaults = nullptr;
};

// The pane's everyday file commands: copy and move to the other pane, duplicate, copy and paste of file
// URLs, new folder and new file, Move to Trash and permanent deletion, rename, Get Info, Copy URL and Open in
// Terminal, with the rules that enable them (a command that changes the folder needs a writable folder of
// plain files; the transfers need another pane that can take them; Paste needs file URLs on the clipboard).
//
// Commands run on the main thread and return at once: copies and moves become jobs of the transfer queue;
// the other provider work runs off the main thread and comes back to finish (select, announce, show errors).
// Work already started finishes and announces its change even when the pane has gone meanwhile.
class PaneFileCommands : public QObject, public PaneCommandSet {
    Q_OBJECT
public:
    using Services = PaneFileCommandServices;

    explicit PaneFileCommands(PaneCommandHost& host, Services services = {}, QObject* parent = nullptr);

    // The command ids handled here.
    [[nodiscard]] static const QStringList& commandIDs();
    // Get Info only where the inspector answers it, New Folder only where the folder may hold files.
    [[nodiscard]] bool handles(const QString& id) const override;
    [[nodiscard]] bool isEnabled(const QString& id) const override;
    void perform(const Command& command) override;

    // Copies and moves.
    void transferSelectionToOtherPane(TransferKind kind);
    void duplicate();
    void transferPasteboardItemsHere(TransferKind kind);
    void copy();
    // Queues a copy or move job for a pane (nothing for an empty list), with the undo stack of view's window.
    static void enqueueTransferJob(TransferKind kind, const QStringList& sourcePaths,
                                   const FileSystemProviderPtr& sourceProvider,
                                   const QString& destinationFolder,
                                   const FileSystemProviderPtr& destinationProvider, QWidget* window,
                                   TransferQueue& queue);

    // New items.
    void createNewFolder();
    void createNewFile();

    // Removal.
    void moveToTrash();
    // Asks before deleting; where the provider names what a deletion removes (DeletionNaming), it asks
    // that first, off the main thread, and the alert names it.
    void confirmPermanentDeletion(const QList<FileItem>& items);
    void removeItems(const QList<FileItem>& items, bool permanently);
    // removedNames: what the deletion removes, where it names more than the items (empty: their names).
    [[nodiscard]] static Sheets::Alert makePermanentDeletionAlert(const QList<FileItem>& items,
                                                                  const QStringList& removedNames = {});
    [[nodiscard]] static Sheets::Alert makeDeleteBucketsAlert(const QList<FileItem>& items);
    // The row to select once the removed items are gone: the first remaining row after the selection, else
    // the last remaining one before it; absent when none remains or nothing is selected.
    [[nodiscard]] static std::optional<QString> pathToSelectAfterRemoving(const QList<FileItem>& rows,
                                                                          const QList<int>& selectedRows,
                                                                          const QList<FileItem>& removed);
    // The selection once a removal of items ended, removed naming those that went: the items still there
    // when any is (a refusal stops the removal), else the neighbour.
    [[nodiscard]] static QSet<QString> selectionAfterRemoving(const QList<FileItem>& items,
                                                              const QSet<QString>& removed,
                                                              const std::optional<QString>& neighbour);

    // Rename.
    // Why a name that FileNaming::isValidNewName refuses cannot be used, as the alert says it.
    [[nodiscard]] static QString whyNameIsRefused(const QString& name, const QString& refusedCharacters = {});
    void renameSelection();
    // Renames the item within its folder; an existing other item of that name is never replaced.
    void renameItem(const FileItem& item, const QString& newName);
    // Starts editing the name of the item shown at index of view (row is its row in the pane's items).
    // Answers false when editing cannot start (no visible window).
    // The name field lies over area of the view's viewport, or over the cell when area is empty.
    bool beginInlineRename(QAbstractItemView* view, const QModelIndex& index, int row,
                           const QRect& area = {});
    [[nodiscard]] bool isRenamingInline() const { return m_renameEditor.isEditing(); }
    [[nodiscard]] InlineRenameEditor& renameEditor() { return m_renameEditor; }
    // After every end of an inline rename (the pane runs a live refresh it deferred).
    std::function<void()> onInlineRenameEnded;

    // Get Info, Copy URL and Open in Terminal.
    void getInfo();
    void copyURL();
    [[nodiscard]] QList<QUrl> selectionURLs() const;
    [[nodiscard]] static bool canOpenInTerminal(const FileSystemProvider& provider);
    // Get Info hands on to the inspector: it answers only where that command has a working responder.
    [[nodiscard]] bool canGetInfo() const;
    void openInTerminal();
    void openPathInTerminal(const QString& folderPath);
    // The command that opens an ssh session in the folder of the server (the seam of SSHTerminalAccess).
    [[nodiscard]] static QString sshTerminalCommand(const class SSHTerminalAccess& access,
                                                    const QString& folderPath);
    // Runs the command through a script (TerminalScript::run) in the preferred terminal, off the main
    // thread; a failure is shown in the pane.
    void runInPreferredTerminal(const QString& name, const QString& command);

private:
    [[nodiscard]] TransferQueue& queue() const;
    [[nodiscard]] QClipboard& clipboard() const;
    [[nodiscard]] Defaults& defaults() const;
    void createNewItem(const QString& placeholder, bool keepsExtension, bool isFolder);
    void showPermanentDeletionAlert(const QList<FileItem>& items, const QStringList& removedNames);
    void finishInlineRename(const InlineRenameEditor::Ending& ending, int row);
    // Tells why a typed name cannot be used ("Not a valid name"); an empty one only beeps.
    void refuseName(const QString& name, const QString& refusedCharacters = {});

    PaneCommandHost& m_host;
    Services m_services;
    InlineRenameEditor m_renameEditor;
};

} // namespace Pallesk
