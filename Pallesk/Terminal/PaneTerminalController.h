#pragma once

#include "Responder.h"
#include "TerminalViewController.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QAbstractButton;
class QWidget;

namespace Pallesk {

class PaneTerminalSplitView;
class PaneViewController;

// The terminal of one pane: made on first use and placed below the pane's file views in its tab content,
// hidden and shown again (its shell keeps running while hidden), restored once for a saved tab, told of
// every folder the pane lists while it is shown, and closed with a question while it runs a command. It
// lives as a child of its pane, so it goes with the pane, and its shell with it. In the command chain it is
// the link of the pane's tab content (Show Hidden Terminal; the tab set toggles it through PaneTerminal's
// hooks), and it drives the pane's status bar
// button that brings a hidden terminal back.
class PaneTerminalController : public QObject, public Responder {
    Q_OBJECT
public:
    // The pane's terminal controller, made on first use.
    [[nodiscard]] static PaneTerminalController& of(PaneViewController& pane);
    // The pane's terminal controller when it has one.
    [[nodiscard]] static PaneTerminalController* find(const PaneViewController& pane);
    // Answers the window's questions about the panes' terminals (whether one runs a command or is shown,
    // and the restore of a saved tab's terminal). Called once at start-up.
    static void installHooks();

    explicit PaneTerminalController(PaneViewController& pane);
    // Ends the shell.
    ~PaneTerminalController() override;

    // Where the terminal is placed: the pane's tab content unless set.
    std::function<PaneTerminalSplitView*()> splitView;

    // Joins the pane's tab content: the command chain and the status bar button. Done when the pane is put
    // on screen (and before the terminal is first shown).
    void attach();

    [[nodiscard]] TerminalViewController* terminalViewController() const { return m_terminal; }
    // The terminal's view is placed in the pane's tab content.
    [[nodiscard]] bool isTerminalShown() const;
    [[nodiscard]] bool isTerminalRunningCommand() const;

    // Hides a shown terminal; otherwise shows it and gives it the focus. The Toggle Terminal command and
    // the terminal's Hide button.
    void toggleTerminal();
    // Makes the terminal if needed and places it at height, or at the split view's remembered height.
    void showTerminal(std::optional<double> height = std::nullopt);
    // Shows a saved tab's terminal once, in a later turn of the event loop, when the pane is on screen.
    void restoreTerminalIfNeeded();
    // The status bar button's action.
    void showHiddenTerminal();
    // Tells a shown terminal the pane's folder; called after every listing the pane applies.
    void updateTerminalFolder();
    // The status bar button is visible while a terminal exists but is hidden.
    [[nodiscard]] bool isHiddenTerminalButtonVisible() const;
    void updateHiddenTerminalButton(QAbstractButton& button) const;
    // The terminal's Close button: asks first while it runs a command and the pane is in a window.
    void requestCloseTerminal();
    void closeTerminal();

    // Shows the terminal the pane hides (its button's command); the tab set answers the window's Show
    // Terminal through the hooks.
    static inline const QString showHiddenTerminalCommand = QStringLiteral("showHiddenTerminal");
    // The command chain: showHiddenTerminalCommand.
    [[nodiscard]] bool respondsToCommand(const QString& id) const override;
    void performCommand(const Command& command) override;

private:
    [[nodiscard]] TerminalViewController* makeTerminalViewController();
    [[nodiscard]] PaneTerminalSplitView* currentSplitView() const;
    [[nodiscard]] bool isInWindow() const;
    void removeFromSplitView();
    void terminalDidChange();
    // The status bar button of the pane's own view, when the tab content holds one.
    [[nodiscard]] QAbstractButton* statusBarButton() const;
    void updateStatusBarButton();

    PaneViewController& m_pane;
    QPointer<TerminalViewController> m_terminal;
    QPointer<PaneTerminalSplitView> m_attachedSplitView;
};

} // namespace Pallesk
