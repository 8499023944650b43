// Get Info, Copy URL and Open in Terminal.
#include "PaneFileCommands.h"

#include "CommandRouter.h"
#include "Jobs.h"
#include "PaneCommandHost.h"
#include "PaneCommands.h"
#include "SSHTerminalAccess.h"
#include "ShellQuoting.h"
#include "TerminalApp.h"
#include "TerminalScript.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QWidget>

namespace Pallesk {

namespace {
using PaneCommands::showInspector;
}

// The answer comes from the router, asked as for a keyboard shortcut with the file view as the
// starting point. No rule of its own is kept here, so the result follows whatever handles the
// inspector command.
bool PaneFileCommands::canGetInfo() const
{
    CommandItem inspector{CommandItem::Kind::shortcut, showInspector};
    return CommandRouter::shared().validate(inspector, m_host.fileView());
}

void PaneFileCommands::getInfo()
{
    Command command;
    command.id = showInspector;
    command.sender = m_host.fileView();
    CommandRouter::shared().perform(command, m_host.fileView());
}

// With nothing selected, the folder on show stands in, so there is always a path to ask about.
// Paths for which the provider has no URL are dropped, so the list can be shorter than the
// selection, or empty.
QList<QUrl> PaneFileCommands::selectionURLs() const
{
    auto paths = m_host.selectedItemPaths();
    if (paths.isEmpty())
        paths.append(m_host.currentPath());
    QList<QUrl> urls;
    const auto provider = m_host.provider();
    for (const auto& path : paths) {
        if (auto url = provider->url(path))
            urls.append(*url);
    }
    return urls;
}

void PaneFileCommands::copyURL()
{
    const auto urls = selectionURLs();
    // Leaving early keeps the clipboard's present contents when no item has a URL.
    if (urls.isEmpty())
        return;
    QStringList texts;
    // Full encoding turns a space into %20 and a line break in a name into %0A, so the line breaks
    // added by the join can only stand between URLs.
    for (const auto& url : urls)
        texts.append(url.toString(QUrl::FullyEncoded));
    clipboard().setText(texts.join(QLatin1Char('\n')));
}

bool PaneFileCommands::canOpenInTerminal(const FileSystemProvider& provider)
{
    if (provider.isLocal())
        return true;
    // Terminal access is a separate interface that a provider may implement. Implementing it is
    // not enough: the provider must also name a host.
    const auto* access = dynamic_cast<const SSHTerminalAccess*>(&provider);
    return access && access->sshTerminalHost().has_value();
}

void PaneFileCommands::openInTerminal()
{
    const auto selected = m_host.selectedItems();
    // Only a single real folder is opened itself. A file, a package, several items or no selection
    // open the folder on show.
    if (selected.size() == 1 && selected.first().isDirectory && !selected.first().isPackage)
        openPathInTerminal(selected.first().path);
    else
        openPathInTerminal(m_host.currentPath());
}

void PaneFileCommands::openPathInTerminal(const QString& folderPath)
{
    auto provider = m_host.provider();
    QPointer<PaneFileCommands> self(this);
    if (provider->isLocal()) {
        // The job holds a bare pointer to the settings, so they must outlive it. The pane need
        // not: the result handler looks at the QPointer first.
        auto* settings = &defaults();
        Jobs::run(
            QCoreApplication::instance(),
            [settings, folderPath] { TerminalApp::preferred(*settings).openFolder(folderPath); },
            [self](JobResult<void>& result) {
                if (self && !result.hasValue())
                    self->m_host.presentError(result.error());
            });
        return;
    }
    const auto* access = dynamic_cast<const SSHTerminalAccess*>(provider.get());
    const auto host = access ? access->sshTerminalHost() : std::nullopt;
    if (!host)
        return;
    runInPreferredTerminal(*host, sshTerminalCommand(*access, folderPath));
}

QString PaneFileCommands::sshTerminalCommand(const SSHTerminalAccess& access, const QString& folderPath)
{
    // The folder is quoted for the remote shell, and $SHELL stays literal here so that it is
    // expanded over there. Because of &&, a failed cd starts no login shell.
    const auto remoteCommand =
        QStringLiteral("cd ") + shellQuoted(folderPath) + QStringLiteral(" && exec \"$SHELL\" -l");
    const auto words =
        QStringList{QStringLiteral("/usr/bin/ssh")} + access.sshTerminalArguments(remoteCommand);
    // With exec, ssh takes the place of the local shell, so ending the connection does not drop
    // the user back to a local prompt.
    return QStringLiteral("exec ") + shellCommandLine(words);
}

void PaneFileCommands::runInPreferredTerminal(const QString& name, const QString& command)
{
    QPointer<PaneFileCommands> self(this);
    auto* settings = &defaults();
    Jobs::run(
        QCoreApplication::instance(),
        [settings, name, command] { TerminalScript::run(TerminalApp::preferred(*settings), name, command); },
        [self](JobResult<void>& result) {
            if (self && !result.hasValue())
                self->m_host.presentError(result.error());
        });
}

} // namespace Pallesk
