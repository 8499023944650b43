#pragma once

#include "Command.h"
#include "FileSystemProvider.h"
#include "PaneCommandSet.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace Pallesk {

class PaneCommandHost;

// New from Template, Save as Template and Show Templates Folder in a pane, and the folder menu's New from
// Template submenu (ContextMenuGroups::folderNew): the templates, read each time the menu is built, then the
// two commands, as TemplateMenuController fills the main menu's. Copies run off the main thread and come
// back to select the new item, start its rename, register its undo and announce the change; work already
// started finishes even when the pane has gone meanwhile. Main thread only.
class PaneTemplateCommands : public QObject, public PaneCommandSet {
    Q_OBJECT
public:
    static inline const QString undoActionName = QStringLiteral("New from Template");

    explicit PaneTemplateCommands(PaneCommandHost& host, QObject* parent = nullptr);

    [[nodiscard]] static const QStringList& commandIDs();
    [[nodiscard]] bool handles(const QString& id) const override;
    // New from Template where canCreateFromTemplate holds, Save as Template for a selection of this
    // computer's files, Show Templates Folder always.
    [[nodiscard]] bool isEnabled(const QString& id) const override;
    void perform(const Command& command) override;
    [[nodiscard]] QList<ContextMenuEntry> contextMenuEntries() const override;

    // A template can be copied into the shown folder: the pane is writable, lists no managed objects, allows
    // files in the folder, is not the tagged-items root and runs no folder search.
    [[nodiscard]] bool canCreateFromTemplate() const;
    // The template a menu item carries: its path, or its file URL; nothing for anything else.
    [[nodiscard]] static std::optional<QString> templatePath(const QVariant& representedObject);
    // Copies the template into the shown folder under a free name ("Markdown 2.md"), then selects the copy
    // and starts its rename; on this computer the copy can be undone (to the Trash) and redone.
    void newFromTemplate(const QString& templatePath);
    // Copies the selected items of this computer into the templates folder and reports it in the status line.
    void saveAsTemplate();
    // Shows the templates folder (made and seeded first when missing), on this computer's provider.
    void showTemplatesFolder();

    // Copies one template (a folder with all its entries, hidden ones included) to destinationPath of the
    // provider; this computer's provider copies it itself, others get each folder created and each file
    // written in one piece. The first failure ends the copy and keeps what was made. Blocking.
    static void copyTemplate(const QString& templatePath, const QString& destinationPath,
                             FileSystemProvider& provider);
    // Copies the template into folderPath under the first free name and answers its path. On this computer
    // the name is claimed by the copy itself. Blocking.
    [[nodiscard]] static QString copyTemplateIntoFolder(const QString& templatePath,
                                                        const QString& folderPath,
                                                        FileSystemProvider& provider);

private:
    static void copyTemplateToServer(const QString& templatePath, const QString& destinationPath,
                                     FileSystemProvider& provider, QSet<QByteArray>& foldersBeingCopied);

    PaneCommandHost& m_host;
};

} // namespace Pallesk
