/*
 * Turns the two link commands into one job and brings its outcome back to the pane. perform only
 * chooses the kind; makeLinks reads the selection, provider and undo stack from the host up front
 * and passes copies to the job. The handler that follows must cope with a partial result,
 * registering the undo and setting the selection before it posts the change. The alias check
 * stands apart: it uses no pane state, only its arguments.
 */
#include "PaneLinkCommands.h"

#include "AliasFile.h"
#include "FileSystemChange.h"
#include "FileUndo.h"
#include "Jobs.h"
#include "MainThread.h"
#include "PaneCommandHost.h"
#include "PaneCommands.h"
#include "ProviderPath.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>
#include <QUndoStack>

namespace Pallesk {

PaneLinkCommands::PaneLinkCommands(PaneCommandHost& host, QObject* parent) : QObject(parent), m_host(host) {}

const QStringList& PaneLinkCommands::commandIDs()
{
    static const QStringList ids{PaneCommands::makeAlias, PaneCommands::makeSymbolicLink};
    return ids;
}

bool PaneLinkCommands::handles(const QString& id) const
{
    return commandIDs().contains(id);
}

bool PaneLinkCommands::isEnabled(const QString&) const
{
    return m_host.provider()->isLocal() && m_host.hasSelection();
}

void PaneLinkCommands::perform(const Command& command)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (command.id == PaneCommands::makeAlias)
        makeLinks(FileLinks::Kind::alias);
    else if (command.id == PaneCommands::makeSymbolicLink)
        makeLinks(FileLinks::Kind::symbolicLink);
}

void PaneLinkCommands::makeLinks(FileLinks::Kind kind)
{
    auto provider = m_host.provider();
    const QStringList paths = m_host.selectedItemPaths();
    // Repeats the conditions of isEnabled, because this method can also be called directly.
    if (!provider->isLocal() || paths.isEmpty())
        return;
    QPointer<QUndoStack> undoStack = FileUndo::undoStack(m_host.window());
    QPointer<PaneLinkCommands> self(this);
    Jobs::run(
        QCoreApplication::instance(),
        [paths, kind, provider] { return FileLinks::makeLinks(paths, kind, *provider); },
        [self, provider, kind, undoStack](JobResult<FileLinks::Outcome>& result) {
            if (!result.hasValue()) {
                if (self)
                    self->m_host.presentError(result.error());
                return;
            }
            const FileLinks::Outcome outcome = result.get();
            // An error does not rule out links: those made before it are still given an undo,
            // selected and announced.
            if (outcome.error && self)
                self->m_host.presentError(outcome.error);
            if (outcome.links.isEmpty())
                return;
            QStringList linkPaths;
            // A set, so that several links in one folder announce that folder once.
            QSet<QString> folders;
            for (const auto& link : outcome.links) {
                linkPaths.append(link.path);
                if (const auto parent = ProviderPath::parent(link.path))
                    folders.insert(*parent);
            }
            if (undoStack) {
                // The closure has its own copy of the links, so it can make the same ones again
                // after this handler has returned.
                FileUndo::registerCreationUndo(
                    linkPaths, provider, FileLinks::actionName(kind), undoStack,
                    [links = outcome.links, kind] { FileLinks::recreateLinks(links, kind); });
            }
            if (self)
                self->m_host.setPathsToSelectAfterReload(QSet<QString>(linkPaths.begin(), linkPaths.end()));
            // Comes last, so the undo and the selection are ready before anyone reacts to the
            // change.
            FileSystemChange{provider->id(), folders}.post();
        });
}

std::optional<QString> PaneLinkCommands::resolveAlias(const FileItem& item,
                                                      const FileSystemProvider& provider)
{
    // These cheap checks come first and spare the blocking look into the file.
    if (!provider.isLocal() || item.isFolder())
        return std::nullopt;
    return AliasFile::resolveFolder(item.path);
}

} // namespace Pallesk
