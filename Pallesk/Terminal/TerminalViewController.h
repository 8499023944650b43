#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace Pallesk {

class TerminalShell;
class TerminalView;

// The terminal under a pane: a one-line header (title, the folder the shell was last given, Follow Tab,
// Hide, Close) over the terminal view, and an ended state that offers a new shell. The pane reports each
// folder it shows; the shell logic is TerminalShell's.
class TerminalViewController : public QWidget {
    Q_OBJECT
public:
    explicit TerminalViewController(QWidget* parent = nullptr);
    ~TerminalViewController() override;

    // Called when the user clicks into the terminal and after Start New Shell.
    std::function<void()> onFocus;
    // The Hide button.
    std::function<void()> onHide;
    // The Close button.
    std::function<void()> onClose;

    void paneDidChangeFolder(const QString& path, bool isLocal);
    void startShell();
    void changeDirectory(const QString& path);
    void updateFolderLabel();

    [[nodiscard]] bool isShellRunning() const;
    // A shell runs and a command other than it holds the terminal.
    [[nodiscard]] bool isRunningCommand() const;
    // Closes the pty and ends the shell.
    void terminateShell();

    [[nodiscard]] TerminalShell& shell() { return *m_shell; }
    [[nodiscard]] TerminalView* terminalView() const { return m_terminalView; }
    [[nodiscard]] QLabel* titleLabel() const { return m_titleLabel; }
    [[nodiscard]] QLabel* folderLabel() const { return m_folderLabel; }
    [[nodiscard]] QToolButton* followButton() const { return m_followButton; }
    [[nodiscard]] QToolButton* hideButton() const { return m_hideButton; }
    [[nodiscard]] QToolButton* closeButton() const { return m_closeButton; }
    [[nodiscard]] QLabel* endedLabel() const { return m_endedLabel; }
    [[nodiscard]] QPushButton* startButton() const { return m_startButton; }
    [[nodiscard]] QWidget* endedStack() const { return m_endedStack; }

private:
    void hideClicked();
    void closeClicked();
    void terminalClicked();
    void toggleFollowing(bool checked);
    void startNewShell();
    void updateRunningState();
    [[nodiscard]] QWidget* makeHeader();
    [[nodiscard]] QWidget* makeEndedStack();

    TerminalShell* m_shell;
    TerminalView* m_terminalView = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_folderLabel = nullptr;
    QToolButton* m_followButton = nullptr;
    QToolButton* m_hideButton = nullptr;
    QToolButton* m_closeButton = nullptr;
    QLabel* m_endedLabel = nullptr;
    QPushButton* m_startButton = nullptr;
    QWidget* m_endedStack = nullptr;
};

} // namespace Pallesk
