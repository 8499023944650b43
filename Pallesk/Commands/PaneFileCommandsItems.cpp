// New items, removal and rename.
#include "PaneFileCommands.h"

#include "AvailableName.h"
#include "DeletionNaming.h"
#include "Error.h"
#include "FileNaming.h"
#include "FileSystemChange.h"
#include "FileSystemProviderError.h"
#include "FileUndo.h"
#include "InlineRename.h"
#include "Jobs.h"
#include "PaneCommandHost.h"
#include "ProviderPath.h"
#include "QuotedNames.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSet>
#include <QUndoStack>

#include <algorithm>

namespace Pallesk {

namespace {

QString quoted(const QString& name)
{
    return QStringLiteral("“") + name + QStringLiteral("”");
}

} // namespace

void PaneFileCommands::createNewFolder()
{
    createNewItem(QStringLiteral("untitled folder"), false, true);
}

void PaneFileCommands::createNewFile()
{
    createNewItem(QStringLiteral("untitled.txt"), true, false);
}

// Creates the item in a job and, once its final name is known, asks the pane to select it and open
// it for renaming. The name may differ from the placeholder when that is taken, which is why the
// job returns the path.
void PaneFileCommands::createNewItem(const QString& placeholder, bool keepsExtension, bool isFolder)
{
    auto provider = m_host.provider();
    const auto folder = m_host.currentPath();
    QPointer<PaneFileCommands> self(this);
    // The job owns a copy of the provider pointer and of the folder path, so it keeps working on
    // the place where the command was given even if the pane moves elsewhere.
    auto work = [provider, folder, placeholder, keepsExtension, isFolder] {
        // Created exclusively: a name taken after the probe moves on to the next number.
        return FileNaming::createWithAvailableName(placeholder, folder, keepsExtension,
                                                   [&](const QString& path) {
                                                       if (isFolder)
                                                           provider->createFolder(path);
                                                       else
                                                           provider->createEmptyFile(path);
                                                   });
    };
    Jobs::run(QCoreApplication::instance(), std::move(work),
              [self, provider, folder](JobResult<QString>& result) {
                  // A failure ends here: nothing is selected and no change is posted.
                  if (!result.hasValue()) {
                      if (self)
                          self->m_host.presentError(result.error());
                      return;
                  }
                  const auto path = result.get();
                  // Both requests are stored before the change is posted, so they are in place
                  // when a reload follows from it.
                  if (self) {
                      self->m_host.setPathsToSelectAfterReload(QSet<QString>{path});
                      self->m_host.setPathToRenameAfterReload(path);
                  }
                  // This does not depend on the pane: the folder has changed even if the pane that
                  // asked is gone.
                  FileSystemChange{provider->id(), {folder}}.post();
              });
}

// Moving to the Trash asks nothing, since it can be undone. Where the provider has no Trash, the
// same command becomes a permanent deletion and has to be confirmed.
void PaneFileCommands::moveToTrash()
{
    const auto items = m_host.selectedItems();
    if (items.isEmpty())
        return;
    if (m_host.provider()->supportsTrash())
        removeItems(items, false);
    else
        confirmPermanentDeletion(items);
}

// For one item, the title itself carries the names that go; for several, the title gives the count
// and the names move to the text below. If deleting the single item app removes app:1 and app:2,
// the title lists those two instead of app. An empty removedNames means that nothing beyond the
// items' own names is known. The lists are compared in order, so removedNames has to follow the
// order of the items to count as equal.
Sheets::Alert PaneFileCommands::makePermanentDeletionAlert(const QList<FileItem>& items,
                                                           const QStringList& removedNames)
{
    QStringList ownNames;
    for (const auto& item : items)
        ownNames.append(item.name);
    // Where the deletion takes more names than the items show (an image's every tag), the alert names them.
    const bool namesMore = !removedNames.isEmpty() && removedNames != ownNames;
    Sheets::Alert alert;
    alert.style = Sheets::Alert::Style::warning;
    if (items.size() == 1)
        alert.messageText = QStringLiteral("Delete ") +
                            (namesMore ? QuotedNames::list(removedNames) : quoted(items.first().name)) +
                            QStringLiteral(" permanently?");
    else
        alert.messageText = QStringLiteral("Delete %1 items permanently?").arg(items.size());
    alert.informativeText = QStringLiteral("This location has no Trash. You can’t undo this action.");
    if (namesMore && items.size() > 1)
        alert.informativeText = QStringLiteral("This removes ") + QuotedNames::list(removedNames) +
                                QStringLiteral(". ") + alert.informativeText;
    // The order matters: showPermanentDeletionAlert takes button 0 as consent.
    alert.buttons = {QStringLiteral("Delete"), QStringLiteral("Cancel")};
    return alert;
}

// Used in place of the general alert where the items are buckets. Both variants keep the deleting
// button at index 0, which the caller relies on.
Sheets::Alert PaneFileCommands::makeDeleteBucketsAlert(const QList<FileItem>& items)
{
    Sheets::Alert alert;
    alert.style = Sheets::Alert::Style::warning;
    if (items.size() == 1) {
        alert.messageText = QStringLiteral("Delete the bucket ") + quoted(items.first().name) +
                            QStringLiteral(" and everything in it?");
        alert.buttons = {QStringLiteral("Delete Bucket"), QStringLiteral("Cancel")};
    } else {
        alert.messageText = QStringLiteral("Delete %1 buckets and everything in them?").arg(items.size());
        alert.buttons = {QStringLiteral("Delete Buckets"), QStringLiteral("Cancel")};
    }
    alert.informativeText =
        QStringLiteral("Every file is deleted permanently, including older versions kept by "
                       "versioning. You can’t undo this action.");
    // Return must not delete buckets: Cancel is the default.
    alert.defaultButton = 1;
    return alert;
}

// Leads to the alert by one of two ways: at once, or after a job has asked the provider which
// names would go. Nothing is deleted before the alert is answered, and without a window to show it
// on, nothing happens at all.
void PaneFileCommands::confirmPermanentDeletion(const QList<FileItem>& items)
{
    if (!m_host.window())
        return;
    auto provider = m_host.provider();
    if (!dynamic_cast<DeletionNaming*>(provider.get())) {
        showPermanentDeletionAlert(items, {});
        return;
    }
    // What goes is asked first; an item that cannot be asked about counts with its own name.
    QPointer<PaneFileCommands> self(this);
    // One item's failure does not spoil the others. If a stands for a:1 and a:2 and asking about b
    // throws, the names are a:1, a:2 and b. Only a cancellation ends the loop.
    auto work = [provider, items] {
        auto* naming = dynamic_cast<DeletionNaming*>(provider.get());
        QStringList names;
        for (const auto& item : items) {
            try {
                names.append(naming->namesRemovedByDeleting(item.path));
            } catch (const CancellationError&) {
                // This handler has to come before the general one, which would otherwise treat a
                // cancellation as an item that could not be asked about.
                throw;
            } catch (...) {
                names.append(item.name);
            }
        }
        return names;
    };
    // The job is tied to this object and not to the application, as its result serves only this
    // object's alert. A result without a value still leads to the alert, with the items' own
    // names.
    Jobs::run(this, std::move(work), [self, items](JobResult<QStringList>& result) {
        if (self)
            self->showPermanentDeletionAlert(items, result.hasValue() ? result.get() : QStringList());
    });
}

void PaneFileCommands::showPermanentDeletionAlert(const QList<FileItem>& items,
                                                  const QStringList& removedNames)
{
    // Looked up again because the window may have gone while the names were being collected.
    auto* window = m_host.window();
    if (!window)
        return;
    // A place that takes no files holds buckets, so its items get the bucket alert. The collected
    // names are not used there.
    auto alert = m_host.provider()->forbidsFiles(m_host.currentPath())
                     ? makeDeleteBucketsAlert(items)
                     : makePermanentDeletionAlert(items, removedNames);
    // Asked for with Shift+Delete where a Trash exists: only the last sentence holds there.
    if (m_host.provider()->supportsTrash())
        alert.informativeText = QStringLiteral("You can’t undo this action.");
    QPointer<PaneFileCommands> self(this);
    // Any button other than the first leaves the items alone.
    Sheets::showAlert(window, alert, [self, items](int button) {
        if (self && button == 0)
            self->removeItems(items, true);
    });
}

// Picks the row to select once the removed ones are gone: the first surviving row below the
// selection, otherwise the nearest one above it. With rows a to e and b and d removed, the search
// starts after d and gives e, not c. With d and e removed, nothing is left below, so it goes up
// from c and gives c.
std::optional<QString> PaneFileCommands::pathToSelectAfterRemoving(const QList<FileItem>& rows,
                                                                   const QList<int>& selectedRows,
                                                                   const QList<FileItem>& removed)
{
    // Besides answering the empty case, this keeps the iterators below from being dereferenced at
    // the end of an empty list.
    if (selectedRows.isEmpty())
        return std::nullopt;
    QSet<QString> removedPaths;
    for (const auto& item : removed)
        removedPaths.insert(item.path);
    // The selected rows may come in any order, so the lowest and highest are searched for instead
    // of taking the ends of the list.
    const auto [first, last] = std::minmax_element(selectedRows.begin(), selectedRows.end());
    for (qsizetype row = *last + 1; row < rows.size(); ++row) {
        if (!removedPaths.contains(rows.at(row).path))
            return rows.at(row).path;
    }
    // The bound keeps the start inside the list if the selection points past its end: with 3 rows
    // and a first selected row of 5, the search starts at row 2.
    for (qsizetype row = std::min<qsizetype>(*first, rows.size()) - 1; row >= 0; --row) {
        if (!removedPaths.contains(rows.at(row).path))
            return rows.at(row).path;
    }
    return std::nullopt;
}

// Shared by the Trash and by permanent deletion. The neighbour, undo stack, provider and folder
// are all read before the job starts, because the pane may show something else by the time it
// ends.
void PaneFileCommands::removeItems(const QList<FileItem>& items, bool permanently)
{
    const auto neighbour = pathToSelectAfterRemoving(m_host.items(), m_host.selectedRows(), items);
    QPointer<QUndoStack> undoStack = FileUndo::undoStack(m_host.window());
    auto provider = m_host.provider();
    const auto folder = m_host.currentPath();
    QPointer<PaneFileCommands> self(this);

    // Carries a partly finished run: what went, what can be undone, and the error that stopped it.
    // A thrown error alone would lose the first two.
    struct Outcome {
        QList<FileMove> trashMoves;
        QSet<QString> removed;
        std::exception_ptr error;
    };
    auto work = [provider, items, permanently] {
        Outcome outcome;
        for (const auto& item : items) {
            try {
                // Only the Trash branch records a move, pairing the old path with the one the
                // provider returns. A permanent deletion therefore leaves trashMoves empty and
                // registers no undo.
                if (permanently)
                    provider->deleteItem(item.path);
                else
                    outcome.trashMoves.append({item.path, provider->moveToTrash(item.path)});
                // Reached only when the call above did not throw, so the set holds just the items
                // that are gone.
                outcome.removed.insert(item.path);
            } catch (...) {
                // The first error stops the run. If b is refused among a, b and c, then removed
                // holds a, and c is never tried.
                outcome.error = std::current_exception();
                break;
            }
        }
        return outcome;
    };
    Jobs::run(QCoreApplication::instance(), std::move(work),
              [self, provider, folder, items, neighbour, undoStack](JobResult<Outcome>& result) {
                  // A job that failed as a whole becomes an outcome with nothing removed, so the
                  // steps below need only one path.
                  const auto outcome = result.hasValue() ? result.get() : Outcome{{}, {}, result.error()};
                  if (outcome.error && self)
                      self->m_host.presentError(outcome.error);
                  // Items trashed before an error can still be undone, and that holds even when
                  // the pane has gone.
                  if (undoStack && !outcome.trashMoves.isEmpty())
                      FileUndo::registerTrashUndo(outcome.trashMoves, provider, undoStack);
                  if (self)
                      self->m_host.setPathsToSelectAfterReload(
                          selectionAfterRemoving(items, outcome.removed, neighbour));
                  // Posted after errors too, since some items may have been removed before the
                  // failure.
                  FileSystemChange{provider->id(), {folder}}.post();
              });
}

QSet<QString> PaneFileCommands::selectionAfterRemoving(const QList<FileItem>& items,
                                                       const QSet<QString>& removed,
                                                       const std::optional<QString>& neighbour)
{
    // Only what went moves the selection on: the items still there (refused, or never reached after a
    // refusal) stay selected, so a second Delete asks about them again and about nothing else.
    QSet<QString> remaining;
    for (const auto& item : items) {
        if (!removed.contains(item.path))
            remaining.insert(item.path);
    }
    if (!remaining.isEmpty())
        return remaining;
    // Everything asked for is gone, so the neighbour chosen beforehand takes the selection.
    // Without a neighbour the set is empty.
    return neighbour ? QSet<QString>{*neighbour} : QSet<QString>{};
}

// Exactly one selected row is edited in place. Every other count, zero included, goes to the batch
// rename.
void PaneFileCommands::renameSelection()
{
    const auto rows = m_host.selectedRows();
    if (rows.size() == 1)
        m_host.beginInlineRename(rows.first());
    else
        m_host.showBatchRename();
}

// Returns false without opening an editor when the row is not in the list. Otherwise the answer is
// the editor's own, and the outcome arrives later through the callback.
bool PaneFileCommands::beginInlineRename(QAbstractItemView* view, const QModelIndex& index, int row,
                                         const QRect& area)
{
    const auto items = m_host.items();
    if (row < 0 || row >= items.size())
        return false;
    const auto& item = items.at(row);
    // Copied because item refers into a local list that is gone by the time the editor ends.
    const auto itemPath = item.path;
    QPointer<PaneFileCommands> self(this);
    return m_renameEditor.begin(view, index, item.name, InlineRename::selectionLength(item), area,
                                [self, itemPath](const InlineRenameEditor::Ending& ending) {
                                    if (!self)
                                        return;
                                    // The row may have moved meanwhile: the item is found again by path.
                                    const auto rows = self->m_host.items();
                                    // Stays -1 when the item is no longer listed.
                                    // finishInlineRename then renames nothing but still reports
                                    // the end of the editing.
                                    int found = -1;
                                    for (int index = 0; index < rows.size(); ++index) {
                                        if (rows.at(index).path == itemPath) {
                                            found = index;
                                            break;
                                        }
                                    }
                                    self->finishInlineRename(ending, found);
                                });
}

void PaneFileCommands::finishInlineRename(const InlineRenameEditor::Ending& ending, int row)
{
    const auto items = m_host.items();
    if (row >= 0 && row < items.size() && ending.movement != InlineRenameEditor::Movement::cancel) {
        const auto& item = items.at(row);
        // Only two outcomes lead to an action; with any other, the item simply keeps its name.
        const auto decision = InlineRename::decide(item.name, ending.text);
        if (decision.outcome == InlineRename::Outcome::rename)
            renameItem(item, decision.newName);
        else if (decision.outcome == InlineRename::Outcome::refused)
            refuseName(InlineRename::trimmed(ending.text));
    }
    // Runs after a cancel, a refusal and a vanished row as well. After an accepted name, the
    // rename job has only been started at this point, so the item may still carry its old name.
    if (onInlineRenameEnded)
        onInlineRenameEnded();
}

// Expects a name that has already been refused and only looks for the reason. The checks run from
// the most specific down, and what matches none is put down to its length; a valid name such as
// notes would wrongly get that answer too.
QString PaneFileCommands::whyNameIsRefused(const QString& name, const QString& refusedCharacters)
{
    if (name.contains(u'/'))
        return QStringLiteral("A name can’t contain “/”.");
    if (name.contains(QChar(0)))
        return QStringLiteral("A name can’t contain a null character.");
    if (name == u"." || name == u"..")
        return QStringLiteral("A name can’t be “.” or “..”.");
    for (const QChar c : name) {
        if (!refusedCharacters.contains(c))
            continue;
        // Control characters such as a tab (0x09) have no visible form to quote, so the message
        // names the kind instead of the character.
        if (c.unicode() < 0x20)
            return QStringLiteral("A name on this disk can’t contain control characters.");
        return QStringLiteral("A name on this disk can’t contain “") + c + QStringLiteral("”.");
    }
    return QStringLiteral("A name can’t be longer than %1 bytes.").arg(FileNaming::maximumNameBytes);
}

void PaneFileCommands::refuseName(const QString& name, const QString& refusedCharacters)
{
    // An emptied field only beeps; any other refused name says why.
    auto* window = m_host.window();
    if (name.isEmpty() || !window) {
        QApplication::beep();
        return;
    }
    Sheets::Alert alert;
    alert.style = Sheets::Alert::Style::warning;
    alert.messageText = QStringLiteral("Not a valid name");
    alert.informativeText = whyNameIsRefused(name, refusedCharacters);
    alert.buttons = {QStringLiteral("OK")};
    Sheets::showAlert(window, alert);
}

// The job ends in one of three ways: a string in the result means the name was refused, an empty
// optional means the item was moved, and an exception means an error. Each is handled differently
// below.
void PaneFileCommands::renameItem(const FileItem& item, const QString& newName)
{
    // An item without a parent has no folder to be renamed in, so the command ends silently.
    const auto parent = ProviderPath::parent(item.path);
    if (!parent)
        return;
    const auto newPath = ProviderPath::join(*parent, newName);
    QPointer<QUndoStack> undoStack = FileUndo::undoStack(m_host.window());
    auto provider = m_host.provider();
    QPointer<PaneFileCommands> self(this);
    // The order of the steps matters: the name is checked first, then the target, and the move
    // comes last. Going from Readme to README skips the target check, because on a disk that
    // ignores case the item would find itself; going from a to b throws if b exists.
    auto work = [provider, item, newName, newPath, folder = *parent]() -> std::optional<QString> {
        // What the folder's file system refuses besides "/" and NUL is known only here: such a name is
        // refused as a typed one is, and nothing is moved.
        const QString refused = provider->refusedNameCharacters(folder);
        // The refused characters travel back so that the alert can name the one at fault. The
        // string may be empty, for example when the name is too long, yet the optional is still
        // set and so still signals a refusal.
        if (!FileNaming::isValidNewName(newName, refused))
            return refused;
        // A change of letter case alone is the provider's to make; onto any other existing item, no provider
        // may rename (some would replace it).
        if (newName.compare(item.name, Qt::CaseInsensitive) != 0 && provider->existingItem(newPath))
            throw FileSystemProviderError::alreadyExists(newPath);
        provider->moveItem(item.path, newPath);
        return std::nullopt;
    };
    Jobs::run(QCoreApplication::instance(), std::move(work),
              [self, provider, item, newName, newPath, undoStack,
               folder = *parent](JobResult<std::optional<QString>>& result) {
                  // Tests whether the optional is set, not whether its string has text. Nothing
                  // was moved, so no change is posted.
                  if (result.hasValue() && result.get()) {
                      if (self)
                          self->refuseName(newName, *result.get());
                      return;
                  }
                  if (result.hasValue()) {
                      // Registered whether or not the pane still exists, since the undo belongs to
                      // the window's stack.
                      FileUndo::registerMoveUndo({{item.path, newPath}}, provider, QStringLiteral("Rename"),
                                                 undoStack);
                      if (self)
                          self->m_host.setPathsToSelectAfterReload(QSet<QString>{newPath});
                  } else if (self) {
                      self->m_host.presentError(result.error());
                  }
                  // Posted after a success and after an error, but not after a refused name.
                  FileSystemChange{provider->id(), {folder}}.post();
              });
}

} // namespace Pallesk
