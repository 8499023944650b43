/*
 * Runs a pane's archive commands: opening an archive as a folder, compressing the selection and
 * extracting archives. Opening and compressing run as jobs of the pane, whose results are accepted
 * only while their generation number or map entry is still current, and both share one status
 * line. Extraction goes through a plan that collects passwords prompt by prompt, or straight to
 * the server, and ends as one job in the transfer queue. The set hooks itself into the pane's
 * controller when it is made and must unhook before it goes.
 */
#include "PaneArchiveCommands.h"

#include "ArchiveCompressor.h"
#include "ArchiveExtractionJob.h"
#include "ArchiveExtractor.h"
#include "ArchiveModules.h"
#include "ArchivePasswordPrompt.h"
#include "Error.h"
#include "FileSystemChange.h"
#include "PaneArchiveRules.h"
#include "PaneCommandBridge.h"
#include "PaneCommandHost.h"
#include "PaneCommands.h"
#include "PaneContextMenu.h"
#include "PaneController.h"
#include "PlannedArchive.h"
#include "TransferJob.h"
#include "TransferQueue.h"

#ifdef PALLESK_SERVER_ARCHIVE_EXTRACTION
#include "ServerArchiveExtraction.h"
#endif

#include <QDialog>
#include <QSet>

namespace Pallesk {

namespace {

namespace C = PaneCommands;

const QString setName = QStringLiteral("archives.open");
const QString escapeHint = QStringLiteral(" · Esc to cancel");

QString compressingText(const QList<FileItem>& items)
{
    if (items.size() == 1)
        return QStringLiteral("Compressing “") + items.first().name + QStringLiteral("”…");
    return QStringLiteral("Compressing %1 items…").arg(items.size());
}

} // namespace

// An extraction being planned: the archives in order, the paths that need a password, and the passwords
// given so far.
struct PaneArchiveCommands::ExtractionPlan {
    QList<FileItem> archives;
    QString destination;
    QSet<QString> encrypted;
    // Grows in step with the archives, so its size is also the index of the next archive to plan.
    QList<PlannedArchive> planned;
};

PaneArchiveCommands::PaneArchiveCommands(PaneCommandHost& host) : m_host(host)
{
    // Only a bridge has a controller to offer. With another host the pointer stays null and
    // opening an archive does nothing.
    if (auto* bridge = dynamic_cast<PaneCommandBridge*>(&host)) {
        m_controller = &bridge->controller();
        m_controller->openArchive = [this](const FileItem& item) { openArchive(item); };
    }
}

PaneArchiveCommands::~PaneArchiveCommands()
{
    m_opening.cancel();
    for (const auto& [id, compression] : m_compressions)
        compression.job.cancel();
    // The controller's hook captures this object, so it must not stay behind after the destructor.
    if (m_controller)
        m_controller->openArchive = {};
}

void PaneArchiveCommands::registerCommandSet()
{
    PaneCommandSets::add({setName, QString(),
                          [](PaneCommandHost& host) { return std::make_unique<PaneArchiveCommands>(host); }});
}

bool PaneArchiveCommands::handles(const QString& id) const
{
    return id == C::compress || id == C::compressAs || id == C::extractHere || id == C::extractToOtherPane;
}

bool PaneArchiveCommands::isEnabled(const QString& id) const
{
    if (id == C::compress || id == C::compressAs)
        return PaneArchiveRules::canCompress(m_host);
    if (id == C::extractHere)
        return PaneArchiveRules::canExtractHere(m_host);
    if (id == C::extractToOtherPane)
        return PaneArchiveRules::canExtractToOtherPane(m_host);
    return false;
}

void PaneArchiveCommands::perform(const Command& command)
{
    if (command.id == C::compress) {
        compressSelection(CompressionFormat::zip);
    } else if (command.id == C::compressAs) {
        // The format comes as a string in the command; another type, or a string that names no
        // format, makes the command do nothing.
        if (command.representedObject.typeId() != QMetaType::QString)
            return;
        if (const auto format = CompressionFormats::fromRawValue(command.representedObject.toString()))
            compressSelection(*format);
    } else if (command.id == C::extractHere) {
        // The rules are checked again because the selection or the folder may have changed since
        // the item was enabled.
        if (PaneArchiveRules::canExtractHere(m_host))
            extractArchives(PaneArchiveRules::selectedArchives(m_host), m_host.currentPath());
    } else if (command.id == C::extractToOtherPane) {
        if (PaneArchiveRules::canExtractToOtherPane(m_host))
            extractArchives(PaneArchiveRules::selectedArchives(m_host), m_host.otherPane()->currentPath());
    }
}

QList<ContextMenuEntry> PaneArchiveCommands::contextMenuEntries() const
{
    const auto archives = PaneArchiveRules::selectedArchives(m_host);
    if (archives.isEmpty())
        return {};
    using E = ContextMenuEntry;
    return {E::command(PaneArchiveRules::extractMenuTitle(archives), C::extractHere)
                .inGroup(ContextMenuGroups::itemArchive, 10),
            E::command(QStringLiteral("Extract to Other Pane"), C::extractToOtherPane)
                .inGroup(ContextMenuGroups::itemArchive, 20)};
}

bool PaneArchiveCommands::cancelTask()
{
    const bool ran = m_isOpening || !m_compressions.empty();
    if (!ran)
        return false;
    if (m_isOpening) {
        m_isOpening = false;
        m_opening.cancel();
        // The new number makes a result of the cancelled opening that still arrives count as
        // outdated.
        ++m_generation;
    }
    for (const auto& [id, compression] : m_compressions)
        compression.job.cancel();
    // With its entry gone, a compression that still reports its end is ignored by
    // finishCompression.
    m_compressions.clear();
    updateRunningMessage();
    return true;
}

void PaneArchiveCommands::updateRunningMessage()
{
    if (m_isOpening)
        m_host.setRunningTaskMessage(m_openingMessage);
    else if (!m_compressions.empty())
        m_host.setRunningTaskMessage(m_compressions.rbegin()->second.message);
    else
        m_host.setRunningTaskMessage(std::nullopt);
}

void PaneArchiveCommands::openArchive(const FileItem& item)
{
    const auto module = ArchiveModules::module();
    if (!module || !module->open || !m_controller)
        return;
    m_opening.cancel();
    // Each opening takes a new number, and later steps compare theirs with the current one. If
    // a.zip takes 1 and b.zip then takes 2, the result for a.zip finds 2 and is dropped, so it
    // cannot replace what the user asked for last.
    const quint64 generation = ++m_generation;
    const QString path = item.path;
    const QString name = item.name;
    const QString folder = m_host.currentPath();
    // The provider is made without a password first. It serves the question whether one is needed,
    // and it is the one shown when none is.
    auto provider = module->open(path, std::nullopt);
    m_isOpening = true;
    m_openingMessage = QStringLiteral("Opening “") + name + QStringLiteral("”…") + escapeHint;
    updateRunningMessage();
    m_opening = Jobs::run(
        this, [provider, needsPassword = module->needsPassword] { return needsPassword(*provider); },
        [this, generation, provider, path, name, folder, open = module->open](JobResult<bool>& result) {
            if (generation != m_generation)
                return;
            m_isOpening = false;
            updateRunningMessage();
            // The user has gone to another folder while the headers were read, so the pane is not
            // pulled away from there.
            if (m_host.currentPath() != folder)
                return;
            if (!result.hasValue()) {
                m_host.presentError(result.error());
                return;
            }
            if (!result.get()) {
                showArchive(provider);
                return;
            }
            m_prompt =
                ArchivePasswordPrompt::ask(m_host.window(), name, QStringLiteral("open"),
                                           [this, generation, path, open](std::optional<QString> password) {
                                               // The prompt can be answered after a newer opening
                                               // has begun; that answer is dropped, as is a
                                               // cancelled prompt.
                                               if (generation != m_generation || !password)
                                                   return;
                                               // A second provider is made with the password, as
                                               // the first one was opened without it.
                                               showArchive(open(path, password));
                                           });
        });
}

void PaneArchiveCommands::showArchive(const FileSystemProviderPtr& provider)
{
    if (m_controller)
        m_controller->navigate(provider->rootPath(), NavigationIntent::open(provider));
}

void PaneArchiveCommands::compressSelection(CompressionFormat format)
{
    if (!PaneArchiveRules::canCompress(m_host))
        return;
    const auto items = m_host.selectedItems();
    QStringList names;
    for (const auto& item : items)
        names.append(item.name);
    const QString folder = m_host.currentPath();
    const auto provider = m_host.provider();
    const QString archivePath = ArchiveCompressor::archiveName(names, folder, format);
    const quint64 id = ++m_lastCompression;
    // The work gets copies of the names, folder, path and format, so it does not touch the pane
    // from its thread.
    auto job = Jobs::runOnThread(
        this,
        [names, folder, archivePath, format] {
            return ArchiveCompressor::createArchive(names, folder, archivePath, format);
        },
        [this, id, folder, provider](JobResult<QString>& result) {
            finishCompression(id, result, folder, provider);
        });
    // The entry is stored after the job has started. The completion has to come later than this
    // line, since finishCompression ignores a number that it does not find in the map.
    m_compressions[id] = Compression{std::move(job), compressingText(items) + escapeHint};
    updateRunningMessage();
}

void PaneArchiveCommands::finishCompression(quint64 id, JobResult<QString>& result, const QString& folder,
                                            const FileSystemProviderPtr& provider)
{
    // A compression that Escape cancelled has already given the status line back.
    if (m_compressions.erase(id) == 0)
        return;
    updateRunningMessage();
    if (!result.hasValue()) {
        // A cancelled job is no failure to show to the user; other errors are presented.
        if (!isCancellation(result.error()))
            m_host.presentError(result.error());
        return;
    }
    // The same path can exist with another provider, so both the folder and the provider must
    // match. The selection is set before the change is posted, so that it is in place when the
    // folder lists again.
    if (m_host.currentPath() == folder && m_host.provider()->id() == provider->id())
        m_host.setPathsToSelectAfterReload(QSet<QString>{result.get()});
    FileSystemChange{provider->id(), {folder}}.post();
}

void PaneArchiveCommands::extractArchives(const QList<FileItem>& archives,
                                          const QString& destinationFolderPath)
{
    if (archives.isEmpty())
        return;
    const auto provider = m_host.provider();
    if (PaneArchiveRules::extractsOnServer(*provider)) {
#ifdef PALLESK_SERVER_ARCHIVE_EXTRACTION
        QList<PlannedArchive> planned;
        // An archive of unknown size counts as 0 bytes in the job's progress.
        for (const auto& archive : archives)
            planned.append({archive.path, archive.name, archive.sizeInBytes.value_or(0), std::nullopt});
        queue(ServerArchiveExtraction::job(std::move(planned), destinationFolderPath, provider,
                                           m_host.window()));
#endif
        return;
    }
    planLocalExtraction(archives, destinationFolderPath);
}

void PaneArchiveCommands::planLocalExtraction(const QList<FileItem>& archives,
                                              const QString& destinationFolderPath)
{
    // The plan is shared because it has to live on between the prompts, held by the completion
    // that is waiting.
    auto plan = std::make_shared<ExtractionPlan>();
    plan->archives = archives;
    plan->destination = destinationFolderPath;
    QStringList paths;
    for (const auto& archive : archives)
        paths.append(archive.path);
    (void)Jobs::run(
        this,
        [paths] {
            QSet<QString> encrypted;
            for (const auto& path : paths) {
                if (ArchiveExtractor::isEncrypted(path))
                    encrypted.insert(path);
            }
            return encrypted;
        },
        [this, plan](JobResult<QSet<QString>>& result) {
            // When the check fails, the set stays empty and the archives are planned without
            // prompts.
            if (result.hasValue())
                plan->encrypted = result.get();
            continuePlan(plan);
        });
}

void PaneArchiveCommands::continuePlan(const std::shared_ptr<ExtractionPlan>& plan)
{
    // Plans archives until one needs a password, then leaves and is called again by the answer.
    // For a, b and c with only b encrypted, the first call plans a and asks for b; the answer adds
    // b and calls again, which starts at index 2, plans c and queues all three.
    while (plan->planned.size() < plan->archives.size()) {
        const auto& archive = plan->archives.at(plan->planned.size());
        PlannedArchive planned{archive.path, archive.name, archive.sizeInBytes.value_or(0), std::nullopt};
        if (!plan->encrypted.contains(archive.path)) {
            plan->planned.append(std::move(planned));
            continue;
        }
        // The prompt may be answered after the pane's command set is gone, so the completion
        // checks this pointer before it goes on.
        const QPointer<PaneArchiveCommands> guard(this);
        m_prompt =
            ArchivePasswordPrompt::ask(m_host.window(), archive.name, QStringLiteral("extract"),
                                       [guard, plan, planned](std::optional<QString> password) mutable {
                                           // Without a password the chain ends here. Nothing has
                                           // been queued yet, as the job is made only when every
                                           // archive is planned.
                                           if (!guard || !password)
                                               return;
                                           planned.password = std::move(password);
                                           plan->planned.append(std::move(planned));
                                           guard->continuePlan(plan);
                                       });
        return;
    }
    // The list is moved out of the plan, so the passwords go on with the job and do not stay in
    // the plan as well.
    auto planned = std::exchange(plan->planned, {});
    queue(ArchiveExtractionJob::local(std::move(planned), plan->destination));
}

void PaneArchiveCommands::queue(CustomTransfer transfer)
{
    // A bridge names the queue of its own pane; other hosts use the shared one.
    auto* bridge = dynamic_cast<PaneCommandBridge*>(&m_host);
    TransferQueue& queue = bridge ? bridge->transferQueue() : TransferQueue::shared();
    queue.add(std::make_shared<TransferJob>(std::move(transfer)));
}

} // namespace Pallesk
