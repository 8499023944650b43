#pragma once

#include "FileItem.h"
#include "FileSystemProvider.h"
#include "Jobs.h"
#include "PaneCommandSet.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

namespace Pallesk {

class PaneCommandHost;
class PaneController;

// The archive commands of a pane (every pane carries the set): opening an archive of this computer as a
// read-only folder. Opening asks the archive module whether the archive needs a password (reading its
// headers in a pane job that Escape cancels, with the status line naming it), asks for the password where
// it does, and then shows the archive's top level; a failure is presented and the pane stays where it was.
// Leaving the archive (Back at its root, Enclosing Folder) is the controller's own. Main thread only.
class PaneArchiveCommands : public QObject, public PaneCommandSet {
    Q_OBJECT
public:
    explicit PaneArchiveCommands(PaneCommandHost& host);
    ~PaneArchiveCommands() override;

    // Adds the set for every pane made afterwards.
    static void registerCommandSet();

    [[nodiscard]] bool handles(const QString& id) const override;
    void perform(const Command& command) override;
    bool cancelTask() override;

    // Opens the archive item of the pane's local folder.
    void openArchive(const FileItem& item);
    // The prompt of a running open, while it is shown (tests answer it).
    [[nodiscard]] QDialog* passwordPrompt() const { return m_prompt; }

private:
    void showArchive(const FileSystemProviderPtr& provider);

    PaneCommandHost& m_host;
    PaneController* m_controller = nullptr;
    JobHandle m_opening;
    quint64 m_generation = 0;
    bool m_isOpening = false;
    QPointer<QDialog> m_prompt;
};

} // namespace Pallesk
