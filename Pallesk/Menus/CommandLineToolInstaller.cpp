/*
 * Runs an install as a chain of asynchronous steps, each started from the previous one's callback.
 * install() takes a snapshot of the configuration and inspects the tool path in a job; inspected()
 * then reports success, asks about replacing, or goes on to the direct link, and a failed direct
 * link leads to launcher commands run one after another. m_installing is set when the chain starts
 * and cleared only by end(), so every branch has to reach end(); otherwise later installs would be
 * refused.
 */
#include "CommandLineToolInstaller.h"

#include "CommandLineToolFiles.h"
#include "Defaults.h"
#include "Jobs.h"
#include "PlatformWords.h"
#include "Sheets.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace Pallesk {

// What the job found at the tool path. Both flags stay false when nothing is there or when a link
// leads to another copy of this application.
struct CommandLineToolInstaller::Inspection {
    bool alreadyInstalled = false;
    bool otherToolInstalled = false;
};

namespace {

// Outcome of the direct attempt; folderExists decides whether the privileged route has to create
// the folder.
struct DirectResult {
    bool succeeded = false;
    bool folderExists = false;
};

} // namespace

CommandLineToolInstaller::Configuration CommandLineToolInstaller::Configuration::fromSettings()
{
    Configuration configuration;
    configuration.source = CommandLineToolFiles::bundledTool();
    auto& defaults = Defaults::standard();
    // An empty setting counts as unset and leaves the default. With “/opt/bin” stored, toolPath()
    // becomes /opt/bin/pallesk.
    if (auto folder = defaults.string(toolFolderKey); folder && !folder->isEmpty())
        configuration.toolFolder = *folder;
    if (auto launcher = defaults.string(launcherKey); launcher && !launcher->isEmpty())
        configuration.launcher = *launcher;
    return configuration;
}

CommandLineToolInstaller& CommandLineToolInstaller::shared()
{
    // Owned by the application object, so the first call has to come after that object exists.
    static auto* installer = new CommandLineToolInstaller(qApp);
    return *installer;
}

CommandLineToolInstaller::CommandLineToolInstaller(QObject* parent)
    : CommandLineToolInstaller(&Configuration::fromSettings, standardPrompts(), parent)
{}

CommandLineToolInstaller::CommandLineToolInstaller(std::function<Configuration()> configuration,
                                                   Prompts prompts, QObject* parent)
    : QObject(parent), m_configuration(std::move(configuration)), m_prompts(std::move(prompts))
{}

QString CommandLineToolInstaller::alreadyInstalledMessage()
{
    return QStringLiteral("The pallesk command is already installed");
}

QString CommandLineToolInstaller::installedMessage()
{
    return QStringLiteral("The pallesk command is installed");
}

QString CommandLineToolInstaller::successInformativeText()
{
    return QStringLiteral(
               "In %1, type pallesk and a folder, such as “pallesk ~/Downloads”. Type “pallesk --help” "
               "to see more.")
        .arg(PlatformWords::terminal());
}

QString CommandLineToolInstaller::replaceMessage()
{
    return QStringLiteral("Replace the other pallesk command?");
}

QString CommandLineToolInstaller::replaceInformativeText(const QString& toolPath)
{
    return QStringLiteral("%1 already exists and doesn’t belong to Pallesk.").arg(toolPath);
}

QString CommandLineToolInstaller::failureMessage()
{
    return QStringLiteral("The pallesk command couldn’t be installed");
}

CommandLineToolInstaller::Prompts CommandLineToolInstaller::standardPrompts()
{
    Prompts prompts;
    prompts.showSuccess = [](const QString& message, const QString& informativeText) {
        Sheets::showApplicationAlert(Sheets::Alert::Style::informational, message, informativeText);
    };
    prompts.showFailure = [](const QString& message, const QString& informativeText) {
        Sheets::showApplicationAlert(Sheets::Alert::Style::warning, message, informativeText);
    };
    prompts.confirmReplace = [](const QString& toolPath, std::function<void(bool)> answer) {
        // Buttons are numbered in list order: 0 is Replace, and any other answer keeps the
        // existing command.
        Sheets::showApplicationAlert(Sheets::Alert::Style::warning, replaceMessage(),
                                     replaceInformativeText(toolPath),
                                     {QStringLiteral("Replace"), QStringLiteral("Cancel")},
                                     [answer](int button) { answer(button == 0); });
    };
    return prompts;
}

void CommandLineToolInstaller::install()
{
    if (m_installing)
        return;
    // Later steps read this copy, so a settings change during an install can't mix two folders or
    // launchers.
    m_current = m_configuration();
    if (!m_current.source) {
        Q_EMIT finished();
        return;
    }
    m_installing = true;
    const auto source = *m_current.source;
    const auto toolPath = m_current.toolPath();
    Jobs::run(
        this,
        [source, toolPath] {
            Inspection inspection;
            // Compares the stored link text with the source; without a link there is nothing to
            // match. A link to /old/share/pallesk/pallesk is neither already installed nor another
            // tool, so it is replaced without a question.
            inspection.alreadyInstalled = CommandLineToolFiles::linkDestination(toolPath) == source;
            inspection.otherToolInstalled = CommandLineToolFiles::isOtherToolInstalled(toolPath);
            return inspection;
        },
        [this](JobResult<Inspection>& result) {
            if (!result.hasValue()) {
                end();
                return;
            }
            inspected(result.get());
        });
}

void CommandLineToolInstaller::inspected(const Inspection& inspection)
{
    if (inspection.alreadyInstalled) {
        succeed(alreadyInstalledMessage());
        return;
    }
    if (!inspection.otherToolInstalled) {
        installDirectly();
        return;
    }
    // The answer may come after the installer has been destroyed; the callback then does nothing.
    QPointer<CommandLineToolInstaller> guard(this);
    m_prompts.confirmReplace(m_current.toolPath(), [guard](bool replace) {
        if (!guard)
            return;
        if (replace)
            guard->installDirectly();
        else
            guard->end();
    });
}

void CommandLineToolInstaller::installDirectly()
{
    const auto source = *m_current.source;
    const auto folder = m_current.toolFolder;
    const auto toolPath = m_current.toolPath();
    Jobs::run(
        this,
        [source, folder, toolPath] {
            DirectResult result;
            try {
                CommandLineToolFiles::installDirectly(source, folder, toolPath);
                result.succeeded = true;
            } catch (const Error&) {
                result.succeeded = false;
            }
            // Checked after the attempt, which may have created the folder before a later step
            // failed.
            result.folderExists = QFileInfo(folder).isDir();
            return result;
        },
        [this](JobResult<DirectResult>& result) {
            // A job that gave no value counts as a missing folder; the extra mkdir -p changes
            // nothing when the folder does exist.
            if (result.hasValue() && result.get().succeeded)
                succeed(installedMessage());
            else
                installWithAdministratorPrivileges(result.hasValue() && result.get().folderExists);
        });
}

void CommandLineToolInstaller::installWithAdministratorPrivileges(bool folderExists)
{
    m_pendingCommands = CommandLineToolFiles::privilegedCommands(*m_current.source, m_current.toolFolder,
                                                                 m_current.toolPath(), folderExists);
    runNextPrivilegedCommand();
}

void CommandLineToolInstaller::runNextPrivilegedCommand()
{
    // Each command that exits with 0 leads back here, so an empty queue means that all of them
    // succeeded. With a missing folder, mkdir runs first and ln follows only if mkdir succeeded.
    if (m_pendingCommands.isEmpty()) {
        succeed(installedMessage());
        return;
    }
    const auto command = m_pendingCommands.takeFirst();
    auto* process = new QProcess(this);
    m_process = process;
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // The child reads end of file at once instead of waiting for input.
    process->setStandardInputFile(QProcess::nullDevice());
    connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus status) {
        process->deleteLater();
        privilegedCommandEnded(exitCode, status);
    });
    // A process that can't be started emits no finished(), so this handler ends the install in
    // that case. A crash does emit finished() and is left to the handler above; taking it here too
    // would report it twice.
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        showFailure(InstallError::failed(
            QStringLiteral("“%1” couldn’t be started: %2").arg(m_current.launcher, process->errorString())));
    });
    process->start(m_current.launcher, command);
}

void CommandLineToolInstaller::privilegedCommandEnded(int exitCode, QProcess::ExitStatus status)
{
    // deleteLater() has already been called, but the object lives until control returns to the
    // event loop, so its output can still be read.
    const auto errorText =
        m_process ? QString::fromLocal8Bit(m_process->readAllStandardError()).trimmed() : QString();
    if (status == QProcess::NormalExit && exitCode == 0) {
        runNextPrivilegedCommand();
        return;
    }
    // pkexec answers 126 when the user dismissed the authentication dialog.
    if (status == QProcess::NormalExit && exitCode == 126) {
        end();
        return;
    }
    showFailure(InstallError::failed(errorText));
}

void CommandLineToolInstaller::showFailure(const InstallError& error)
{
    m_prompts.showFailure(failureMessage(),
                          error.kind() == InstallError::Kind::failed ? error.message() : QString());
    end();
}

void CommandLineToolInstaller::succeed(const QString& message)
{
    // The prompt is called before end(), so install() is still refused until that call returns.
    m_prompts.showSuccess(message, successInformativeText());
    end();
}

void CommandLineToolInstaller::end()
{
    m_pendingCommands.clear();
    // Cleared before the signal, so a slot connected to finished() can start the next install.
    m_installing = false;
    Q_EMIT finished();
}

} // namespace Pallesk
