#pragma once

#include "PaneCommandSet.h"

#include <QObject>

namespace Pallesk {

class PaneCommandHost;
class S3FileSystemProvider;

// The commands of a pane that shows an object store: New Folder at the bucket list creates a bucket, and
// Restore Deleted Files… opens the sheet of a versioned bucket's deleted items. Registered for the "s3"
// scheme at launch. Main thread only.
class S3PaneCommands : public QObject, public PaneCommandSet {
    Q_OBJECT
public:
    explicit S3PaneCommands(PaneCommandHost& host);

    // Adds the set for every pane made afterwards.
    static void registerCommands();

    [[nodiscard]] bool handles(const QString& id) const override;
    [[nodiscard]] bool isEnabled(const QString& id) const override;
    void perform(const Command& command) override;
    bool createBucket() override;
    // Restore Deleted Files… on the folder menu where it can run.
    [[nodiscard]] QList<ContextMenuEntry> contextMenuEntries() const override;

    // Request Files… and Restore Deleted Files… share this rule: an object store's writable folder inside a
    // bucket, listed as it is (no search results, no managed objects).
    [[nodiscard]] bool canRestoreDeletedFiles() const;
    void restoreDeletedFiles();
    // The shown folder's name in texts: the provider's name at its root.
    [[nodiscard]] QString shownFolderName() const;

private:
    [[nodiscard]] std::shared_ptr<S3FileSystemProvider> s3Provider() const;

    PaneCommandHost& m_host;
};

} // namespace Pallesk
