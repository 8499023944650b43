#include "PaneArchiveCommands.h"

#include "ArchiveModules.h"
#include "ArchivePasswordPrompt.h"
#include "PaneCommandBridge.h"
#include "PaneCommandHost.h"
#include "PaneController.h"

#include <QDialog>

namespace Pallesk {

namespace {

const QString setName = QStringLiteral("archives.open");

} // namespace

PaneArchiveCommands::PaneArchiveCommands(PaneCommandHost& host) : m_host(host)
{
    if (auto* bridge = dynamic_cast<PaneCommandBridge*>(&host)) {
        m_controller = &bridge->controller();
        m_controller->openArchive = [this](const FileItem& item) { openArchive(item); };
    }
}

PaneArchiveCommands::~PaneArchiveCommands()
{
    m_opening.cancel();
    if (m_controller)
        m_controller->openArchive = {};
}

void PaneArchiveCommands::registerCommandSet()
{
    PaneCommandSets::add({setName, QString(),
                          [](PaneCommandHost& host) { return std::make_unique<PaneArchiveCommands>(host); }});
}

bool PaneArchiveCommands::handles(const QString&) const
{
    return false;
}

void PaneArchiveCommands::perform(const Command&) {}

bool PaneArchiveCommands::cancelTask()
{
    if (!m_isOpening)
        return false;
    m_isOpening = false;
    m_opening.cancel();
    ++m_generation;
    m_host.updateStatusBar();
    return true;
}

void PaneArchiveCommands::openArchive(const FileItem& item)
{
    const auto module = ArchiveModules::module();
    if (!module || !module->open || !m_controller)
        return;
    m_opening.cancel();
    const quint64 generation = ++m_generation;
    const QString path = item.path;
    const QString name = item.name;
    const QString folder = m_host.currentPath();
    auto provider = module->open(path, std::nullopt);
    m_isOpening = true;
    m_host.showStatusText(QStringLiteral("Opening “") + name + QStringLiteral("”… · Esc to cancel"));
    m_opening = Jobs::run(
        this, [provider, needsPassword = module->needsPassword] { return needsPassword(*provider); },
        [this, generation, provider, path, name, folder, open = module->open](JobResult<bool>& result) {
            if (generation != m_generation)
                return;
            m_isOpening = false;
            m_host.updateStatusBar();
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
                                               if (generation != m_generation || !password)
                                                   return;
                                               showArchive(open(path, password));
                                           });
        });
}

void PaneArchiveCommands::showArchive(const FileSystemProviderPtr& provider)
{
    if (m_controller)
        m_controller->navigate(provider->rootPath(), NavigationIntent::open(provider));
}

} // namespace Pallesk
