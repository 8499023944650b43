/*
 * Creates, places, hides and closes the terminal of one pane. Showing goes through showTerminal(),
 * which joins the tab content, makes the terminal when there is none and hands it to the split
 * view; hiding only takes it out again, and closing also ends its shell. After each of these steps
 * terminalDidChange() refreshes the status bar button and tells the pane. Whether the terminal is
 * shown is not stored but asked of the split view each time.
 */
#include "PaneTerminalController.h"

#include "CommandRouter.h"
#include "PaneController.h"
#include "PaneTerminal.h"
#include "PaneTerminalSplitView.h"
#include "PaneView.h"
#include "PaneViewController.h"
#include "Sheets.h"
#include "StatusBadge.h"
#include "SystemColors.h"
#include "TerminalShell.h"
#include "TerminalView.h"
#include "TerminalViewController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QToolButton>

namespace Pallesk {

// The constructor makes the new controller a child of the pane, which owns it from then on and is
// where the next call finds it.
PaneTerminalController& PaneTerminalController::of(PaneViewController& pane)
{
    if (auto* existing = find(pane))
        return *existing;
    return *new PaneTerminalController(pane);
}

PaneTerminalController* PaneTerminalController::find(const PaneViewController& pane)
{
    return pane.findChild<PaneTerminalController*>(QString(), Qt::FindDirectChildrenOnly);
}

void PaneTerminalController::installHooks()
{
    PaneTerminal::Hooks hooks;
    // The two questions use find(), so asking about a pane does not create a controller for it;
    // the two actions below use of().
    hooks.isRunningCommand = [](PaneViewController& pane) {
        const auto* terminal = find(pane);
        return terminal && terminal->isTerminalRunningCommand();
    };
    hooks.isShown = [](PaneViewController& pane) {
        const auto* terminal = find(pane);
        return terminal && terminal->isTerminalShown();
    };
    hooks.restoreIfNeeded = [](PaneViewController& pane) {
        // The tab set puts the pane on screen: its terminal joins the tab content.
        PaneTerminalController& terminal = of(pane);
        // Comes first and does not depend on a terminal to restore: the pane joins the command
        // chain in either case.
        terminal.attach();
        terminal.restoreTerminalIfNeeded();
    };
    hooks.toggle = [](PaneViewController& pane) { of(pane).toggleTerminal(); };
    PaneTerminal::install(std::move(hooks));
}

PaneTerminalController::PaneTerminalController(PaneViewController& pane) : QObject(&pane), m_pane(pane)
{
    // Every listing the pane applies for another folder, and every change of its status bar.
    connect(&pane.controller(), &PaneController::locationChanged, this,
            &PaneTerminalController::updateTerminalFolder);
    connect(&pane.controller(), &PaneController::statusChanged, this,
            &PaneTerminalController::updateStatusBarButton);
}

// When the pane's own destruction deletes this child, the pane's derived part is already gone, so
// nothing here may touch m_pane. A hidden terminal has no parent and would be left over without
// the delete; one that its split view already destroyed reads as null.
PaneTerminalController::~PaneTerminalController()
{
    if (m_attachedSplitView)
        CommandRouter::shared().unregisterResponder(m_attachedSplitView);
    // Deleting the terminal ends its shell.
    delete m_terminal.data();
}

// Repeated calls for the same split view return early, which keeps the button from being connected
// twice.
void PaneTerminalController::attach()
{
    PaneTerminalSplitView* split = currentSplitView();
    if (!split || split == m_attachedSplitView)
        return;
    // Must be set before the button is looked up, since statusBarButton() searches in this split
    // view.
    m_attachedSplitView = split;
    CommandRouter::shared().registerResponder(split, this);
    if (QAbstractButton* button = statusBarButton())
        connect(button, &QAbstractButton::clicked, this, &PaneTerminalController::showHiddenTerminal);
    updateStatusBarButton();
}

QAbstractButton* PaneTerminalController::statusBarButton() const
{
    const PaneTerminalSplitView* split = m_attachedSplitView;
    const auto* paneView = split ? qobject_cast<const PaneView*>(split->contentView()) : nullptr;
    return paneView ? paneView->hiddenTerminalButton() : nullptr;
}

void PaneTerminalController::updateStatusBarButton()
{
    if (QAbstractButton* button = statusBarButton())
        updateHiddenTerminalButton(*button);
}

bool PaneTerminalController::respondsToCommand(const QString& id) const
{
    return id == showHiddenTerminalCommand;
}

void PaneTerminalController::performCommand(const Command& command)
{
    if (command.id == showHiddenTerminalCommand)
        showHiddenTerminal();
}

PaneTerminalSplitView* PaneTerminalController::currentSplitView() const
{
    return splitView ? splitView() : m_pane.tabContentView();
}

bool PaneTerminalController::isInWindow() const
{
    const auto* split = currentSplitView();
    return split && split->window()->isVisible();
}

bool PaneTerminalController::isTerminalShown() const
{
    const auto* split = currentSplitView();
    // The split view may be showing a different terminal, so its view is compared with this one.
    return m_terminal && split && split->isShowingTerminal() && split->terminalView() == m_terminal;
}

bool PaneTerminalController::isTerminalRunningCommand() const
{
    return m_terminal && m_terminal->isRunningCommand();
}

// The terminal starts without a parent; showing it hands it to the split view. Its callbacks test
// the pane through a QPointer, which already reads null when the pane deletes its children, so a
// callback fired during that teardown does nothing.
TerminalViewController* PaneTerminalController::makeTerminalViewController()
{
    auto* terminal = new TerminalViewController;
    QPointer<PaneViewController> pane(&m_pane);
    terminal->onFocus = [pane] {
        if (pane && pane->onBecameActive)
            pane->onBecameActive();
    };
    terminal->onHide = [this, pane] {
        if (pane)
            toggleTerminal();
    };
    terminal->onClose = [this, pane] {
        if (pane)
            requestCloseTerminal();
    };
    m_terminal = terminal;
    return terminal;
}

void PaneTerminalController::terminalDidChange()
{
    updateStatusBarButton();
    if (m_pane.onTerminalChange)
        m_pane.onTerminalChange();
}

void PaneTerminalController::showTerminal(std::optional<double> height)
{
    auto* split = currentSplitView();
    if (!split)
        return;
    // Before the terminal appears, so that the button and the command are connected by the time it
    // can be hidden.
    attach();
    TerminalViewController* terminal = m_terminal ? m_terminal.data() : makeTerminalViewController();
    QPointer<PaneViewController> pane(&m_pane);
    split->onTerminalHeightChange = [pane] {
        if (pane && pane->onTerminalChange)
            pane->onTerminalChange();
    };
    split->showTerminal(terminal, height);
    // Only after the placement: a terminal that is not shown is not told the folder. This also
    // catches up on folders the pane went through while it was hidden.
    updateTerminalFolder();
    terminalDidChange();
}

// Leaves the terminal alive without a parent, its shell running. From here on only this object's
// pointer leads to it, until it is shown again or deleted.
void PaneTerminalController::removeFromSplitView()
{
    if (m_terminal && m_terminal->parent()) {
        m_terminal->hide();
        m_terminal->setParent(nullptr);
    }
}

void PaneTerminalController::toggleTerminal()
{
    if (isTerminalShown()) {
        removeFromSplitView();
        if (isInWindow())
            m_pane.focusCurrentFileView();
        terminalDidChange();
        return;
    }
    showTerminal();
    if (m_terminal && isInWindow())
        m_terminal->terminalView()->setFocus(Qt::OtherFocusReason);
    // Called directly as well, because outside a visible window the focus is not set and the pane
    // would not become the active one.
    if (m_terminal && m_terminal->onFocus)
        m_terminal->onFocus();
}

void PaneTerminalController::restoreTerminalIfNeeded()
{
    if (!m_pane.terminalHeightToRestore)
        return;
    // Taking the height out makes the restore happen once: with 200 saved, the first call takes
    // 200 and leaves nothing, and the next returns above.
    const double height = *std::exchange(m_pane.terminalHeightToRestore, std::nullopt);
    // In a later turn: the tab set is still putting the pane on screen. Dropped when the pane is gone or
    // no longer in a window.
    QTimer::singleShot(0, this, [this, height] {
        // The terminal may have been shown between the call and this turn; its height is then left
        // alone.
        if (isInWindow() && !isTerminalShown())
            showTerminal(height);
    });
}

void PaneTerminalController::showHiddenTerminal()
{
    // Without this test the toggle would hide a terminal already on screen.
    if (!isTerminalShown())
        toggleTerminal();
}

void PaneTerminalController::updateTerminalFolder()
{
    if (!m_terminal || !isTerminalShown() || !m_pane.provider())
        return;
    m_terminal->paneDidChangeFolder(m_pane.history().currentPath, m_pane.provider()->isLocal());
}

bool PaneTerminalController::isHiddenTerminalButtonVisible() const
{
    // Without a terminal, before the first use or after closing, there is nothing to bring back.
    return m_terminal && !isTerminalShown();
}

void PaneTerminalController::updateHiddenTerminalButton(QAbstractButton& button) const
{
    const bool visible = isHiddenTerminalButtonVisible();
    button.setVisible(visible);
    if (!visible)
        return;
    // The system gray, on the small system font.
    static const QColor systemGray(SystemColors::gray);
    // With a system font of 10 points the label gets 9, and the symbol the em of 8.
    QFont small = QApplication::font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    const QIcon badge = StatusBadge::makeImage(QStringLiteral("Terminal"), QStringLiteral("apple.terminal"),
                                               systemGray, small);
    button.setIcon(badge);
    // The bound is far larger than the badge, so the answer is the badge's own measured size.
    button.setIconSize(badge.actualSize(QSize(1000, 1000)));
}

void PaneTerminalController::requestCloseTerminal()
{
    // Without a visible window there is nowhere to ask, so the terminal closes at once.
    if (!isTerminalRunningCommand() || !isInWindow()) {
        closeTerminal();
        return;
    }
    Sheets::Alert alert;
    alert.messageText = QStringLiteral("Close the Terminal while it’s running a command?");
    alert.informativeText = QStringLiteral("What’s running in it will stop.");
    alert.buttons = {QStringLiteral("Close"), QStringLiteral("Cancel")};
    QPointer<PaneTerminalController> self(this);
    // The answer is the index in the list of buttons: 0 is Close. The controller may be gone
    // before the answer comes, hence the guarded pointer.
    Sheets::showAlert(currentSplitView(), alert, [self](int button) {
        if (self && button == 0)
            self->closeTerminal();
    });
}

void PaneTerminalController::closeTerminal()
{
    removeFromSplitView();
    if (m_terminal) {
        if (m_terminal->isShellRunning())
            m_terminal->terminateShell();
        // The Close button that got here may still be on the stack.
        m_terminal->deleteLater();
        // Cleared now, although the object lives on until the event loop deletes it: the update
        // below then hides the status bar button, and the next show makes a new terminal with a
        // new shell.
        m_terminal = nullptr;
    }
    if (isInWindow())
        m_pane.focusCurrentFileView();
    terminalDidChange();
}

} // namespace Pallesk
