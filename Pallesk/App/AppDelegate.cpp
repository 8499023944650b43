/*
 * Carries the application from launch to quit. Until finishLaunching has opened the first window,
 * handleOpenURLs only queues requests; afterwards they go straight to the frontmost window.
 * Windows report their closing through onClose and their activation through the event filter, and
 * the two lists kept from this decide which window is frontmost and when the last one is gone. The
 * terminate command and the closing of the last window both end in confirmQuitWithUnsyncedEdits,
 * which calls quitApplication once nothing holds the quit back.
 */
#include "AppDelegate.h"

#include "AppSettings.h"
#include "AppUpdater.h"
#include "ApplicationCommands.h"
#include "AudioCDInfoStore.h"
#include "BrowserSplitViewController.h"
#include "CommandRouter.h"
#include "Defaults.h"
#include "DesktopTransferNotifier.h"
#include "DualPaneViewController.h"
#include "FeedbackWindowController.h"
#include "FolderIndex.h"
#include "LocalFileUrl.h"
#include "MainThread.h"
#include "MainWindowCommands.h"
#include "MainWindowController.h"
#include "MountTableWatcher.h"
#include "NotificationCenter.h"
#include "PreviewFileSource.h"
#include "RecoveredServerFiles.h"
#include "RunningCommandsAlert.h"
#include "ServerConnector.h"
#include "ServerFileCache.h"
#include "ServerFileEditor.h"
#include "ServerSpeedLimits.h"
#include "SettingsModel.h"
#include "SettingsWindowController.h"
#include "SharedFolderIndex.h"
#include "StatusMenuController.h"
#include "TransferHistory.h"
#include "TransferHistoryWindowController.h"
#include "TransferQueue.h"
#include "TransfersViewController.h"
#include "UsageReporter.h"
#include "VolumeUnmountWatcher.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

namespace Pallesk {

namespace {

namespace Ids {
using ApplicationCommands::newWindow;
using ApplicationCommands::openWebsite;
using ApplicationCommands::showFeedback;
using ApplicationCommands::showSettings;
using ApplicationCommands::terminate;
const QString& showTransferHistory = TransfersViewController::showTransferHistoryCommand;
} // namespace Ids

const QString websiteAddress = QString::fromUtf8(PALLESK_WEBSITE_URL);

bool isFileUrl(const QString& text)
{
    return text.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive);
}

} // namespace

AppDelegate::AppDelegate(QObject* parent) : QObject(parent)
{
    quitApplication = [] { QApplication::quit(); };
    // A filter on the application object sees the events of the objects in the main thread, so
    // eventFilter learns of window activations without each window being set up for it.
    qApp->installEventFilter(this);
    CommandRouter::shared().setApplicationResponder(this);
    installWindowMenus();
    // The history window's Show in Pallesk opens the folder as a new tab of the frontmost main window.
    TransferHistoryWindowController::setFolderOpener(
        [self = QPointer<AppDelegate>(this)](const QString& path) {
            // The opener is kept outside this object, so it holds the delegate weakly and does
            // nothing once the delegate is gone.
            if (self)
                self->openFolderInNewTab(path);
        });
}

AppDelegate::~AppDelegate()
{
    // Takes back what the constructor registered; the shared router would otherwise keep a pointer
    // to a destroyed responder.
    TransferHistoryWindowController::setFolderOpener(nullptr);
    CommandRouter::shared().setApplicationResponder(nullptr);
    qApp->removeEventFilter(this);
}

void AppDelegate::finishLaunching()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    // Copies of server files whose edits never reached the server move aside; then the cache starts empty.
    ServerFileCache& cache = ServerFileCache::shared();
    (void)RecoveredServerFiles::moveAside(cache.rootPath(), RecoveredServerFiles::defaultFolder());
    cache.removeAll();
    (void)ServerFileEditor::shared();
    installServerFilePreviews();
    // The queue announces ended jobs through the notifier; nothing asks for anything now.
    DesktopTransferNotifier::Services notifierServices;
    // The settings are read inside the functions, at the time of each call, so a changed setting
    // counts without installing the notifier again.
    notifierServices.notifiesAboutTransfers = [] { return AppSettings::notifiesAboutTransfers(); };
    notifierServices.pushesFinishedTransfers = [] { return AppSettings::pushesFinishedTransfers(); };
    notifierServices.pushService = [] { return AppSettings::pushService(); };
    // Set before the first window opens below, so transfers started from a window already find the
    // notifier in the queue's services.
    TransferQueue::shared().services().notifier =
        DesktopTransferNotifier::install(std::move(notifierServices));
    // The CD lookups follow the setting and name the program and its site.
    AudioCDInfoStore::shared().setServices({[] { return AppSettings::looksUpAudioCDsOnline(); },
                                            AppInfo::appVersion(), QString::fromUtf8(PALLESK_WEBSITE_URL)});
    // Every transfer with a saved server obeys that server's speed limits.
    TransferQueue::shared().services().speedLimiters = [](const TransferRequest& request) {
        return ServerSpeedLimits::shared().limiter(request);
    };
    // Connecting asks ssh's questions in sheets and signs in to AWS single sign-on when a profile needs it.
    ServerConnector::installLoginPrompts();
    // The tray item, once: shown as its setting says when the desktop has a tray.
    if (!m_statusMenu) {
        m_statusMenu = new StatusMenuController(*this, this);
        m_statusMenu->install();
        // The General settings page shows and hides it.
        const QPointer<StatusMenuController> tray(m_statusMenu);
        // The settings page's hooks are not bound to the tray item's lifetime. With the item gone,
        // the first answers false and the second does nothing.
        SettingsModel::installStatusItem({[tray] { return tray && tray->isShown(); },
                                          [tray](bool shown) {
                                              if (tray)
                                                  tray->setShown(shown);
                                          }});
    }
    startWatchingVolumes();
    openNewMainWindow();
    // The queue is copied out and reset before anything is delivered. The reset makes isLaunching
    // false, so files handed over from here on are delivered directly instead of landing in a list
    // that nobody reads again. If the launch had already ended, value_or gives an empty list and
    // nothing is delivered twice.
    const auto waiting = m_requestsWaitingForLaunch.value_or(QList<OpenRequest>());
    m_requestsWaitingForLaunch.reset();
    for (const auto& request : waiting)
        deliver(request);
    // The daily anonymous usage report, when the user shares it and the build names a web service.
    UsageReporter::shared().start();
    // Creating the update checker starts it.
    AppUpdater::shared().controller();
}

StatusMenuController* AppDelegate::statusMenuController() const
{
    return m_statusMenu;
}

void AppDelegate::startWatchingVolumes()
{
    // One watcher of the mount table tells the panes about volumes that went away without our eject and
    // has the folder index reread the mounts that came or went.
    if (m_mountWatcher)
        return;
    // The check above makes all of this run once. The mount watcher comes first because the
    // unmount watcher and the folder index are both built on it.
    m_mountWatcher = new MountTableWatcher(this);
    (void)m_mountWatcher->start();
    // The sidebars list the volumes anew.
    connect(m_mountWatcher, &MountTableWatcher::mountsChanged, this,
            [] { NotificationCenter::shared().post(Notifications::volumesDidChange); });
    m_unmountWatcher = new VolumeUnmountWatcher(*m_mountWatcher, this);
    m_folderIndex = new FolderIndex({}, this);
    m_folderIndex->start();
    m_folderIndex->followFileSystemChanges();
    m_folderIndex->follow(*m_mountWatcher);
    // Shared last, when the index has been started and already follows the file system and the
    // mounts.
    SharedFolderIndex::set(m_folderIndex);
}

void AppDelegate::installServerFilePreviews()
{
    // The preview shows server files from the cache and downloads them there.
    PreviewFileSource& source = PreviewFileSource::shared();
    // These hooks capture nothing, so they do not depend on a delegate being alive. All three go
    // to the same cache, so the lookup, the download state and the download itself speak of the
    // same copies.
    source.cachedCopy = [](const FileItem& item, const FileSystemProviderPtr& provider) {
        return ServerFileCache::shared().cachedPath(item, *provider);
    };
    source.isDownloading = [](const FileItem& item, const FileSystemProviderPtr& provider) {
        return ServerFileCache::shared().isDownloading(item, *provider);
    };
    source.download = [](const FileItem& item, const FileSystemProviderPtr& provider,
                         const PreviewFileSource::Progress& progress) {
        return ServerFileCache::shared().fetch(item, provider, progress);
    };
}

QList<OpenRequest> AppDelegate::openRequests(const QStringList& urls)
{
    QList<OpenRequest> requests;
    OpenRequest files;
    for (const auto& text : urls) {
        if (!isFileUrl(text))
            continue;
        // With strict parsing a malformed file URL is invalid and is left out, while the others
        // are still opened.
        const QUrl url(text, QUrl::StrictMode);
        if (url.isValid() && url.isLocalFile())
            files.urls.append(url);
    }
    if (!files.urls.isEmpty())
        requests.append(files);
    for (const auto& text : urls) {
        if (auto request = OpenRequest::fromUrl(text))
            requests.append(std::move(*request));
    }
    return requests;
}

void AppDelegate::handleOpenURLs(const QStringList& urls)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    const auto requests = openRequests(urls);
    // The optional itself is the launch state: it holds a list, even an empty one, until
    // finishLaunching resets it.
    if (m_requestsWaitingForLaunch) {
        m_requestsWaitingForLaunch->append(requests);
        return;
    }
    for (const auto& request : requests)
        deliver(request);
}

void AppDelegate::handleReopen()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    // The launch opens a window of its own, so a reopen during it must not add a second one.
    if (isLaunching())
        return;
    // A minimized window does not count as visible. If all windows are minimized, a new one opens
    // and the minimized ones stay as they are.
    const bool hasVisibleWindow =
        std::any_of(m_windowControllers.begin(), m_windowControllers.end(), [](MainWindowController* window) {
            return window->isVisible() && !window->isMinimized();
        });
    if (!hasVisibleWindow)
        openNewMainWindow();
    else
        bringForward(frontmostWindow());
}

void AppDelegate::openNewMainWindow()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    auto* window = new MainWindowController;
    const QPointer<AppDelegate> self(this);
    const QPointer<MainWindowController> weakWindow(window);
    // m_windowControllers holds plain pointers, and this callback is what takes a closed window
    // off the list. It must therefore run while the window still exists; once weakWindow is null
    // nothing is removed.
    window->onClose = [self, weakWindow] {
        if (self && weakWindow)
            self->windowDidClose(weakWindow.data());
    };
    m_windowControllers.append(window);
    window->show();
    // The activation that follows reaches eventFilter, which puts the window at the front of
    // m_activationOrder.
    bringForward(window);
}

void AppDelegate::windowDidClose(MainWindowController* window)
{
    m_windowControllers.removeAll(window);
    m_activationOrder.removeAll(window);
    // A launch in progress still has its first window to open, so it must not end here. The same
    // conditions on windows and status item are checked again when the timer fires, so a window
    // opened in between, or a status item that has appeared, calls off the quit.
    if (!m_windowControllers.isEmpty() || m_keptReachableByStatusItem || isLaunching())
        return;
    // The window has already asked about its own terminals; the other windows are gone. Quit once the close
    // has finished.
    QTimer::singleShot(0, this, [this] {
        // Edited server files that are not on their servers ask first; staying opens a window again.
        if (m_windowControllers.isEmpty() && !m_keptReachableByStatusItem)
            confirmQuitWithUnsyncedEdits([this] { openNewMainWindow(); });
    });
}

MainWindowController* AppDelegate::frontmostWindow() const
{
    // Null or another kind of window when a dialog, the settings or a different program is in
    // front; then the order of activation decides.
    if (auto* active = qobject_cast<MainWindowController*>(QApplication::activeWindow()))
        return active;
    for (const auto& window : m_activationOrder) {
        // A pointer may have become null, and a window that has closed may not be deleted yet, so
        // both are checked.
        if (window && m_windowControllers.contains(window.data()))
            return window;
    }
    // No listed window has been activated yet: take the newest. The result is null only when no
    // main window is open.
    return m_windowControllers.isEmpty() ? nullptr : m_windowControllers.last();
}

void AppDelegate::bringForward(MainWindowController* window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    // show covers a hidden window, raise puts it above the others and activateWindow asks for the
    // keyboard focus, which the window manager may refuse.
    window->show();
    window->raise();
    window->activateWindow();
}

BrowserSplitViewController* AppDelegate::activeBrowserViewController()
{
    if (m_windowControllers.isEmpty())
        openNewMainWindow();
    // Cannot be null here: openNewMainWindow adds its window to the list before it returns, and
    // frontmostWindow finds something whenever the list is not empty.
    auto* window = frontmostWindow();
    bringForward(window);
    return window->browserViewController();
}

void AppDelegate::openFolderInNewTab(const QString& path)
{
    auto* dualPane = activeBrowserViewController()->dualPaneViewController();
    dualPane->openURLs({LocalFileUrl::fromPath(path)}, dualPane->activeTabs());
}

void AppDelegate::deliver(const OpenRequest& request)
{
    activeBrowserViewController()->dualPaneViewController()->open(request);
}

int AppDelegate::runningTerminalCount() const
{
    int count = 0;
    for (auto* window : m_windowControllers)
        count += window->runningTerminalCount();
    return count;
}

void AppDelegate::requestQuit()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    // Up to two questions are asked in turn: first about running commands, then about unsynced
    // edits. No stay function is passed from here, because cancelling leaves the open windows as
    // they were.
    const int running = runningTerminalCount();
    if (running < 1) {
        confirmQuitWithUnsyncedEdits();
        return;
    }
    // One question for all windows, asked application-modally.
    Sheets::showAlert(nullptr,
                      makeRunningCommandsAlert(running, QStringLiteral("Pallesk"), QStringLiteral("Quit")),
                      [self = QPointer<AppDelegate>(this)](int button) {
                          if (button == 0 && self)
                              self->confirmQuitWithUnsyncedEdits();
                      });
}

void AppDelegate::applicationWillTerminate(QDeadlineTimer jobsDeadline)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    // Must come before the two flushes: ending the transfers still adds their records, and a flush
    // made earlier would miss them.
    TransferQueue::shared().endAllForQuit(jobsDeadline);
    TransferHistory::shared().flush();
    // A cut upload leaves the record of its temporary in the settings after their flush at the quit.
    Defaults::standard().flush();
}

Sheets::Alert AppDelegate::unsyncedEditsAlert(const QStringList& copies)
{
    Sheets::Alert alert;
    alert.style = Sheets::Alert::Style::warning;
    const QString one = QStringLiteral("\u201C%1\u201D isn\u2019t saved to its server.");
    const QString several = QStringLiteral("%1 edited server files aren\u2019t saved to their servers.");
    // A single copy is named by its file name without the folder, as in “notes.txt”; three copies
    // give only the number 3. The list should not be empty, which the caller makes sure of.
    alert.messageText =
        copies.size() == 1 ? one.arg(QFileInfo(copies.first()).fileName()) : several.arg(copies.size());
    alert.informativeText = QStringLiteral("If you quit now, your edited copies are kept in \u201CRecovered "
                                           "Server Files\u201D and can be uploaded later.");
    // The order matters: confirmQuitWithUnsyncedEdits takes button 0 as Quit and any other as
    // staying.
    alert.buttons = {QStringLiteral("Quit"), QStringLiteral("Cancel")};
    return alert;
}

void AppDelegate::confirmQuitWithUnsyncedEdits(std::function<void()> stay)
{
    // Asked anew at each attempt to quit, so edits uploaded since the last question no longer
    // count.
    const QStringList copies = ServerFileEditor::shared().unsyncedCopies();
    if (copies.isEmpty()) {
        if (quitApplication)
            quitApplication();
        return;
    }
    // The answer arrives through the callback, so stay moves into it and the delegate is held
    // weakly. stay runs only when the user declines to quit; after the last window has closed it
    // opens a new one, so that the application is not left without any.
    Sheets::showAlert(nullptr, unsyncedEditsAlert(copies),
                      [self = QPointer<AppDelegate>(this), stay = std::move(stay)](int button) {
                          if (!self)
                              return;
                          if (button == 0 && self->quitApplication)
                              self->quitApplication();
                          else if (button != 0 && stay)
                              stay();
                      });
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // Removing before prepending keeps each window in the list once: with A, B, C in the list,
    // activating C gives C, A, B. The event is only observed and goes on to its receiver.
    if (event->type() == QEvent::WindowActivate) {
        if (auto* window = qobject_cast<MainWindowController*>(watched)) {
            m_activationOrder.removeAll(window);
            m_activationOrder.prepend(window);
        }
    }
    return QObject::eventFilter(watched, event);
}

bool AppDelegate::respondsToCommand(const QString& id) const
{
    // Each id named here needs its branch in performCommand, which silently ignores an id it has
    // no branch for.
    return id == Ids::newWindow || id == Ids::openWebsite || id == Ids::terminate ||
           id == Ids::showTransferHistory || id == Ids::showSettings || id == Ids::showFeedback ||
           ApplicationCommands::respondsTo(id);
}

void AppDelegate::performCommand(const Command& command)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (command.id == Ids::newWindow)
        openNewMainWindow();
    else if (command.id == Ids::openWebsite)
        QDesktopServices::openUrl(QUrl(websiteAddress));
    else if (command.id == Ids::terminate)
        requestQuit();
    else if (command.id == Ids::showTransferHistory)
        TransferHistoryWindowController::shared().showWindow();
    else if (command.id == Ids::showSettings)
        SettingsWindowController::shared().showWindow();
    else if (command.id == Ids::showFeedback)
        FeedbackWindowController::shared().showWindow();
    else if (ApplicationCommands::respondsTo(command.id))
        ApplicationCommands::perform(command);
}

bool AppDelegate::validateCommand(CommandItem& item)
{
    // An id that ApplicationCommands does not claim is always enabled; for the others its own
    // validation decides.
    return !ApplicationCommands::respondsTo(item.id) || ApplicationCommands::validate(item);
}

} // namespace Pallesk
