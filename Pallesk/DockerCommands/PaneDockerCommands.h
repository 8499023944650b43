#pragma once

#include "DockerFileSystemProvider.h"
#include "PaneCommandSet.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace Pallesk {

class PaneCommandHost;

// The Docker commands of a pane (every pane carries the set, so that Clean Up Docker… works from any folder):
// start, stop and restart the selected containers, show one container's logs, open a shell in a running
// container in the preferred terminal, clean up what the engine no longer uses, and launch Docker Desktop.
// On a Docker pane the set also gives the pane's whole context menu (the folder menu and the object menu).
//
// Container actions run one after the other on a worker thread of their own; each failure is presented on
// the pane as it happens and the others still get their turn; at the end one change of /Containers is
// posted. Main thread only.
class PaneDockerCommands : public QObject, public PaneCommandSet {
    Q_OBJECT
public:
    explicit PaneDockerCommands(PaneCommandHost& host);
    ~PaneDockerCommands() override;

    // Adds the set for every pane made afterwards.
    static void registerCommandSet();

    [[nodiscard]] bool handles(const QString& id) const override;
    [[nodiscard]] bool isEnabled(const QString& id) const override;
    void perform(const Command& command) override;
    [[nodiscard]] std::optional<QList<ContextMenuEntry>> replacingMenuEntries() const override;

    // The selected items when the pane shows Docker and every one of them is a container; else none.
    [[nodiscard]] QList<FileItem> selectedContainers() const;
    // The one selected item when it is a running container of a Docker pane.
    [[nodiscard]] std::optional<FileItem> selectedRunningContainer() const;

    // The script that opens a shell in the named container: the search path extended, the engine's address
    // when there is one, a message when no docker command is found, then docker exec with bash or sh.
    [[nodiscard]] static QString shellScript(const QString& containerName,
                                             const std::optional<QString>& hostURL);
    // Runs the action on the containers in order, on a worker; returns at once.
    void performContainerAction(DockerFileSystemProvider::ContainerAction action,
                                const QList<FileItem>& items);
    // Shows the clean-up sheet for the provider's engine on the pane's window.
    void presentDockerCleanUp(const std::shared_ptr<DockerFileSystemProvider>& provider);

private:
    [[nodiscard]] std::shared_ptr<DockerFileSystemProvider> dockerProvider() const;
    [[nodiscard]] bool selectionHoldsAFolder() const;
    void showContainerLogs();
    void openShellInContainer();
    void cleanUpDocker();

    PaneCommandHost& m_host;
};

} // namespace Pallesk
