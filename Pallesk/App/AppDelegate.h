#pragma once

#include "OpenRequest.h"
#include "Responder.h"
#include "Sheets.h"

#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace Pallesk {

class BrowserSplitViewController;
class FolderIndex;
class MainWindowController;
class MountTableWatcher;
class StatusMenuController;
class VolumeUnmountWatcher;

// The root of the running application: runs the launch, keeps the open main windows, turns handed-over
// files and program URLs into open requests for the frontmost window (holding them until the launch is
// done), asks before quitting while terminals run commands, and answers the application-wide commands.
// Closing the last main window quits, unless the status item keeps the application reachable: on Linux a
// process without a window or a tray item looks like one that has quit. Main thread only.
class AppDelegate : public QObject, public Responder {
    Q_OBJECT
public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    // The launch sequence; opens the first window and delivers the requests that arrived meanwhile.
    void finishLaunching();
    [[nodiscard]] bool isLaunching() const { return m_requestsWaitingForLaunch.has_value(); }

    // Files and URLs handed to the application (from its command line or a later launch), as written.
    void handleOpenURLs(const QStringList& urls);
    // A later launch without arguments: opens a window when none is visible, else brings the frontmost one
    // forward.
    void handleReopen();
    // The requests of one hand-over: one request with all file URLs (active side), then each program URL
    // that parses.
    [[nodiscard]] static QList<OpenRequest> openRequests(const QStringList& urls);

    void openNewMainWindow();
    // The frontmost main window's browser view, opening a window first when there is none; brings it forward.
    [[nodiscard]] BrowserSplitViewController* activeBrowserViewController();
    void deliver(const OpenRequest& request);
    // Opens a local folder as a new tab after the selected one of the frontmost window's active side.
    void openFolderInNewTab(const QString& path);

    // Asks first while terminals run commands; quits unless the user cancels.
    void requestQuit();
    // After the event loop, however the application was asked to end (Quit, SIGTERM, the last window): the
    // transfers that still run are cut and each is recorded (TransferQueue::endAllForQuit, waiting for them
    // until jobsDeadline), then the history and the settings are written on this thread.
    void applicationWillTerminate(QDeadlineTimer jobsDeadline);
    // The question before quitting while edited server files are not on their servers.
    [[nodiscard]] static Sheets::Alert unsyncedEditsAlert(const QStringList& copies);
    // Makes the preview show server files from the server-file cache (part of the launch).
    static void installServerFilePreviews();
    // The tray item and its menu (made by the launch; null before).
    [[nodiscard]] StatusMenuController* statusMenuController() const;
    // Whether the status item (the tray) is shown, so that the application stays reachable without windows.
    void setKeptReachableByStatusItem(bool kept) { m_keptReachableByStatusItem = kept; }
    // How the application ends (QApplication::quit); tests replace it.
    std::function<void()> quitApplication;

    // The terminals of all windows that run a command.
    [[nodiscard]] int runningTerminalCount() const;

    [[nodiscard]] const QList<MainWindowController*>& windowControllers() const
    {
        return m_windowControllers;
    }

    [[nodiscard]] bool respondsToCommand(const QString& id) const override;
    void performCommand(const Command& command) override;
    bool validateCommand(CommandItem& item) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startWatchingVolumes();
    void confirmQuitWithUnsyncedEdits(std::function<void()> stay = {});
    [[nodiscard]] MainWindowController* frontmostWindow() const;
    void bringForward(MainWindowController* window);
    void windowDidClose(MainWindowController* window);

    QList<MainWindowController*> m_windowControllers;
    // Main windows, most recently activated first.
    QList<QPointer<MainWindowController>> m_activationOrder;
    std::optional<QList<OpenRequest>> m_requestsWaitingForLaunch = QList<OpenRequest>();
    bool m_keptReachableByStatusItem = false;
    QPointer<MountTableWatcher> m_mountWatcher;
    QPointer<VolumeUnmountWatcher> m_unmountWatcher;
    QPointer<FolderIndex> m_folderIndex;
    QPointer<StatusMenuController> m_statusMenu;
};

} // namespace Pallesk
