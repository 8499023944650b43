#pragma once

#include "CloudFiles.h"
#include "Command.h"
#include "PaneCommandSet.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QClipboard;

namespace Pallesk {

class PaneCommandHost;
class SidebarFavoriteStore;

// What the small menu commands work with; null members mean the shared ones.
struct PaneMenuCommandServices {
    QClipboard* clipboard = nullptr;
    SidebarFavoriteStore* favorites = nullptr;
    std::shared_ptr<CloudFileBackend> cloud;
    // Opens the quick-open palette over the pane with the text in its field; Go to Folder is offered only
    // where it is set.
    std::function<void(const QString& text)> presentQuickOpen;
};

// The pane's small menu commands: Copy Path and Copy Name, Deselect All and Invert Selection, Go to Folder,
// Show in Files, Share (the mail composer with the files attached), Add to Sidebar, Eject or Disconnect, and
// Download Now / Remove Download of cloud files, with the rules that enable them (and the titles of Copy
// Path, which reads "Copy Name" for managed objects, and of Eject, which names what goes). Select All,
// Deselect All and Invert Selection are the pane's selection commands. Main thread only.
class PaneMenuCommands : public QObject, public PaneCommandSet {
    Q_OBJECT
public:
    using Services = PaneMenuCommandServices;

    explicit PaneMenuCommands(PaneCommandHost& host, Services services = {}, QObject* parent = nullptr);

    [[nodiscard]] static const QStringList& commandIDs();
    // Whether this pane performs id (Go to Folder only with a palette).
    [[nodiscard]] bool handles(const QString& id) const override;
    [[nodiscard]] bool isEnabled(const QString& id) const override;
    void updateItem(CommandItem& item) const override;
    void perform(const Command& command) override;
    // Download Now and Remove Download on the item menu of cloud files.
    [[nodiscard]] QList<ContextMenuEntry> contextMenuEntries() const override;

    void copyPath();
    void copyName();
    void invertSelection();
    void showGoToFolder();
    void showInFiles();
    void shareSelection();
    void addToSidebar();
    void ejectVolume();
    // The selected items kept by a cloud service (none on a provider that is not local).
    [[nodiscard]] QList<CloudFiles::CloudItem> cloudItems() const;
    void performCloudOperation(CloudFiles::Operation operation);

private:
    [[nodiscard]] QClipboard& clipboard() const;
    [[nodiscard]] SidebarFavoriteStore& favorites() const;
    [[nodiscard]] CloudFileBackend& cloud() const;

    PaneCommandHost& m_host;
    Services m_services;
};

} // namespace Pallesk
