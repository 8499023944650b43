#pragma once

#include "CloudFiles.h"
#include "Command.h"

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
// Download Now / Remove Download of cloud files. Whether each is enabled is the pane's validation. Main
// thread only.
class PaneMenuCommands : public QObject {
    Q_OBJECT
public:
    using Services = PaneMenuCommandServices;

    explicit PaneMenuCommands(PaneCommandHost& host, Services services = {}, QObject* parent = nullptr);

    [[nodiscard]] static const QStringList& commandIDs();
    // Whether this pane performs id (Go to Folder only with a palette).
    [[nodiscard]] bool handles(const QString& id) const;
    void perform(const Command& command);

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
