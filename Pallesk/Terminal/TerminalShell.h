#pragma once

#include "TerminalSession.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace Pallesk {

// The shell under a pane: started on the first folder the pane reports, then moved to each newly shown
// local folder while Follow Tab is on and the shell waits at its prompt. What it last told the shell is
// `shellFolderPath`. A folder whose path holds a control character is never typed: following pauses there,
// and the header says so; it also says so whenever the idle shell works in another folder than that one
// (the user moved, or the cd failed). Headless: the terminal's view
// controller shows its state. Used on the main thread.
class TerminalShell : public QObject {
    Q_OBJECT
public:
    explicit TerminalShell(QObject* parent = nullptr);

    [[nodiscard]] TerminalSession& session() { return m_session; }
    [[nodiscard]] const TerminalSession& session() const { return m_session; }

    [[nodiscard]] bool isShellRunning() const { return m_isShellRunning; }
    [[nodiscard]] const std::optional<QString>& shellFolderPath() const { return m_shellFolderPath; }
    [[nodiscard]] const QString& paneFolderPath() const { return m_paneFolderPath; }
    [[nodiscard]] bool followsTab() const { return m_followsTab; }
    // The folder following paused at because it cannot be typed; absent otherwise.
    [[nodiscard]] const std::optional<QString>& pausedFolderPath() const { return m_pausedFolderPath; }

    // The shell's program; the user's login shell unless set (tests).
    void setShellProgram(const QString& program) { m_shellProgram = program; }

    // The pane shows a folder: remembered when local; starts the shell when none runs; moves an idle
    // shell there while following.
    void paneDidChangeFolder(const QString& path, bool isLocal);
    // Starts the shell in the pane's folder unless one runs.
    void startShell();
    // Tells the shell to go to the folder (the caller checked that the shell has a process).
    void changeDirectory(const QString& path);
    void setFollowsTab(bool followsTab);
    // Resets the emulator and starts a shell in the latest local folder the pane reported.
    void startNewShell();
    // The shell waits at its prompt: the pty's foreground process group is the shell's.
    [[nodiscard]] bool isShellIdle() const;
    // A shell runs and either has no process any more or something else holds the terminal's foreground.
    [[nodiscard]] bool isRunningCommand() const;
    // Ends the shell (closing the terminal).
    void terminate();

    // The header's folder text (the folder abbreviated with "~" for the home folder) and its tooltip;
    // the tooltip is absent when it should stay as it was.
    [[nodiscard]] QString folderLabelText() const;
    [[nodiscard]] std::optional<QString> folderLabelToolTip() const;

Q_SIGNALS:
    // isShellRunning changed: the shell started or ended.
    void runningChanged();
    // The header's folder text changed.
    void folderLabelChanged();

private:
    void shellDidEnd();
    // Moves an idle shell with a process to the folder; pauses instead for a folder that cannot be typed.
    void followTo(const QString& path);
    void setPausedFolder(std::optional<QString> path);
    // Compares the idle shell's working directory with shellFolderPath and updates the header on a change.
    void checkShellFolder();

    TerminalSession m_session;
    QString m_shellProgram;
    bool m_isShellRunning = false;
    std::optional<QString> m_shellFolderPath;
    QString m_paneFolderPath;
    bool m_followsTab = true;
    std::optional<QString> m_pausedFolderPath;
    bool m_shellIsElsewhere = false;
    QTimer m_folderCheck;
};

} // namespace Pallesk
