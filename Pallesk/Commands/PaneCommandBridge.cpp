/*
 * Joins one pane's controller to its command sets, context menu, drag and drop and arriving items.
 * The constructor builds the parts, lists the command sets in m_commandSets and then hooks up the
 * controller, whose callbacks lead back into those parts. A command id is looked up in that list
 * from front to back, and the provider of the moment decides which scoped sets take part. The host
 * methods further down pass requests from the parts on to the controller or to the optional
 * ViewAccess functions, with a neutral answer where such a function is unset.
 */
#include "PaneCommandBridge.h"

#include "ArrivingItems.h"
#include "FileCollectionView.h"
#include "FileColumn.h"
#include "FileColumnTableView.h"
#include "FileColumnsView.h"
#include "FileListModel.h"
#include "FileSystemChange.h"
#include "PaneBrowsingCommands.h"
#include "PaneChecksumCommands.h"
#include "PaneColumnView.h"
#include "PaneController.h"
#include "PaneDragAndDrop.h"
#include "PaneFileCommands.h"
#include "PaneFileViews.h"
#include "PaneLinkCommands.h"
#include "PaneOpenWithCommands.h"
#include "PaneServerFiles.h"
#include "PaneTagCommands.h"
#include "PaneTemplateCommands.h"
#include "ProviderPath.h"
#include "ServerModules.h"
#include "TagMenuItemView.h"
#include "TransferQueue.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QPointer>

namespace Pallesk {

namespace {
// Serves as the key by which of() finds the bridge among the controller's children, so the
// constructor must set exactly this name.
const QString bridgeName = QStringLiteral("paneCommandBridge");
} // namespace

// The order matters: the sets must exist before makeCommandSets() stores their plain pointers, and
// the wiring comes last because its callbacks use the finished members. The parts receive *this as
// their host while the bridge is still being built.
PaneCommandBridge::PaneCommandBridge(PaneController& controller, ViewAccess access, Services services)
    : QObject(&controller), m_controller(controller), m_access(std::move(access)), m_queue(services.queue)
{
    setObjectName(bridgeName);
    m_browsingCommands = std::make_unique<PaneBrowsingCommands>(controller);
    m_fileCommands = std::make_unique<PaneFileCommands>(
        *this, PaneFileCommandServices{services.queue, services.clipboard, nullptr});
    m_linkCommands = std::make_unique<PaneLinkCommands>(*this);
    m_tagCommands = std::make_unique<PaneTagCommands>(*this);
    m_templateCommands = std::make_unique<PaneTemplateCommands>(*this);
    m_dragAndDrop = std::make_unique<PaneDragAndDrop>(*this, services.queue);
    // The menu commands take the pane's clipboard unless they were given their own. This has to
    // happen before their services are moved away below.
    if (!services.menuCommands.clipboard)
        services.menuCommands.clipboard = services.clipboard;
    m_menuCommands = std::make_unique<PaneMenuCommands>(*this, std::move(services.menuCommands));
    m_openWithCommands = std::make_unique<PaneOpenWithCommands>(*this, std::move(services.applications));
    m_checksumCommands = std::make_unique<PaneChecksumCommands>(*this, services.clipboard);
    m_serverFiles = new PaneServerFiles(
        controller, [this] { return window(); }, std::move(services.serverFiles));
    makeCommandSets();
    PaneContextMenu::Services menuServices;
    // Evaluated when the menu asks, not now, so the entries follow the provider the pane shows at
    // that time.
    menuServices.registeredEntries = [this] { return registeredMenuEntries(); };
    menuServices.replacingEntries = [this] { return replacingMenuEntries(); };
    m_contextMenu = std::make_unique<PaneContextMenu>(*this, std::move(menuServices));
    // A given job source takes precedence over the queue. The queue pointer is passed on as it is,
    // even when null.
    m_arrivingItems = services.arrivingJobs
                          ? std::make_unique<ArrivingItems>(*this, std::move(services.arrivingJobs))
                          : std::make_unique<ArrivingItems>(*this, services.queue);
    wireController();
    wireArrivingItems();
}

PaneCommandBridge::~PaneCommandBridge()
{
    // These hooks are plain functions, not signal connections, so Qt does not detach them. Those
    // that captured this bridge would otherwise keep its address after it is gone.
    m_controller.isRenamingInline = {};
    m_controller.resolveAlias = {};
    m_controller.cancelPaneTask = {};
    m_controller.openServerFiles = {};
}

PaneCommandBridge* PaneCommandBridge::of(const PaneController* controller)
{
    // Only direct children are searched, so a bridge deeper in the object tree is not mistaken for
    // this controller's own. A null controller gives null, which otherPane() relies on.
    return controller ? controller->findChild<PaneCommandBridge*>(bridgeName, Qt::FindDirectChildrenOnly)
                      : nullptr;
}

TransferQueue& PaneCommandBridge::transferQueue() const
{
    // The shared queue is looked up at each call when the pane was given none.
    return m_queue ? *m_queue : TransferQueue::shared();
}

void PaneCommandBridge::wireController()
{
    m_controller.resolveAlias = [](const FileItem& item, const FileSystemProvider& provider) {
        return PaneLinkCommands::resolveAlias(item, provider);
    };
    // Reports whether anything at all was cancelled.
    m_controller.cancelPaneTask = [this] {
        bool cancelled = m_serverFiles->cancel();
        // The call stands left of the || on purpose: with the operands swapped, an earlier success
        // would short-circuit and leave this job running. If the server files were cancelled and
        // no checksum ran, false || true keeps the answer true. The loop below follows the same
        // pattern.
        cancelled = m_checksumCommands->cancel() || cancelled;
        for (auto& scoped : m_commandSets)
            cancelled = scoped.set->cancelTask() || cancelled;
        return cancelled;
    };
    m_controller.openServerFiles = [this](const QList<FileItem>& files) {
        m_serverFiles->openServerFiles(files);
    };
    // The controller can ask whether a name is being edited, and the next hook tells it when the
    // editing has ended. Both ends of the rename need to stay wired together.
    m_controller.isRenamingInline = [this] { return m_fileCommands->isRenamingInline(); };
    m_fileCommands->onInlineRenameEnded = [this] { m_controller.inlineRenameDidEnd(); };
    // The request names a path rather than a row; renamePendingItem() finds the row.
    connect(&m_controller, &PaneController::renameRequested, this, &PaneCommandBridge::renamePendingItem);
}

void PaneCommandBridge::makeCommandSets()
{
    // The order here is the order of precedence: commandSet() takes the first set that handles an
    // id, so a set placed earlier wins over a later one. Empty scheme and kind let these sets
    // serve any provider, and the null owner shows that a member of the bridge keeps the set
    // alive.
    for (PaneCommandSet* set : std::initializer_list<PaneCommandSet*>{
             m_browsingCommands.get(), m_linkCommands.get(), m_templateCommands.get(), m_fileCommands.get(),
             m_checksumCommands.get(), m_openWithCommands.get(), m_menuCommands.get(), m_tagCommands.get()})
        m_commandSets.push_back({QString(), QString(), set, nullptr});
    // Registered sets come after the built-in ones and so cannot take over an id that a built-in
    // set handles.
    for (const auto& registration : PaneCommandSets::registered()) {
        // A factory may return null to stay out of this pane; nothing is listed then.
        if (auto set = registration.factory(*this)) {
            // The entry needs the pointer twice, once for use and once for ownership, so it is
            // taken before the set is moved.
            auto* raw = set.get();
            m_commandSets.push_back({registration.scheme, registration.kind, raw, std::move(set)});
        }
    }
}

// Scheme and kind are separate conditions, and a set that gives both needs both to match. The
// answer is worked out from the current provider each time, so a pane that changes servers needs
// no new list.
bool PaneCommandBridge::serves(const ScopedSet& scoped) const
{
    // Tested before the provider is read, so unscoped sets also serve a pane that has no provider.
    if (scoped.scheme.isEmpty() && scoped.kind.isEmpty())
        return true;
    const auto& provider = m_controller.provider();
    if (!provider)
        return false;
    if (!scoped.scheme.isEmpty()) {
        // The scheme is taken from the address of the provider's root. A provider without an
        // address matches no scheme; letter case is ignored, so "SFTP" matches "sftp".
        const auto address = provider->url(provider->rootPath());
        if (!address || address->scheme().compare(scoped.scheme, Qt::CaseInsensitive) != 0)
            return false;
    }
    if (!scoped.kind.isEmpty()) {
        // A provider of no known kind matches no set that asks for one.
        const auto kind = ServerModules::kindOf(*provider);
        if (!kind || kind->compare(scoped.kind, Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

PaneCommandSet* PaneCommandBridge::commandSet(const QString& id) const
{
    for (const auto& scoped : m_commandSets) {
        // Both tests must pass: a set that knows the id but belongs to another kind of server is
        // skipped, and the search goes on to later sets.
        if (scoped.set->handles(id) && serves(scoped))
            return scoped.set;
    }
    return nullptr;
}

bool PaneCommandBridge::respondsToCommand(const QString& id) const
{
    return commandSet(id) != nullptr;
}

void PaneCommandBridge::performCommand(const Command& command)
{
    // Runs the command without asking isEnabled(), so the rules apply only if the caller validates
    // first. An id that no set serves does nothing.
    if (auto* set = commandSet(command.id))
        set->perform(command);
}

bool PaneCommandBridge::validateCommand(CommandItem& item) const
{
    // An item without an id names no command, so there is no set to ask, and it stays enabled.
    if (item.id.isEmpty())
        return true;
    auto* set = commandSet(item.id);
    if (!set)
        return false;
    // Done before the enabled state is answered, so a disabled item shows the right title and
    // check mark too.
    set->updateItem(item);
    return set->isEnabled(item.id);
}

// Gives the same answer as validateCommand() for callers that have only an id and no item to
// update.
bool PaneCommandBridge::validateAction(const QString& id) const
{
    if (id.isEmpty())
        return true;
    const auto* set = commandSet(id);
    return set && set->isEnabled(id);
}

QList<ContextMenuEntry> PaneCommandBridge::registeredMenuEntries() const
{
    QList<ContextMenuEntry> entries;
    // Goes through the whole list, built-in sets included; entries are collected in the sets'
    // order.
    for (const auto& scoped : m_commandSets) {
        if (serves(scoped))
            entries << scoped.set->contextMenuEntries();
    }
    return entries;
}

std::optional<QList<ContextMenuEntry>> PaneCommandBridge::replacingMenuEntries() const
{
    for (const auto& scoped : m_commandSets) {
        if (!serves(scoped))
            continue;
        // The first set that returns a list wins, and later sets are not asked. An empty list
        // counts as an answer too, because the optional holds a value; only nullopt passes the
        // question on.
        if (auto entries = scoped.set->replacingMenuEntries())
            return entries;
    }
    return std::nullopt;
}

void PaneCommandBridge::wireArrivingItems()
{
    // The cells read the progress when drawn, so an item listed later shows it too; only the rows concerned
    // are drawn again. An item the listing does not hold yet shows as an arriving row after the items.
    auto& model = m_controller.model();
    // The model gets the progress of listed items, the controller the rows for items not listed
    // yet. Both are replaced from the same change, so an item that has just been listed moves from
    // one to the other.
    connect(m_arrivingItems.get(), &ArrivingItems::progressChanged, this, [this, &model] {
        model.setArrivingProgress(m_arrivingItems->progressByPath());
        m_controller.setArrivingPlaceholders(m_arrivingItems->placeholders());
    });
    // Another folder or provider: its arriving items at once, not at the queue's next change.
    connect(&m_controller, &PaneController::locationChanged, m_arrivingItems.get(), &ArrivingItems::update);
    connect(m_arrivingItems.get(), &ArrivingItems::rowsNeedRefresh, this,
            [&model](const QList<int>& rows, bool arrivingSetChanged) {
                model.refreshArrivingRows(rows, arrivingSetChanged);
            });
}

void PaneCommandBridge::installOn(QAbstractItemView* view)
{
    m_dragAndDrop->install(view);
    m_contextMenu->install(view);
}

void PaneCommandBridge::installOn(PaneFileViews& views)
{
    m_dragAndDrop->install(views.iconView());
    // The column strip may have no current column, in which case there is no table to install on.
    if (FileColumn* current = views.columnView().currentColumn())
        m_dragAndDrop->install(current->tableView());
    // The hook may be called after the views are gone, so it holds them weakly.
    QPointer<PaneFileViews> guarded(&views);
    // The view is looked up at each click because the view mode can change after installation. The
    // drag and drop above is installed on fixed views instead.
    views.onContextMenu = [this, guarded](int clickedRow, const QPoint& globalPosition) {
        if (guarded)
            m_contextMenu->popup(qobject_cast<QAbstractItemView*>(guarded->currentFileView()), clickedRow,
                                 globalPosition);
    };
}

// A row number would not survive a reload, so the pending rename is kept as a path and looked up
// among the current rows. A path that is not listed is dropped silently.
void PaneCommandBridge::renamePendingItem(const QString& path)
{
    const auto& rows = m_controller.items();
    for (int row = 0; row < rows.size(); ++row) {
        if (rows.at(row).path == path) {
            beginInlineRename(row);
            return;
        }
    }
}

FileSystemProviderPtr PaneCommandBridge::provider() const
{
    return m_controller.provider();
}

QString PaneCommandBridge::currentPath() const
{
    return m_controller.currentPath();
}

QList<FileItem> PaneCommandBridge::items() const
{
    return m_controller.items();
}

QList<int> PaneCommandBridge::selectedRows() const
{
    return m_controller.selectedRows();
}

QList<FileItem> PaneCommandBridge::selectedItems() const
{
    return m_controller.selectedItems();
}

bool PaneCommandBridge::hasSelection() const
{
    return m_controller.hasSelection();
}

bool PaneCommandBridge::isReadOnly() const
{
    return m_controller.isReadOnly();
}

// True only while a file search is running.
bool PaneCommandBridge::hasFileSearch() const
{
    return m_controller.isFileSearchRunning();
}

bool PaneCommandBridge::isTaggedItemsRoot() const
{
    return m_controller.isTaggedItemsRoot();
}

PaneCommandHost* PaneCommandBridge::otherPane() const
{
    // Null when the controller has no way to find the other pane, when it finds none, or when that
    // pane has no bridge. Callers must expect null.
    return m_controller.findOtherPane ? of(m_controller.findOtherPane()) : nullptr;
}

QWidget* PaneCommandBridge::window() const
{
    return m_access.window ? m_access.window() : nullptr;
}

QWidget* PaneCommandBridge::fileView() const
{
    return m_access.currentFileView ? m_access.currentFileView() : nullptr;
}

void PaneCommandBridge::setPathsToSelectAfterReload(std::optional<QSet<QString>> paths)
{
    m_controller.setPathsToSelectAfterReload(std::move(paths));
}

void PaneCommandBridge::setPathToRenameAfterReload(std::optional<QString> path)
{
    m_controller.setPathToRenameAfterReload(std::move(path));
}

void PaneCommandBridge::presentError(const std::exception_ptr& error)
{
    m_controller.presentError(error);
}

void PaneCommandBridge::beginInlineRename(int row)
{
    // Without a view or a way to find the name cell there is nowhere to put the editor, so the
    // request is dropped. The name rectangle is optional: an empty one is passed on when it can't
    // be given.
    auto* view = m_access.currentFileView ? m_access.currentFileView() : nullptr;
    if (!view || !m_access.nameIndex)
        return;
    m_fileCommands->beginInlineRename(view, m_access.nameIndex(row), row,
                                      m_access.nameRect ? m_access.nameRect(row) : QRect());
}

void PaneCommandBridge::selectRows(const QList<int>& rows)
{
    m_controller.selectRows(rows);
}

void PaneCommandBridge::showStatusText(const QString& text)
{
    m_controller.showStatusText(text);
}

void PaneCommandBridge::setRunningTaskMessage(std::optional<QString> message)
{
    m_controller.setRunningTaskMessage(std::move(message));
}

void PaneCommandBridge::openLocalFolder(const QString& path)
{
    m_controller.openLocalFolder(path);
}

bool PaneCommandBridge::offersPromisedFiles(const QMimeData* data) const
{
    // With the function unset the answer is false, so such a pane offers no promised files and
    // receives none.
    return m_access.offersPromisedFiles && m_access.offersPromisedFiles(data);
}

bool PaneCommandBridge::receivePromisedFiles(const QMimeData* data, const QString& folderPath)
{
    return m_access.receivePromisedFiles && m_access.receivePromisedFiles(data, folderPath);
}

QSet<QString> PaneCommandBridge::loadedItemNames() const
{
    return m_controller.loadedItemNames();
}

void PaneCommandBridge::showBatchRename()
{
    // Stops at the first serving set that reports having taken the request, so at most one set
    // answers it.
    for (const auto& scoped : m_commandSets) {
        if (serves(scoped) && scoped.set->renameSeveralItems())
            return;
    }
}

void PaneCommandBridge::gitBranchButtonClicked()
{
    for (const auto& scoped : m_commandSets) {
        if (serves(scoped) && scoped.set->gitBranchButtonClicked())
            return;
    }
}

QWidget* PaneCommandBridge::gitBranchButton() const
{
    return m_access.gitBranchButton ? m_access.gitBranchButton() : nullptr;
}

void PaneCommandBridge::openInTerminal(const QString& folderPath)
{
    m_fileCommands->openPathInTerminal(folderPath);
}

void PaneCommandBridge::updateStatusBar()
{
    m_controller.updateStatusBar();
}

void PaneCommandBridge::reloadFolder()
{
    // A reload is a navigation to the same path with its own intent, so it goes through the
    // controller's navigate() like any other change of folder.
    m_controller.navigate(m_controller.currentPath(), NavigationIntent::reload());
}

void PaneCommandBridge::disconnectServer()
{
    // A pane whose views give no disconnect function ignores the request.
    if (m_access.disconnect)
        m_access.disconnect();
}

} // namespace Pallesk
