#pragma once

#include "Command.h"
#include "FileItem.h"
#include "FileLinks.h"
#include "FileSystemProvider.h"
#include "PaneCommandSet.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk {

class PaneCommandHost;

// Make Alias and Make Symbolic Link on the pane's selection, and the alias check of the pane's open
// command. The links are made off the main thread, each in its item's folder under a free name; the whole
// command is one undoable action on the window's undo stack, and the new links are selected after the
// reload. Work already started finishes and announces its change even when the pane has gone meanwhile.
class PaneLinkCommands : public QObject, public PaneCommandSet {
    Q_OBJECT
public:
    explicit PaneLinkCommands(PaneCommandHost& host, QObject* parent = nullptr);

    [[nodiscard]] static const QStringList& commandIDs();
    [[nodiscard]] bool handles(const QString& id) const override;
    // Both need this computer's files and a selection.
    [[nodiscard]] bool isEnabled(const QString& id) const override;
    void perform(const Command& command) override;

    // Nothing unless the pane shows this computer's files and something is selected.
    void makeLinks(FileLinks::Kind kind);

    // The folder an alias file leads to, or nothing (not this computer's files, a folder, no alias, a
    // missing target or a target that is no folder). Never fails. Blocking: runs off the main thread.
    [[nodiscard]] static std::optional<QString> resolveAlias(const FileItem& item,
                                                             const FileSystemProvider& provider);

private:
    PaneCommandHost& m_host;
};

} // namespace Pallesk
