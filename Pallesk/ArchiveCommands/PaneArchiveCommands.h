#pragma once

#include "CompressionFormat.h"
#include "FileItem.h"
#include "FileSystemProvider.h"
#include "Jobs.h"
#include "PaneCommandSet.h"

#include <QDialog>
#include <QList>
#include <QObject>
#include <QPointer>

#include <map>

namespace Pallesk {

class PaneCommandHost;
class PaneController;
struct CustomTransfer;
struct PlannedArchive;

// The archive commands of a pane (every pane carries the set).
//
// Opening an archive of this computer as a read-only folder asks the archive module whether the archive
// needs a password (reading its headers in a pane job that Escape cancels, with the status line naming
// it), asks for the password where it does, and then shows the archive's top level; a failure is presented
// and the pane stays where it was. Leaving the archive (Back at its root, Enclosing Folder) is the
// controller's own.
//
// Compress and Compress As make one archive of the selection beside it (ZIP, or the format that the item's
// represented object names) in a pane task: the status line names the work, Escape cancels it, and the new
// archive is selected when the folder lists again; a failure is presented on the pane.
//
// Extract Here and Extract to Other Pane queue one job for all the selected archives. On this computer the
// ZIP archives that need a password are found first (off the main thread) and the user is asked for each,
// in selection order; cancelling any prompt queues nothing. A server pane's archives are unpacked on the
// server. When the rules (PaneArchiveRules) no longer hold as a command runs, it does nothing. Main thread
// only.
class PaneArchiveCommands : public QObject, public PaneCommandSet {
    Q_OBJECT
public:
    explicit PaneArchiveCommands(PaneCommandHost& host);
    ~PaneArchiveCommands() override;

    // Adds the set for every pane made afterwards.
    static void registerCommandSet();

    [[nodiscard]] bool handles(const QString& id) const override;
    [[nodiscard]] bool isEnabled(const QString& id) const override;
    void perform(const Command& command) override;
    // The Extract entries after Compress, where the selection holds only archives the pane can extract.
    [[nodiscard]] QList<ContextMenuEntry> contextMenuEntries() const override;
    // Cancels an opening that still reads and every running compression.
    bool cancelTask() override;

    // Opens the archive item of the pane's local folder.
    void openArchive(const FileItem& item);
    // Makes an archive of the selection in the format.
    void compressSelection(CompressionFormat format);
    // Extracts the archives into the folder of this pane's provider (the pane's or the other pane's).
    void extractArchives(const QList<FileItem>& archives, const QString& destinationFolderPath);

    // The prompt of a running open or extraction, while it is shown (tests answer it).
    [[nodiscard]] QDialog* passwordPrompt() const { return m_prompt; }
    [[nodiscard]] bool isCompressing() const { return !m_compressions.empty(); }

private:
    struct ExtractionPlan;

    void showArchive(const FileSystemProviderPtr& provider);
    // The status line's message while an opening or a compression runs: the opening's, else the latest
    // running compression's; none when nothing runs.
    void updateRunningMessage();
    void finishCompression(quint64 id, JobResult<QString>& result, const QString& folder,
                           const FileSystemProviderPtr& provider);
    void planLocalExtraction(const QList<FileItem>& archives, const QString& destinationFolderPath);
    // Asks for the next password the plan needs, then queues its job.
    void continuePlan(const std::shared_ptr<ExtractionPlan>& plan);
    void queue(CustomTransfer transfer);

    PaneCommandHost& m_host;
    PaneController* m_controller = nullptr;
    JobHandle m_opening;
    quint64 m_generation = 0;
    bool m_isOpening = false;
    QPointer<QDialog> m_prompt;
    QString m_openingMessage;
    struct Compression {
        JobHandle job;
        QString message;
    };
    // The running compressions by their number.
    std::map<quint64, Compression> m_compressions;
    quint64 m_lastCompression = 0;
};

} // namespace Pallesk
