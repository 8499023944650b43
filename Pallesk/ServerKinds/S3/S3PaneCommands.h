#pragma once

#include "PaneCommandSet.h"

#include <QObject>

namespace Pallesk {

class PaneCommandHost;
class S3FileSystemProvider;

// The commands of a pane that shows an object store: New Folder at the bucket list (which the pane's file
// commands leave, as files cannot go there) asks for a bucket's name and creates the bucket, and Restore
// Deleted Files… (S3Commands) opens the sheet of a versioned bucket's deleted items. Registered for the
// "s3" scheme with the S3 kind's commands, with its item of the File menu. Main thread only.
class S3PaneCommands : public QObject, public PaneCommandSet {
    Q_OBJECT
public:
    explicit S3PaneCommands(PaneCommandHost& host);

    // Adds the set for every pane made afterwards, and its File menu item for menu bars built afterwards.
    static void registerCommands();

    [[nodiscard]] bool handles(const QString& id) const override;
    [[nodiscard]] bool isEnabled(const QString& id) const override;
    // New Folder is titled New Bucket… where the set takes it.
    void updateItem(CommandItem& item) const override;
    void perform(const Command& command) override;
    // Restore Deleted Files… on the folder menu where it can run.
    [[nodiscard]] QList<ContextMenuEntry> contextMenuEntries() const override;

    // Request Files… and Restore Deleted Files… share this rule: an object store's writable folder inside a
    // bucket, listed as it is (no search results, no managed objects).
    [[nodiscard]] bool canRestoreDeletedFiles() const;
    void restoreDeletedFiles();
    // Asks for a new bucket's name in a sheet and creates it; false without a window to show it in.
    bool createBucket();
    // The shown folder's name in texts: the provider's name at its root.
    [[nodiscard]] QString shownFolderName() const;

private:
    [[nodiscard]] std::shared_ptr<S3FileSystemProvider> s3Provider() const;
    // The shown folder is an object store's list of buckets, which holds no files.
    [[nodiscard]] bool showsBucketList() const;

    PaneCommandHost& m_host;
};

} // namespace Pallesk
