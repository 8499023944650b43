#include "AppDelegate.h"

#include "AppSettings.h"
#include "AppUpdater.h"
#include "ApplicationCommands.h"
#include "BrowserSplitViewController.h"
#include "CommandRouter.h"
#include "DesktopTransferNotifier.h"
#include "DualPaneViewController.h"
#include "LocalFileUrl.h"
#include "MainThread.h"
#include "MainWindowCommands.h"
#include "MainWindowController.h"
#include "RunningCommandsAlert.h"
#include "ServerSpeedLimits.h"
#include "TransferHistoryWindowController.h"
#include "TransferQueue.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QTimer>
#include <QUrl>

namespace Pallesk {

namespace {

namespace Ids {
const QString newWindow = QStringLiteral("newWindow");
const QString openWebsite = QStringLiteral("openWebsite");
const QString terminate = QStringLiteral("terminate");
const QString showTransferHistory = QStringLiteral("showTransferHistory");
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
    qApp->installEventFilter(this);
    CommandRouter::shared().setApplicationResponder(this);
    installWindowMenus();
    // The history window's Show in Pallesk opens the folder as a new tab of the frontmost main window.
    TransferHistoryWindowController::setFolderOpener([self = QPointer<AppDelegate>(this)](const QString& path) {
        if (self)
            self->openFolderInNewTab(path);
    });
}

AppDelegate::~AppDelegate()
{
    TransferHistoryWindowController::setFolderOpener(nullptr);
    CommandRouter::shared().setApplicationResponder(nullptr);
    qApp->removeEventFilter(this);
}

void AppDelegate::finishLaunching()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    // Clearing the server-file cache, the main menu with the user's shortcuts, the status item and the
    // volume-unmount approval join this sequence with their own work, in that order, before the
    // notifier and the first window.
    // The queue announces ended jobs through the notifier; nothing asks for anything now.
    DesktopTransferNotifier::Services notifierServices;
    notifierServices.notifiesAboutTransfers = [] { return AppSettings::notifiesAboutTransfers(); };
    notifierServices.pushesFinishedTransfers = [] { return AppSettings::pushesFinishedTransfers(); };
    notifierServices.pushService = [] { return AppSettings::pushService(); };
    TransferQueue::shared().services().notifier =
        DesktopTransferNotifier::install(std::move(notifierServices));
    // Every transfer with a saved server obeys that server's speed limits.
    TransferQueue::shared().services().speedLimiters = [](const TransferRequest& request) {
        return ServerSpeedLimits::shared().limiter(request);
    };
    openNewMainWindow();
    const auto waiting = m_requestsWaitingForLaunch.value_or(QList<OpenRequest>());
    m_requestsWaitingForLaunch.reset();
    for (const auto& request : waiting)
        deliver(request);
    // The usage reporter starts here once it exists; creating the update checker starts it.
    AppUpdater::shared().controller();
}

QList<OpenRequest> AppDelegate::openRequests(const QStringList& urls)
{
    QList<OpenRequest> requests;
    OpenRequest files;
    for (const auto& text : urls) {
        if (!isFileUrl(text))
            continue;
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
    if (isLaunching())
        return;
    const bool hasVisibleWindow = std::any_of(m_windowControllers.begin(), m_windowControllers.end(),
                                              [](MainWindowController* window) { return window->isVisible() && !window->isMinimized(); });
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
    window->onClose = [self, weakWindow] {
        if (self && weakWindow)
            self->windowDidClose(weakWindow.data());
    };
    m_windowControllers.append(window);
    window->show();
    bringForward(window);
}

void AppDelegate::windowDidClose(MainWindowController* window)
{
    m_windowControllers.removeAll(window);
    m_activationOrder.removeAll(window);
    if (!m_windowControllers.isEmpty() || m_keptReachableByStatusItem || isLaunching())
        return;
    // The window has already asked about its own terminals; the other windows are gone. Quit once the close
    // has finished.
    QTimer::singleShot(0, this, [this] {
        if (m_windowControllers.isEmpty() && !m_keptReachableByStatusItem && quitApplication)
            quitApplication();
    });
}

MainWindowController* AppDelegate::frontmostWindow() const
{
    if (auto* active = qobject_cast<MainWindowController*>(QApplication::activeWindow()))
        return active;
    for (const auto& window : m_activationOrder) {
        if (window && m_windowControllers.contains(window.data()))
            return window;
    }
    return m_windowControllers.isEmpty() ? nullptr : m_windowControllers.last();
}

void AppDelegate::bringForward(MainWindowController* window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

BrowserSplitViewController* AppDelegate::activeBrowserViewController()
{
    if (m_windowControllers.isEmpty())
        openNewMainWindow();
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
    const int running = runningTerminalCount();
    if (running < 1) {
        if (quitApplication)
            quitApplication();
        return;
    }
    // One question for all windows, asked application-modally.
    Sheets::showAlert(nullptr,
                      makeRunningCommandsAlert(running, QStringLiteral("Pallesk"), QStringLiteral("Quit")),
                      [self = QPointer<AppDelegate>(this)](int button) {
                          if (button == 0 && self && self->quitApplication)
                              self->quitApplication();
                      });
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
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
    return id == Ids::newWindow || id == Ids::openWebsite || id == Ids::terminate ||
           id == Ids::showTransferHistory || ApplicationCommands::respondsTo(id);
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
    else if (ApplicationCommands::respondsTo(command.id))
        ApplicationCommands::perform(command);
}

bool AppDelegate::validateCommand(CommandItem& item)
{
    return !ApplicationCommands::respondsTo(item.id) || ApplicationCommands::validate(item);
}

} // namespace Pallesk
