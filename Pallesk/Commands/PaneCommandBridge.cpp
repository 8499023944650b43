#include "PaneCommandBridge.h"

#include "ArrivingItems.h"
#include "FileCollectionView.h"
#include "FileColumn.h"
#include "FileColumnTableView.h"
#include "FileColumnsView.h"
#include "FileListModel.h"
#include "FilePasteboard.h"
#include "FileSystemChange.h"
#include "PaneChecksumCommands.h"
#include "PaneColumnView.h"
#include "PaneCommands.h"
#include "PaneController.h"
#include "PaneDragAndDrop.h"
#include "PaneFileCommands.h"
#include "PaneFileViews.h"
#include "PaneLinkCommands.h"
#include "PaneMenuQueries.h"
#include "PaneOpenWithCommands.h"
#include "PaneServerActions.h"
#include "PaneServerFiles.h"
#include "PaneTagCommands.h"
#include "PaneTemplateCommands.h"
#include "ProviderPath.h"
#include "TagMenuItemView.h"
#include "TemplateStore.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace Pallesk {

namespace {
const QString bridgeName = QStringLiteral("paneCommandBridge");

// One of the bridge's own command classes as a command set; its rules are in the pane's table.
template <class Commands> class BuiltInCommandSet final : public PaneCommandSet {
public:
    explicit BuiltInCommandSet(Commands& commands) : m_commands(commands) {}
    bool handles(const QString& id) const override { return m_commands.handles(id); }
    void perform(const Command& command) override { m_commands.perform(command); }

private:
    Commands& m_commands;
};

template <class Commands> std::unique_ptr<PaneCommandSet> builtIn(Commands& commands)
{
    return std::make_unique<BuiltInCommandSet<Commands>>(commands);
}
} // namespace

PaneCommandBridge::PaneCommandBridge(PaneController& controller, ViewAccess access, Services services)
    : QObject(&controller), m_controller(controller), m_access(std::move(access))
{
    setObjectName(bridgeName);
    m_fileCommands = std::make_unique<PaneFileCommands>(
        *this, PaneFileCommandServices{services.queue, services.clipboard, nullptr});
    m_linkCommands = std::make_unique<PaneLinkCommands>(*this);
    m_tagCommands = std::make_unique<PaneTagCommands>(*this);
    m_templateCommands = std::make_unique<PaneTemplateCommands>(*this);
    m_dragAndDrop = std::make_unique<PaneDragAndDrop>(*this, services.queue);
    if (!services.contextMenu.makeTagMenuItem)
        services.contextMenu.makeTagMenuItem = [this]() -> QWidget* {
            return m_tagCommands->makeTagMenuItem();
        };
    if (!services.contextMenu.templates)
        services.contextMenu.templates = [] { return TemplateStore::templates(); };
    if (!services.menuCommands.clipboard)
        services.menuCommands.clipboard = services.clipboard;
    m_menuCommands = std::make_unique<PaneMenuCommands>(*this, std::move(services.menuCommands));
    m_openWithCommands = std::make_unique<PaneOpenWithCommands>(*this, std::move(services.applications));
    m_checksumCommands = std::make_unique<PaneChecksumCommands>(*this, services.clipboard);
    m_serverFiles =
        new PaneServerFiles(controller, [this] { return window(); }, std::move(services.serverFiles));
    auto& menuServices = services.contextMenu;
    if (!menuServices.makeOpenWithMenu)
        menuServices.makeOpenWithMenu = [this](const QList<FileItem>&) {
            return m_openWithCommands->makeOpenWithMenu().release();
        };
    if (!menuServices.makeChecksumMenu)
        menuServices.makeChecksumMenu = [this](const QList<FileItem>&) {
            return m_checksumCommands->makeChecksumMenu().release();
        };
    if (!menuServices.isServerPane)
        menuServices.isServerPane = [this] { return PaneMenuQueries::isServer(*provider()); };
    // The server entries show where their commands' rules hold (the command sets that perform them decide).
    const auto enabled = [this](const QString& id) {
        return [this, id] { return m_controller.validateAction(id); };
    };
    if (!menuServices.canRequestFiles)
        menuServices.canRequestFiles = enabled(PaneCommands::requestFiles);
    if (!menuServices.canRestoreDeletedFiles)
        menuServices.canRestoreDeletedFiles = enabled(PaneCommands::restoreDeletedFiles);
    if (!menuServices.canDownloadSelection)
        menuServices.canDownloadSelection = enabled(PaneCommands::downloadSelection);
    if (!menuServices.canOpenWebURL)
        menuServices.canOpenWebURL = enabled(PaneCommands::copyWebURL);
    if (!menuServices.makeDownloadLinkMenu)
        menuServices.makeDownloadLinkMenu = [this](const QList<FileItem>&) -> QMenu* {
            return m_controller.validateAction(PaneCommands::copyDownloadLink)
                       ? PaneServerActions::makeDownloadLinkMenu()
                       : nullptr;
        };
    if (!menuServices.hasCloudItems)
        menuServices.hasCloudItems = [this] { return !m_menuCommands->cloudItems().isEmpty(); };
    menuServices.registeredEntries = [this] { return registeredMenuEntries(); };
    makeCommandSets();
    m_contextMenu = std::make_unique<PaneContextMenu>(*this, std::move(services.contextMenu));
    m_arrivingItems = services.arrivingJobs
                          ? std::make_unique<ArrivingItems>(*this, std::move(services.arrivingJobs))
                          : std::make_unique<ArrivingItems>(*this, services.queue);
    auto* clipboard = services.clipboard ? services.clipboard : QGuiApplication::clipboard();
    m_controller.pasteboardHasFileURLs = [clipboard] {
        return clipboard && !FilePasteboard::fileURLs(clipboard->mimeData()).isEmpty();
    };
    wireController();
    wireArrivingItems();
}

PaneCommandBridge::~PaneCommandBridge()
{
    m_controller.respondsToFileCommand = {};
    m_controller.performFileCommand = {};
    m_controller.fileCommandEnabled = {};
    m_controller.canOpenInTerminal = {};
    m_controller.isRenamingInline = {};
    m_controller.resolveAlias = {};
    m_controller.cancelPaneTask = {};
    m_controller.openServerFiles = {};
}

PaneCommandBridge* PaneCommandBridge::of(const PaneController* controller)
{
    return controller ? controller->findChild<PaneCommandBridge*>(bridgeName, Qt::FindDirectChildrenOnly)
                      : nullptr;
}

void PaneCommandBridge::wireController()
{
    m_controller.respondsToFileCommand = [this](const QString& id) {
        // Get Info hands on to the inspector, so it answers only where the inspector does.
        if (id == PaneCommands::getInfo)
            return m_fileCommands->canGetInfo();
        return commandSet(id) != nullptr;
    };
    m_controller.performFileCommand = [this](const Command& command) {
        if (auto* set = commandSet(command.id))
            set->perform(command);
    };
    m_controller.fileCommandEnabled = [this](const QString& id) -> std::optional<bool> {
        if (auto* set = commandSet(id))
            return set->isEnabled(id);
        return std::nullopt;
    };
    m_controller.resolveAlias = [](const FileItem& item, const FileSystemProvider& provider) {
        return PaneLinkCommands::resolveAlias(item, provider);
    };
    m_controller.cancelPaneTask = [this] {
        const bool opening = m_serverFiles->cancel();
        return m_checksumCommands->cancel() || opening;
    };
    m_controller.openServerFiles = [this](const QList<FileItem>& files) {
        m_serverFiles->openServerFiles(files);
    };
    m_controller.canOpenInTerminal = [this] {
        return PaneFileCommands::canOpenInTerminal(*m_controller.provider());
    };
    m_controller.isRenamingInline = [this] { return m_fileCommands->isRenamingInline(); };
    m_fileCommands->onInlineRenameEnded = [this] { m_controller.inlineRenameDidEnd(); };
    connect(&m_controller, &PaneController::renameRequested, this, &PaneCommandBridge::renamePendingItem);
}

void PaneCommandBridge::makeCommandSets()
{
    m_commandSets.push_back({QString(), builtIn(*m_linkCommands)});
    m_commandSets.push_back({QString(), builtIn(*m_templateCommands)});
    m_commandSets.push_back({QString(), builtIn(*m_fileCommands)});
    m_commandSets.push_back({QString(), builtIn(*m_checksumCommands)});
    m_commandSets.push_back({QString(), builtIn(*m_openWithCommands)});
    m_commandSets.push_back({QString(), builtIn(*m_menuCommands)});
    for (const auto& registration : PaneCommandSets::registered()) {
        if (auto set = registration.factory(*this))
            m_commandSets.push_back({registration.scheme, std::move(set)});
    }
}

bool PaneCommandBridge::serves(const ScopedSet& scoped) const
{
    if (scoped.scheme.isEmpty())
        return true;
    const auto& provider = m_controller.provider();
    const auto address = provider ? provider->url(provider->rootPath()) : std::nullopt;
    return address && address->scheme().compare(scoped.scheme, Qt::CaseInsensitive) == 0;
}

PaneCommandSet* PaneCommandBridge::commandSet(const QString& id) const
{
    for (const auto& scoped : m_commandSets) {
        if (scoped.set->handles(id) && serves(scoped))
            return scoped.set.get();
    }
    return nullptr;
}

QList<ContextMenuEntry> PaneCommandBridge::registeredMenuEntries() const
{
    QList<ContextMenuEntry> entries;
    for (const auto& scoped : m_commandSets) {
        if (serves(scoped))
            entries << scoped.set->contextMenuEntries();
    }
    return entries;
}

void PaneCommandBridge::wireArrivingItems()
{
    // The cells read the progress when drawn, so an item listed later shows it too; only the rows concerned
    // are drawn again.
    auto& model = m_controller.model();
    connect(m_arrivingItems.get(), &ArrivingItems::progressChanged, this,
            [this, &model] { model.setArrivingProgress(m_arrivingItems->progressByPath()); });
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
    if (FileColumn* current = views.columnView().currentColumn())
        m_dragAndDrop->install(current->tableView());
    QPointer<PaneFileViews> guarded(&views);
    views.onContextMenu = [this, guarded](int clickedRow, const QPoint& globalPosition) {
        if (guarded)
            m_contextMenu->popup(qobject_cast<QAbstractItemView*>(guarded->currentFileView()), clickedRow,
                                 globalPosition);
    };
}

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

bool PaneCommandBridge::isReadOnly() const
{
    return m_controller.isReadOnly();
}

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

void PaneCommandBridge::openLocalFolder(const QString& path)
{
    m_controller.openLocalFolder(path);
}

bool PaneCommandBridge::offersPromisedFiles(const QMimeData* data) const
{
    return m_access.offersPromisedFiles && m_access.offersPromisedFiles(data);
}

bool PaneCommandBridge::receivePromisedFiles(const QMimeData* data, const QString& folderPath)
{
    return m_access.receivePromisedFiles && m_access.receivePromisedFiles(data, folderPath);
}

void PaneCommandBridge::showBatchRename()
{
    if (m_access.showBatchRename)
        m_access.showBatchRename();
}

void PaneCommandBridge::createBucket()
{
    for (const auto& scoped : m_commandSets) {
        if (serves(scoped) && scoped.set->createBucket())
            return;
    }
}

void PaneCommandBridge::updateStatusBar()
{
    m_controller.updateStatusBar();
}

void PaneCommandBridge::reloadFolder()
{
    m_controller.navigate(m_controller.currentPath(), NavigationIntent::reload());
}

void PaneCommandBridge::disconnectServer()
{
    if (m_access.disconnect)
        m_access.disconnect();
}

} // namespace Pallesk
