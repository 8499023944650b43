#include "PaneCommandBridge.h"

#include "ArrivingItems.h"
#include "FilePasteboard.h"
#include "PaneChecksumCommands.h"
#include "PaneCommands.h"
#include "PaneController.h"
#include "PaneDragAndDrop.h"
#include "PaneFileCommands.h"
#include "PaneOpenWithCommands.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>

namespace Pallesk {

namespace {
const QString bridgeName = QStringLiteral("paneCommandBridge");
}

PaneCommandBridge::PaneCommandBridge(PaneController& controller, ViewAccess access, Services services)
    : QObject(&controller), m_controller(controller), m_access(std::move(access))
{
    setObjectName(bridgeName);
    m_fileCommands = std::make_unique<PaneFileCommands>(
        *this, PaneFileCommandServices{services.queue, services.clipboard, nullptr});
    m_dragAndDrop = std::make_unique<PaneDragAndDrop>(*this, services.queue);
    if (!services.menuCommands.clipboard)
        services.menuCommands.clipboard = services.clipboard;
    m_menuCommands = std::make_unique<PaneMenuCommands>(*this, std::move(services.menuCommands));
    m_openWithCommands = std::make_unique<PaneOpenWithCommands>(*this, std::move(services.applications));
    m_checksumCommands = std::make_unique<PaneChecksumCommands>(*this, services.clipboard);
    auto& menuServices = services.contextMenu;
    if (!menuServices.makeOpenWithMenu)
        menuServices.makeOpenWithMenu = [this](const QList<FileItem>&) {
            return m_openWithCommands->makeOpenWithMenu().release();
        };
    if (!menuServices.makeChecksumMenu)
        menuServices.makeChecksumMenu = [this](const QList<FileItem>&) {
            return m_checksumCommands->makeChecksumMenu().release();
        };
    if (!menuServices.hasCloudItems)
        menuServices.hasCloudItems = [this] { return !m_menuCommands->cloudItems().isEmpty(); };
    m_contextMenu = std::make_unique<PaneContextMenu>(*this, std::move(services.contextMenu));
    m_arrivingItems = std::make_unique<ArrivingItems>(*this, services.queue);
    auto* clipboard = services.clipboard ? services.clipboard : QGuiApplication::clipboard();
    m_controller.pasteboardHasFileURLs = [clipboard] {
        return clipboard && !FilePasteboard::fileURLs(clipboard->mimeData()).isEmpty();
    };
    wireController();
}

PaneCommandBridge::~PaneCommandBridge()
{
    m_controller.respondsToFileCommand = {};
    m_controller.performFileCommand = {};
    m_controller.canOpenInTerminal = {};
    m_controller.isRenamingInline = {};
    m_controller.cancelPaneTask = {};
}

PaneCommandBridge* PaneCommandBridge::of(const PaneController* controller)
{
    return controller ? controller->findChild<PaneCommandBridge*>(bridgeName, Qt::FindDirectChildrenOnly)
                      : nullptr;
}

void PaneCommandBridge::wireController()
{
    m_controller.respondsToFileCommand = [this](const QString& id) { return handlesCommand(id); };
    m_controller.performFileCommand = [this](const Command& command) { performCommand(command); };
    m_controller.cancelPaneTask = [this] { return m_checksumCommands->cancel(); };
    m_controller.canOpenInTerminal = [this] {
        return PaneFileCommands::canOpenInTerminal(*m_controller.provider());
    };
    m_controller.isRenamingInline = [this] { return m_fileCommands->isRenamingInline(); };
    m_fileCommands->onInlineRenameEnded = [this] { m_controller.inlineRenameDidEnd(); };
    connect(&m_controller, &PaneController::renameRequested, this, &PaneCommandBridge::renamePendingItem);
}

bool PaneCommandBridge::handlesCommand(const QString& id) const
{
    namespace C = PaneCommands;
    return PaneFileCommands::handles(id) || m_menuCommands->handles(id) || id == C::copyChecksum ||
           id == C::openWithApplication || id == C::openWithOtherApplication;
}

void PaneCommandBridge::performCommand(const Command& command)
{
    namespace C = PaneCommands;
    if (PaneFileCommands::handles(command.id))
        m_fileCommands->perform(command);
    else if (m_menuCommands->handles(command.id))
        m_menuCommands->perform(command);
    else if (command.id == C::copyChecksum)
        m_checksumCommands->copyChecksum(command.tag);
    else if (command.id == C::openWithOtherApplication)
        m_openWithCommands->openWithOtherApplication();
    else if (command.id == C::openWithApplication && command.representedObject.typeId() == QMetaType::QString)
        m_openWithCommands->openItemsWithApplication(selectedItems(), command.representedObject.toString());
}

void PaneCommandBridge::installOn(QAbstractItemView* view)
{
    m_dragAndDrop->install(view);
    m_contextMenu->install(view);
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
    m_fileCommands->beginInlineRename(view, m_access.nameIndex(row), row);
}

void PaneCommandBridge::selectRows(const QList<int>& rows)
{
    m_controller.selectRows(rows);
}

void PaneCommandBridge::showBatchRename()
{
    if (m_access.showBatchRename)
        m_access.showBatchRename();
}

void PaneCommandBridge::showStatusText(const QString& text)
{
    m_controller.showStatusText(text);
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
