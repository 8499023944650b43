/*
 * Keeps one shell in step with the folder a pane shows. A reported folder either starts the shell
 * or goes through followTo, which types a directory change into an idle shell or pauses on a
 * folder that cannot be typed. The folder the shell was told and the one it works in can differ:
 * once output settles, a timer compares them and marks the header. A failed start and the end of
 * the program both go through shellDidEnd, which clears this state so that startShell can run
 * again.
 */
#include "TerminalShell.h"

#include "LocalPath.h"
#include "ShellInput.h"
#include "ShellLaunch.h"

#include <QDir>

#include <sys/stat.h>
#include <unistd.h>

namespace Pallesk {

namespace {

// The folder as shown in the header (home abbreviated to "~" when asked), control and bidirectional
// formatting characters as visible marks.
QString shownFolder(const QString& path, bool abbreviatesHome)
{
    return LocalPath::visibleText(abbreviatesHome ? LocalPath::homeAbbreviated(path) : path);
}

// Whether the process works in the folder: the same file as its /proc working directory.
bool worksIn(pid_t processId, const QString& folder)
{
    const QByteArray link = "/proc/" + QByteArray::number(processId) + "/cwd";
    QByteArray target(4096, Qt::Uninitialized);
    // readlink writes no terminating null, so just the first `length` bytes of the buffer are the
    // path.
    const ssize_t length = ::readlink(link.constData(), target.data(), target.size());
    const QByteArray folderBytes = LocalPath::toBytes(folder);
    if (length > 0 && target.left(length) == folderBytes)
        return true;
    // The folder's path may pass through a link: compare the files themselves.
    struct stat working {};
    struct stat wanted {};
    // With ~/link pointing to /data, the process link reads /data while the folder is ~/link, yet
    // device and inode agree. If either stat fails, the answer is false, as for another folder.
    return ::stat(link.constData(), &working) == 0 && ::stat(folderBytes.constData(), &wanted) == 0 &&
           working.st_dev == wanted.st_dev && working.st_ino == wanted.st_ino;
}

} // namespace

// The home folder is used until the pane reports a local one, so a shell started on a remote
// folder opens there.
TerminalShell::TerminalShell(QObject* parent) : QObject(parent), m_paneFolderPath(QDir::homePath())
{
    connect(&m_session, &TerminalSession::processEnded, this, [this] { shellDidEnd(); });
    // The shell's folder is looked at once its output has settled (the prompt after a cd is written).
    m_folderCheck.setSingleShot(true);
    m_folderCheck.setInterval(150);
    connect(&m_folderCheck, &QTimer::timeout, this, &TerminalShell::checkShellFolder);
    // start() restarts a running timer, so steady output keeps putting the check off until 150 ms
    // pass without any.
    connect(&m_session.process(), &PtyProcess::received, &m_folderCheck, qOverload<>(&QTimer::start));
}

void TerminalShell::checkShellFolder()
{
    // While a command runs, a cd the shell was given may still wait for the prompt.
    if (m_session.hasProcess() && !isShellIdle())
        return;
    // Without a shell, a told folder or a process there is nothing to compare, and the mark is
    // taken off.
    const bool isElsewhere = m_isShellRunning && m_shellFolderPath && m_session.hasProcess() &&
                             !worksIn(m_session.process().processId(), *m_shellFolderPath);
    if (isElsewhere == m_shellIsElsewhere)
        return;
    m_shellIsElsewhere = isElsewhere;
    Q_EMIT folderLabelChanged();
}

void TerminalShell::paneDidChangeFolder(const QString& path, bool isLocal)
{
    if (!isLocal) {
        if (!m_isShellRunning)
            startShell();
        return;
    }
    m_paneFolderPath = path;
    if (m_pausedFolderPath && *m_pausedFolderPath != path)
        setPausedFolder(std::nullopt);
    if (!m_isShellRunning) {
        startShell();
        return;
    }
    // A folder the shell was already told is not typed again, even if the user has moved the shell
    // since.
    if (!m_followsTab || (m_shellFolderPath && *m_shellFolderPath == path) || !m_session.hasProcess())
        return;
    followTo(path);
}

// A busy shell is left alone, since the typed line would go to the command it runs. The folder is
// not queued: a later report, or turning following on, tries again.
void TerminalShell::followTo(const QString& path)
{
    if (!isShellIdle())
        return;
    if (ShellInput::holdsControlCharacter(path)) {
        setPausedFolder(path);
        return;
    }
    changeDirectory(path);
}

void TerminalShell::startShell()
{
    if (m_isShellRunning)
        return;
    // Set before the signals, so that their receivers already see a running shell; a failed start
    // takes it back through shellDidEnd, with a second pair of signals.
    m_isShellRunning = true;
    m_shellFolderPath = m_paneFolderPath;
    m_pausedFolderPath.reset();
    Q_EMIT runningChanged();
    Q_EMIT folderLabelChanged();
    const QString program = m_shellProgram.isEmpty() ? ShellLaunch::loginShell() : m_shellProgram;
    if (!m_session.startProcess(program, ShellLaunch::shellArguments(), ShellLaunch::makeShellEnvironment(),
                                m_paneFolderPath))
        shellDidEnd();
}

void TerminalShell::changeDirectory(const QString& path)
{
    const auto input = ShellInput::directoryChange(path);
    if (!input) {
        setPausedFolder(path);
        return;
    }
    // Recorded before the shell has acted on it: this is the folder it was told, and
    // checkShellFolder finds out later whether the cd worked.
    m_shellFolderPath = path;
    m_pausedFolderPath.reset();
    m_shellIsElsewhere = false;
    Q_EMIT folderLabelChanged();
    if (m_session.hasProcess())
        m_session.send(*input);
}

// Turning following on catches up with the pane's folder at once if the shell is idle; turning it
// off leaves the shell where it is.
void TerminalShell::setFollowsTab(bool followsTab)
{
    m_followsTab = followsTab;
    if (!m_followsTab || !m_isShellRunning || !m_session.hasProcess())
        return;
    if (m_shellFolderPath && *m_shellFolderPath == m_paneFolderPath)
        return;
    followTo(m_paneFolderPath);
}

void TerminalShell::startNewShell()
{
    m_session.reset();
    startShell();
}

bool TerminalShell::isShellIdle() const
{
    return m_session.process().isIdle();
}

bool TerminalShell::isRunningCommand() const
{
    return m_isShellRunning && (!m_session.hasProcess() || !isShellIdle());
}

void TerminalShell::terminate()
{
    m_session.terminate();
}

void TerminalShell::shellDidEnd()
{
    m_isShellRunning = false;
    m_shellIsElsewhere = false;
    m_shellFolderPath.reset();
    m_pausedFolderPath.reset();
    Q_EMIT runningChanged();
    Q_EMIT folderLabelChanged();
}

void TerminalShell::setPausedFolder(std::optional<QString> path)
{
    if (m_pausedFolderPath == path)
        return;
    m_pausedFolderPath = std::move(path);
    Q_EMIT folderLabelChanged();
}

QString TerminalShell::folderLabelText() const
{
    // A pause outranks the elsewhere mark, which outranks the plain folder; folderLabelToolTip
    // keeps the same order.
    if (m_pausedFolderPath)
        return shownFolder(*m_pausedFolderPath, true) + QStringLiteral(" (not followed)");
    if (m_shellFolderPath && m_shellIsElsewhere)
        return shownFolder(*m_shellFolderPath, true) + QStringLiteral(" (not followed)");
    if (m_shellFolderPath)
        return shownFolder(*m_shellFolderPath, true);
    return {};
}

std::optional<QString> TerminalShell::folderLabelToolTip() const
{
    if (m_pausedFolderPath)
        return shownFolder(*m_pausedFolderPath, false) +
               QStringLiteral(
                   "\nThis folder’s name holds a control character, so it isn’t typed into the shell. "
                   "Follow Tab goes on with the next folder.");
    if (m_shellFolderPath && m_shellIsElsewhere)
        return shownFolder(*m_shellFolderPath, false) + QStringLiteral("\nThe shell is in another folder.");
    if (m_shellFolderPath)
        return shownFolder(*m_shellFolderPath, false);
    return std::nullopt;
}

} // namespace Pallesk
