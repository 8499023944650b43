#pragma once

#include "FileSystemProvider.h"
#include "FileUndoCommand.h"

#include <QStringList>

#include <functional>

namespace Pallesk {

// Items the user created (links, items from templates). Undo moves them to the Trash in order, stopping at
// the first failure; redo runs the closure that makes them again.
class FileCreationUndoCommand : public FileUndoCommand {
public:
    FileCreationUndoCommand(QStringList createdPaths, FileSystemProviderPtr provider,
                            const QString& actionName, std::function<void()> recreate);

protected:
    void undoOperation() override;
    void redoOperation() override;

private:
    QStringList m_paths;
    FileSystemProviderPtr m_provider;
    std::function<void()> m_recreate;
};

} // namespace Pallesk
