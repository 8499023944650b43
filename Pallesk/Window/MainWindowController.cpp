/*
 * Builds a window around the browser split view, and looks after its frame and its closing. Moves
 * and resizes restart a short timer; the frame is written when it runs out, when the application
 * quits while it still runs, or when the window closes. Closing can take two passes: while
 * commands run, the first close event is refused and a question is shown, and the confirming
 * answer calls close() again.
 */
#include "MainWindowController.h"

#include "BrowserSplitViewController.h"
#include "Defaults.h"
#include "DualPaneViewController.h"
#include "PaneTabsViewController.h"
#include "PaneTerminal.h"
#include "PaneViewController.h"
#include "QuickOpenWindowHooks.h"
#include "RunningCommandsAlert.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QToolBar>

namespace Pallesk {

namespace {
const QString frameAutosaveKey = QStringLiteral("MainWindow");
const QString toolbarIdentifier = QStringLiteral("BrowserToolbar.v4");
constexpr int frameSavingDelayMilliseconds = 300;

// Function-local, so the installer is constructed at first use, however early setMenusInstaller()
// is called; until then it is an empty function.
MainWindowController::MenusInstaller& menusInstaller()
{
    static MainWindowController::MenusInstaller installer;
    return installer;
}
} // namespace

void MainWindowController::setMenusInstaller(MenusInstaller installer)
{
    menusInstaller() = std::move(installer);
}

MainWindowController::MainWindowController(QWidget* parent)
    : QMainWindow(parent), m_browserViewController(new BrowserSplitViewController),
      m_toolbar(new QToolBar(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    installQuickOpenWindowHooks();
    setWindowTitle(QStringLiteral("Pallesk"));
    setMinimumSize(minimumWidth, minimumHeight);
    setCentralWidget(m_browserViewController);
    resize(initialWidth, initialHeight);

    m_toolbar->setObjectName(toolbarIdentifier);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    addToolBar(Qt::TopToolBarArea, m_toolbar);
    // Comes after the toolbar and the split view are in place, since both are handed over. Without
    // an installer the controller pointer stays null.
    if (menusInstaller())
        m_toolbarController = menusInstaller()(this, m_toolbar, m_browserViewController);

    // Each start() begins the wait anew, so a drag that sends events 50 ms apart is written once,
    // 300 ms after the last of them.
    m_frameSaving.setSingleShot(true);
    m_frameSaving.setInterval(frameSavingDelayMilliseconds);
    connect(&m_frameSaving, &QTimer::timeout, this, &MainWindowController::saveFrame);
    // A move or resize just before quitting is saved too.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (m_frameSaving.isActive()) {
            m_frameSaving.stop();
            saveFrame();
        }
    });
    restoreFrame();
}

MainWindowController::~MainWindowController() = default;

void MainWindowController::restoreFrame()
{
    // Moves and resizes made while restoring must not start the timer and save the frame that is
    // just being read.
    m_isRestoringFrame = true;
    const auto saved = Defaults::standard().data(frameAutosaveKey);
    if (!saved || !restoreGeometry(*saved)) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // Missing or unreadable geometry leaves the current size, centred on the primary
            // screen: 1180 in an area 1920 wide that begins at 0 puts the left edge at 370.
            QRect frame(QPoint(), size());
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    m_isRestoringFrame = false;
}

void MainWindowController::saveFrame()
{
    Defaults::standard().setData(frameAutosaveKey, saveGeometry());
}

void MainWindowController::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // The visibility check keeps sizes and positions set before the window is shown from being
    // stored.
    if (!m_isRestoringFrame && isVisible())
        m_frameSaving.start();
}

void MainWindowController::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (!m_isRestoringFrame && isVisible())
        m_frameSaving.start();
}

int MainWindowController::runningTerminalCount() const
{
    int count = 0;
    auto* dualPane = m_browserViewController->dualPaneViewController();
    for (auto* tabs : {dualPane->leftTabs(), dualPane->rightTabs()}) {
        for (auto* pane : tabs->panes()) {
            if (PaneTerminal::isRunningCommand(*pane))
                ++count;
        }
    }
    return count;
}

void MainWindowController::closeEvent(QCloseEvent* event)
{
    const int running = runningTerminalCount();
    if (running > 0 && !m_isCloseConfirmed) {
        event->ignore();
        // The answer comes after this event has ended, and the window may be gone by then. Button
        // 0 confirms; the flag then lets the second close event pass without asking again.
        const QPointer<MainWindowController> self(this);
        Sheets::showAlert(
            this, makeRunningCommandsAlert(running, QStringLiteral("the window"), QStringLiteral("Close")),
            [self](int button) {
                if (button != 0 || !self)
                    return;
                self->m_isCloseConfirmed = true;
                self->close();
            });
        return;
    }
    if (m_frameSaving.isActive())
        m_frameSaving.stop();
    saveFrame();
    event->accept();
    QMainWindow::closeEvent(event);
    if (onClose)
        onClose();
}

} // namespace Pallesk
