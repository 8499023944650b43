/*
 * Undo trashes the stored paths and redo runs the stored closure; both go through FileUndo
 * together with the provider and the paths concerned.
 */
#include "FileCreationUndoCommand.h"

#include "FileUndo.h"

namespace Pallesk {

FileCreationUndoCommand::FileCreationUndoCommand(QStringList createdPaths, FileSystemProviderPtr provider,
                                                 const QString& actionName, std::function<void()> recreate)
    : FileUndoCommand(actionName), m_paths(std::move(createdPaths)), m_provider(std::move(provider)),
      m_recreate(std::move(recreate))
{}

void FileCreationUndoCommand::undoOperation()
{
    // The closures capture copies instead of this, so they do not depend on the command still
    // existing when they run.
    auto provider = m_provider;
    const auto paths = m_paths;
    FileUndo::shared().performAndAnnounce(
        [provider, paths] {
            for (const auto& path : paths)
                (void)provider->moveToTrash(path);
        },
        provider, [paths] { return paths; });
}

void FileCreationUndoCommand::redoOperation()
{
    // Without paths there is nothing to undo again.
    if (m_paths.isEmpty())
        setObsolete(true);
    // Redo leaves m_paths as it was, so the closure has to make the items at the same paths for
    // the next undo to find them.
    auto recreate = m_recreate;
    const auto paths = m_paths;
    FileUndo::shared().performAndAnnounce(
        [recreate] {
            if (recreate)
                recreate();
        },
        m_provider, [paths] { return paths; });
}

} // namespace Pallesk
