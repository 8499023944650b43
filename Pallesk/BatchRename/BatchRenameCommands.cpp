/*
 * Turns the two rename commands into a BatchRenamePlan and carries it out. Both first go through
 * withNameRules, which reads the folder's name rules in a job and comes back with the items. Batch
 * Rename then opens a sheet whose onRename calls applyPlan, while Change Case makes its plan
 * directly and stops at the first problem. applyPlan moves the files in a second job and
 * afterwards handles errors, selection, undo and the change notice. The command set may be
 * destroyed between these steps, so the callbacks hold it in a QPointer and test it.
 */
#include "BatchRenameCommands.h"

#include "BatchRenameSheet.h"
#include "Error.h"
#include "FileSystemChange.h"
#include "FileUndo.h"
#include "Jobs.h"
#include "LocalFileSystemProvider.h"
#include "MainThread.h"
#include "NameCaseProbe.h"
#include "PaneCommandHost.h"
#include "PaneCommands.h"
#include "ProviderPath.h"
#include "RenameMoves.h"

#include <QCoreApplication>
#include <QDialog>
#include <QTimer>
#include <QUndoStack>

namespace Pallesk {
namespace {

const QString registrationName = QStringLiteral("batchRename");

} // namespace

BatchRenameCommands::BatchRenameCommands(PaneCommandHost& host, QObject* parent)
    : QObject(parent), m_host(host)
{}

void BatchRenameCommands::registerCommandSet()
{
    PaneCommandSets::add({registrationName, QString(),
                          [](PaneCommandHost& host) { return std::make_unique<BatchRenameCommands>(host); }});
}

const QStringList& BatchRenameCommands::commandIDs()
{
    static const QStringList ids{PaneCommands::batchRename, PaneCommands::changeCase};
    return ids;
}

bool BatchRenameCommands::handles(const QString& id) const
{
    return commandIDs().contains(id);
}

bool BatchRenameCommands::isEnabled(const QString& id) const
{
    if (m_host.isReadOnly() || m_host.isManaged() || !m_host.filesAllowed() ||
        m_host.isShowingSearchResults())
        return false;
    if (id == PaneCommands::changeCase)
        return m_host.hasSelection();
    return !m_host.items().isEmpty();
}

void BatchRenameCommands::perform(const Command& command)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    // Checked again here because perform can be called without a fresh validation; a disabled
    // command does nothing.
    if (!isEnabled(command.id))
        return;
    if (command.id == PaneCommands::batchRename) {
        showBatchRename();
    } else if (command.id == PaneCommands::changeCase) {
        // The style travels as its raw value in the command; a value that names no style is
        // ignored.
        if (const auto style = NameCases::fromRawValue(command.representedObject.toString()))
            changeCase(*style);
    }
}

void BatchRenameCommands::withNameRules(const QList<FileItem>& items, PlanWork work)
{
    // Collects the names that stay taken. Renaming a and b in a folder of a, b and c leaves only
    // c, as the old names of a and b are themselves up for change.
    QSet<QString> otherNames = m_host.loadedItemNames();
    for (const FileItem& item : items)
        otherNames.remove(item.name);
    // Provider and folder are copied on the main thread, so the job neither touches the pane nor
    // follows it into another folder.
    const FileSystemProviderPtr provider = m_host.provider();
    const QString folder = m_host.currentPath();
    Jobs::run(
        this,
        [provider, folder] {
            return NameRules{NameCaseProbe::namesAreCaseInsensitive(*provider, folder),
                             provider->refusedNameCharacters(folder)};
        },
        [items, otherNames, work = std::move(work)](JobResult<NameRules>& result) {
            // A failed probe does not stop the command: the default rules apply, which respect
            // case and refuse no characters.
            work(items, otherNames, result.hasValue() ? result.get() : NameRules{});
        });
}

void BatchRenameCommands::showBatchRename()
{
    const QList<FileItem> selected = m_host.selectedItems();
    const QList<FileItem> items = selected.isEmpty() ? m_host.items() : selected;
    if (items.isEmpty() || m_sheet)
        return;
    const bool canReadMetadata = dynamic_cast<LocalFileSystemProvider*>(m_host.provider().get()) != nullptr;
    QPointer<BatchRenameCommands> self(this);
    withNameRules(items, [self, canReadMetadata](const QList<FileItem>& items,
                                                 const QSet<QString>& otherNames, const NameRules& rules) {
        // Tested a second time because two requests can both pass the first test while their
        // probes are running; the later one then opens no second sheet.
        if (!self || self->m_sheet)
            return;
        auto* sheet = new BatchRenameSheet(items, otherNames, rules.namesAreCaseInsensitive, canReadMetadata,
                                           self->m_host.window());
        sheet->setRefusedNameCharacters(rules.refusedCharacters);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        // The sheet belongs to the window, not to this object, so it can outlive the command set;
        // its Rename then does nothing.
        sheet->onRename = [self](const BatchRenamePlan& plan) {
            if (self)
                self->applyPlan(plan, QStringLiteral("Batch Rename"));
        };
        // The pane's commands follow the active window and the keyboard focus: give both back to the file
        // view once the sheet has gone (without a window manager nothing else would).
        QObject::connect(sheet, &QDialog::finished, self,
                         [view = QPointer<QWidget>(self->m_host.fileView())] {
                             QTimer::singleShot(0, view, [view] {
                                 if (!view)
                                     return;
                                 view->window()->activateWindow();
                                 view->setFocus(Qt::OtherFocusReason);
                             });
                         });
        self->m_sheet = sheet;
        sheet->open();
    });
}

void BatchRenameCommands::changeCase(NameCase style)
{
    const QList<FileItem> items = m_host.selectedItems();
    if (items.isEmpty())
        return;
    QPointer<BatchRenameCommands> self(this);
    withNameRules(items, [self, style](const QList<FileItem>& items, const QSet<QString>& otherNames,
                                       const NameRules& nameRules) {
        if (!self)
            return;
        BatchRenameRules rules;
        rules.caseChange = style;
        BatchRenameError error;
        const auto plan = BatchRenamePlan::make(items, rules, otherNames, nameRules.namesAreCaseInsensitive,
                                                {}, &error, nameRules.refusedCharacters);
        // No plan at all is reported through error, whereas a plan can also exist with problems in
        // single entries, which the loop below looks for.
        if (!plan) {
            self->m_host.presentError(std::make_exception_ptr(GenericError(error.description())));
            return;
        }
        // All or nothing: one entry with a problem ends the command before any file is moved, and
        // only the first such entry is reported.
        for (const BatchRenameEntry& entry : plan->entries)
            if (entry.problem) {
                self->m_host.presentError(std::make_exception_ptr(
                    GenericError(QStringLiteral("Couldn’t rename to “%1”.").arg(entry.newName),
                                 BatchRenameEntry::message(*entry.problem) + QLatin1Char('.'))));
                return;
            }
        self->applyPlan(*plan, QStringLiteral("Change Case"));
    });
}

void BatchRenameCommands::applyPlan(const BatchRenamePlan& plan, const QString& actionName)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    const QList<FileMove> moves = plan.apply(plan.namesAreCaseInsensitive);
    const QString folder = m_host.currentPath();
    QSet<QString> newPaths;
    // Entries that keep their name are left out, so only renamed files are selected after the
    // reload.
    for (const BatchRenameEntry& entry : plan.changedEntries())
        newPaths.insert(ProviderPath::join(folder, entry.newName));
    // Fetched now, while the pane is sure to exist; the QPointer turns null if the stack is
    // deleted during the moves.
    QPointer<QUndoStack> undoStack = FileUndo::undoStack(m_host.window());
    const FileSystemProviderPtr provider = m_host.provider();
    QPointer<BatchRenameCommands> self(this);
    Jobs::run(
        QCoreApplication::instance(), [provider, moves] { return RenameMoves::perform(*provider, moves); },
        [self, provider, folder, newPaths, undoStack, actionName](JobResult<RenameMoves>& result) {
            if (!result.hasValue())
                return;
            const RenameMoves& outcome = result.get();
            if (outcome.error) {
                if (self)
                    self->m_host.presentError(outcome.error);
            } else if (self) {
                // Set before the change is posted below, so that the paths are in place when the
                // reload comes.
                self->m_host.setPathsToSelectAfterReload(newPaths);
            }
            // Kept apart from the error test on purpose: if two files were moved before a failure,
            // those two can still be undone in one step.
            if (undoStack && !outcome.completed.isEmpty())
                FileUndo::registerMoveUndo(outcome.completed, provider, actionName, undoStack);
            FileSystemChange{provider->id(), {folder}}.post();
        });
}

} // namespace Pallesk
