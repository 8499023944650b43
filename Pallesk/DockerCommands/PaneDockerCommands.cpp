/*
 * Turns command ids and the pane's selection into work on a Docker engine. Enabling and performing
 * go through the same selection helpers, so what is offered and what runs are filtered alike, and
 * the selection is read afresh each time. Container actions, the shell and the start of Docker
 * Desktop run as jobs that carry their own copies of what they need; errors come back to the pane
 * through a guarded pointer, since the pane may be gone by then. Clean-up also works without a
 * Docker pane, because it can borrow the other pane's engine or look for one.
 */
#include "PaneDockerCommands.h"

#include "ContainerLogsWindowController.h"
#include "DockerCleanUp.h"
#include "DockerCleanUpModel.h"
#include "DockerCleanUpView.h"
#include "DockerDesktop.h"
#include "DockerError.h"
#include "DockerRecord.h"
#include "FileSystemChange.h"
#include "Jobs.h"
#include "PaneCommandHost.h"
#include "PaneCommands.h"
#include "Sheets.h"
#include "ShellQuoting.h"
#include "TerminalApp.h"
#include "TerminalScript.h"

#include <QCoreApplication>
#include <QPointer>

namespace Pallesk {

namespace {

namespace C = PaneCommands;
using Action = DockerFileSystemProvider::ContainerAction;

const QString setName = QStringLiteral("docker.containers");

// handles() answers from this list alone, so a new command has to be added here as well as to
// isEnabled() and perform(). The list is built once, on the first call.
const QStringList& commandIDs()
{
    static const QStringList ids{C::startContainers,   C::stopContainers,       C::restartContainers,
                                 C::showContainerLogs, C::openShellInContainer, C::cleanUpDocker,
                                 C::openDockerDesktop};
    return ids;
}

// An item without a status counts as not active, so it is offered Start and not Stop.
bool isActive(const FileItem& item)
{
    return item.status && item.status->isActive;
}

// Splits a mixed selection without changing its order: with web running and db stopped, false
// keeps db for Start and true keeps web for Stop.
QList<FileItem> filtered(const QList<FileItem>& items, bool active)
{
    QList<FileItem> kept;
    for (const auto& item : items) {
        if (isActive(item) == active)
            kept.append(item);
    }
    return kept;
}

// The folders a clean-up changes: the root and the four category folders.
QSet<QString> cleanedFolders(const DockerFileSystemProvider& provider)
{
    QSet<QString> folders{provider.rootPath()};
    for (const auto category : DockerCategories::all())
        folders.insert(DockerCategories::folderPath(category));
    return folders;
}

} // namespace

// The host is kept by reference, so it must outlive the set.
PaneDockerCommands::PaneDockerCommands(PaneCommandHost& host) : m_host(host) {}

PaneDockerCommands::~PaneDockerCommands() = default;

void PaneDockerCommands::registerCommandSet()
{
    // The set is registered as a factory, so that each pane gets an instance bound to its own
    // host.
    PaneCommandSets::add({setName, QString(),
                          [](PaneCommandHost& host) { return std::make_unique<PaneDockerCommands>(host); }});
}

bool PaneDockerCommands::handles(const QString& id) const
{
    return commandIDs().contains(id);
}

std::shared_ptr<DockerFileSystemProvider> PaneDockerCommands::dockerProvider() const
{
    // The cast gives null for a pane without a provider as well as for one that shows something
    // else, so callers need only the one test for "no Docker here".
    return std::dynamic_pointer_cast<DockerFileSystemProvider>(m_host.provider());
}

QList<FileItem> PaneDockerCommands::selectedContainers() const
{
    // All or nothing: two containers and an image give an empty list, not the two containers. An
    // empty selection gives the same result, so callers treat both as nothing to act on.
    if (!dockerProvider())
        return {};
    const auto selected = m_host.selectedItems();
    for (const auto& item : selected) {
        if (!DockerFileSystemProvider::isContainer(item))
            return {};
    }
    return selected;
}

std::optional<FileItem> PaneDockerCommands::selectedRunningContainer() const
{
    if (!dockerProvider())
        return std::nullopt;
    const auto selected = m_host.selectedItems();
    // The size is tested first because first() must not be called on an empty list.
    if (selected.size() != 1 || !DockerFileSystemProvider::isContainer(selected.first()) ||
        !isActive(selected.first()))
        return std::nullopt;
    return selected.first();
}

bool PaneDockerCommands::isEnabled(const QString& id) const
{
    // Start and Stop need at least one container that the action would change, so a mixed
    // selection enables both, while Restart takes containers in either state.
    if (id == C::startContainers)
        return !filtered(selectedContainers(), false).isEmpty();
    if (id == C::stopContainers)
        return !filtered(selectedContainers(), true).isEmpty();
    if (id == C::restartContainers)
        return !selectedContainers().isEmpty();
    if (id == C::showContainerLogs)
        return selectedContainers().size() == 1;
    if (id == C::openShellInContainer)
        return selectedRunningContainer().has_value();
    if (id == C::openDockerDesktop)
        return DockerDesktop::isInstalled();
    // Clean-up is enabled on every pane, since cleanUpDocker() can find an engine by itself; an id
    // that is not of this set is disabled.
    return id == C::cleanUpDocker;
}

void PaneDockerCommands::perform(const Command& command)
{
    // The lists are filtered again here rather than taken from isEnabled(). If the selection has
    // changed meanwhile and nothing fits, the list is empty and performContainerAction() returns
    // without starting a job.
    const QString& id = command.id;
    if (id == C::startContainers)
        performContainerAction(Action::start, filtered(selectedContainers(), false));
    else if (id == C::stopContainers)
        performContainerAction(Action::stop, filtered(selectedContainers(), true));
    else if (id == C::restartContainers)
        performContainerAction(Action::restart, selectedContainers());
    else if (id == C::showContainerLogs)
        showContainerLogs();
    else if (id == C::openShellInContainer)
        openShellInContainer();
    else if (id == C::cleanUpDocker)
        cleanUpDocker();
    else if (id == C::openDockerDesktop) {
        // The entry is looked up anew, so nothing happens if it has disappeared since the menu was
        // built. The job captures the entry by value and does not touch the pane.
        if (const auto entry = DockerDesktop::entry()) {
            Jobs::run(
                QCoreApplication::instance(), [entry] { DockerDesktop::launch(*entry); },
                [](JobResult<void>&) {});
        }
    }
}

bool PaneDockerCommands::selectionHoldsAFolder() const
{
    for (const auto& item : m_host.selectedItems()) {
        if (item.isFolder())
            return true;
    }
    return false;
}

// Gives no list when the pane is not a Docker one or a folder is selected. Otherwise it is the
// folder menu without a selection, and the object menu with one.
std::optional<QList<ContextMenuEntry>> PaneDockerCommands::replacingMenuEntries() const
{
    if (!dockerProvider())
        return std::nullopt;
    const bool desktop = DockerDesktop::isInstalled();
    QList<ContextMenuEntry> entries;
    // The separator travels with its command, so no stray line is left when Docker Desktop is not
    // installed.
    const auto desktopEntries = [&] {
        if (desktop)
            entries << ContextMenuEntry::separator()
                    << ContextMenuEntry::command(QStringLiteral("Open Docker Desktop"), C::openDockerDesktop);
    };
    if (!m_host.hasSelection()) {
        entries << ContextMenuEntry::command(QStringLiteral("Clean Up Docker…"), C::cleanUpDocker)
                << ContextMenuEntry::separator()
                << ContextMenuEntry::command(QStringLiteral("Get Info"), C::getInfo)
                << ContextMenuEntry::command(QStringLiteral("Refresh"), C::reload);
        desktopEntries();
        return entries;
    }
    if (selectionHoldsAFolder())
        return std::nullopt;
    // The container section brings its own closing separator, so for other objects, or a mix, the
    // menu simply begins with Get Info.
    if (!selectedContainers().isEmpty()) {
        entries << ContextMenuEntry::command(QStringLiteral("Start"), C::startContainers)
                << ContextMenuEntry::command(QStringLiteral("Stop"), C::stopContainers)
                << ContextMenuEntry::command(QStringLiteral("Restart"), C::restartContainers)
                << ContextMenuEntry::separator()
                << ContextMenuEntry::command(QStringLiteral("Show Logs"), C::showContainerLogs)
                << ContextMenuEntry::command(QStringLiteral("Open Shell in Container"),
                                             C::openShellInContainer)
                << ContextMenuEntry::separator();
    }
    // Get Info, Copy Name and Delete use general ids that commandIDs() does not hold, so this menu
    // names them but handles() leaves them to others.
    entries << ContextMenuEntry::command(QStringLiteral("Get Info"), C::getInfo)
            << ContextMenuEntry::command(QStringLiteral("Copy Name"), C::copyPath);
    desktopEntries();
    entries << ContextMenuEntry::separator()
            << ContextMenuEntry::command(QStringLiteral("Delete…"), C::moveToTrash);
    return entries;
}

void PaneDockerCommands::performContainerAction(Action action, const QList<FileItem>& items)
{
    // The worker captures this shared pointer, which keeps the provider alive until the last
    // container is done, even if the pane moves elsewhere or closes.
    const auto provider = dockerProvider();
    if (!provider || items.isEmpty())
        return;
    QStringList paths;
    for (const auto& item : items)
        paths.append(item.path);
    QPointer<PaneDockerCommands> self(this);
    // Each failure reaches the pane as it happens; the worker goes on with the next container.
    auto presentFailure = [self](const std::exception_ptr& error) {
        Jobs::deliver(self.data(), [self, error] {
            if (self)
                self->m_host.presentError(error);
        });
    };
    Jobs::runOnThread(
        QCoreApplication::instance(),
        [provider, paths, action, presentFailure] {
            for (const auto& path : paths) {
                // The try stands inside the loop: when the second of three containers throws, the
                // third still gets its turn.
                try {
                    provider->perform(action, path);
                } catch (...) {
                    presentFailure(std::current_exception());
                }
            }
            // Posted once, after the loop and whatever failed, because some of the containers may
            // have changed state all the same.
            FileSystemChange{provider->id(), {DockerCategories::folderPath(DockerCategory::containers)}}
                .post();
        },
        [](JobResult<void>&) {});
}

void PaneDockerCommands::showContainerLogs()
{
    const auto provider = dockerProvider();
    const auto containers = selectedContainers();
    if (!provider || containers.size() != 1)
        return;
    ContainerLogsWindowController::show(containers.first(), provider);
}

// Builds the script line by line; both values that come from outside go through shellQuoted(), so
// that spaces or quotes in them cannot split or end a command.
QString PaneDockerCommands::shellScript(const QString& containerName, const std::optional<QString>& hostURL)
{
    // The extra folders go after the existing PATH, so a docker command already found there keeps
    // precedence.
    QStringList lines{QStringLiteral("export PATH=\"$PATH:/usr/local/bin:/usr/bin\"")};
    // Without an address no DOCKER_HOST line is written, and the docker command uses its own
    // default or the variable it inherits.
    if (hostURL)
        lines << QStringLiteral("export DOCKER_HOST=") + shellQuoted(*hostURL);
    // The missing command is reported before the exec, which replaces the script's shell and
    // leaves no line after it to run. The choice between bash and sh is in single quotes so that
    // it is made inside the container, whose shells may differ from the host's.
    lines << QStringLiteral("if ! command -v docker >/dev/null 2>&1; then")
          << QStringLiteral(
                 "    echo \"Pallesk couldn’t find the docker command. Install Docker Desktop, or add "
                 "docker to your PATH.\"")
          << QStringLiteral("    exit 1") << QStringLiteral("fi")
          << QStringLiteral("exec docker exec -it ") + shellQuoted(containerName) +
                 QStringLiteral(
                     " sh -c 'if command -v bash >/dev/null 2>&1; then exec bash; else exec sh; fi'");
    return lines.join(u'\n');
}

void PaneDockerCommands::openShellInContainer()
{
    const auto provider = dockerProvider();
    const auto container = selectedRunningContainer();
    if (!provider || !container)
        return;
    const QString name = container->name;
    // Name, script and terminal are settled before the job starts, so the worker needs neither the
    // pane nor its selection.
    const QString script = shellScript(name, provider->engine().hostURL());
    const TerminalApp terminal = TerminalApp::preferred();
    QPointer<PaneDockerCommands> self(this);
    Jobs::run(
        QCoreApplication::instance(),
        [name, script, terminal] { TerminalScript::run(terminal, name, script); },
        [self](JobResult<void>& result) {
            if (self && !result.hasValue())
                self->m_host.presentError(result.error());
        });
}

void PaneDockerCommands::cleanUpDocker()
{
    if (auto own = dockerProvider()) {
        presentDockerCleanUp(own);
        return;
    }
    // The other pane's provider is copied, so the sheet works on an object of its own and not on
    // the one that pane is using.
    if (auto* other = m_host.otherPane()) {
        if (auto theirs = std::dynamic_pointer_cast<DockerFileSystemProvider>(other->provider())) {
            presentDockerCleanUp(std::make_shared<DockerFileSystemProvider>(*theirs));
            return;
        }
    }
    QPointer<PaneDockerCommands> self(this);
    Jobs::run(
        this, [] { return DockerEngine::locate(); },
        [self](JobResult<std::optional<DockerEngine>>& found) {
            if (!self)
                return;
            // A search that failed and one that found no engine are both shown as Docker not
            // running.
            if (found.hasValue() && found.get())
                self->presentDockerCleanUp(std::make_shared<DockerFileSystemProvider>(*found.get()));
            else
                self->m_host.presentError(std::make_exception_ptr(DockerError::notRunning()));
        });
}

void PaneDockerCommands::presentDockerCleanUp(const std::shared_ptr<DockerFileSystemProvider>& provider)
{
    const FileSystemChange change{provider->id(), cleanedFolders(*provider)};
    // The callback holds the change by value, so it can still be posted after the provider or this
    // set is gone.
    auto* model = new DockerCleanUpModel(DockerCleanUp(provider->engine()), [change] { change.post(); });
    auto* view = new DockerCleanUpView(model, {});
    // The view needs the model in its constructor, so the model is made first and handed to the
    // view afterwards; from then on it is deleted with the view.
    model->setParent(view);
    QPointer<DockerCleanUpView> guarded(view);
    // Set only now because the callback needs the finished view. The guard makes a late call
    // harmless once the sheet has been deleted.
    view->setOnClose([guarded] {
        if (guarded)
            guarded->accept();
    });
    // The sheet is up before measuring begins, so the wait for the estimates is visible in it.
    Sheets::beginSheet(m_host.window(), view);
    model->measure();
}

} // namespace Pallesk
