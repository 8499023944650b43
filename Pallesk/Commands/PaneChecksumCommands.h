#pragma once

#include "ChecksumCommand.h"
#include "Command.h"
#include "FileChecksums.h"
#include "FileItem.h"
#include "Jobs.h"
#include "PaneCommandSet.h"

#include <QObject>

#include <memory>
#include <optional>

class QClipboard;
class QMenu;

namespace Pallesk {

class PaneCommandHost;

// Copy Checksum for the pane: the MD5, SHA-1 or SHA-256 of the selected files, read one after another through
// the pane's provider in one cancellable job, with progress in the status line. The result goes to the
// clipboard, unless exactly one file was hashed and the clipboard already holds a checksum of the algorithm:
// then the two are compared. Of this computer only regular files are read (the checksum service's rule): a
// file that leads to a device, a pipe or a socket ends the run with the inspector's sentence for it, as an
// unreadable one ends it with "Couldn’t read". At most one run per pane; a new one, Escape and closing the
// pane cancel it. Main thread only.
class PaneChecksumCommands : public QObject, public PaneCommandSet {
    Q_OBJECT
public:
    // How long a result message stays before the normal status returns.
    static constexpr int messageMilliseconds = 4000;

    explicit PaneChecksumCommands(PaneCommandHost& host, QClipboard* clipboard = nullptr,
                                  QObject* parent = nullptr);
    ~PaneChecksumCommands() override;

    // The pane command handled here: Copy Checksum, its tag the algorithm's index.
    [[nodiscard]] bool handles(const QString& id) const override;
    // Where the selection holds files to hash.
    [[nodiscard]] bool isEnabled(const QString& id) const override;
    void perform(const Command& command) override;
    // The Copy Checksum submenu among the copy entries, where the selection holds files to hash.
    [[nodiscard]] QList<ContextMenuEntry> contextMenuEntries() const override;

    // "Copy Checksum" with one item per algorithm (tags 0, 1, 2) sent to the pane; none without files to
    // hash.
    [[nodiscard]] std::unique_ptr<QMenu> makeChecksumMenu() const;
    // Starts with the algorithm at index (of FileChecksum::allCases); nothing for a bad index or no files.
    void copyChecksum(int algorithmIndex);
    [[nodiscard]] bool isRunning() const { return m_task.has_value(); }
    // Cancels a running job and restores the normal status; answers whether one ran.
    bool cancel();

private:
    struct Outcome;

    void start(const QList<FileItem>& files, FileChecksum::Algorithm algorithm);
    void finish(const QList<ChecksumCommand::Result>& results, FileChecksum::Algorithm algorithm);
    void compare(const QString& name, FileChecksum::Algorithm algorithm, const QString& fileChecksum,
                 const QString& clipboardChecksum);
    // Ends a run: without a message the normal status, else the message for a while.
    void showChecksumStatus(const std::optional<QString>& message);
    [[nodiscard]] QClipboard& clipboard() const;

    PaneCommandHost& m_host;
    QClipboard* m_clipboard;
    std::optional<JobHandle> m_task;
    // Counts runs, so that late reports of an ended run and an earlier run's message timer change nothing.
    quint64 m_generation = 0;
};

} // namespace Pallesk
