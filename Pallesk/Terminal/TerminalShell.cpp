#include "TerminalShell.h"

#include "LocalPath.h"
#include "ShellInput.h"
#include "ShellLaunch.h"

#include <QDir>

namespace Pallesk {

namespace {

// The folder as shown in the header (home abbreviated to "~" when asked), control characters as visible
// symbols.
QString shownFolder(const QString& path, bool abbreviatesHome)
{
    const QString home = QDir::homePath();
    QString shown = path;
    if (abbreviatesHome && path == home)
        shown = QStringLiteral("~");
    else if (abbreviatesHome && home != QStringLiteral("/") && path.startsWith(home + u'/'))
        shown = u'~' + path.mid(home.size());
    shown = LocalPath::displayText(shown);
    for (QChar& character : shown) {
        const char16_t unit = character.unicode();
        if (unit < 0x20)
            character = QChar(char16_t(0x2400 + unit)); // the Control Pictures block
        else if (unit == 0x7F)
            character = QChar(char16_t(0x2421));
        else if (unit >= 0x80 && unit <= 0x9F)
            character = QChar(char16_t(0xFFFD));
    }
    return shown;
}

} // namespace

TerminalShell::TerminalShell(QObject* parent) : QObject(parent), m_paneFolderPath(QDir::homePath())
{
    connect(&m_session, &TerminalSession::processEnded, this, [this] { shellDidEnd(); });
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
    if (!m_followsTab || (m_shellFolderPath && *m_shellFolderPath == path) || !m_session.hasProcess())
        return;
    followTo(path);
}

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
    m_shellFolderPath = path;
    m_pausedFolderPath.reset();
    Q_EMIT folderLabelChanged();
    if (m_session.hasProcess())
        m_session.send(*input);
}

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
    if (m_pausedFolderPath)
        return shownFolder(*m_pausedFolderPath, true) + QStringLiteral(" (not followed)");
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
    if (m_shellFolderPath)
        return shownFolder(*m_shellFolderPath, false);
    return std::nullopt;
}

} // namespace Pallesk
