#pragma once

#include "FileSystemProvider.h"

#include <QByteArray>
#include <QString>

#include <memory>

struct stat;

namespace Pallesk {

// The provider of this computer's own disks: identifier "local" (all local providers are one file system),
// root "/". Every function blocks on the disk and must run off the main thread; failures are
// FileSystemProviderError values made by makeProviderError, a cancelled copy throws CancellationError.
// Holds no state, so providers can be made wherever one is needed.
class LocalFileSystemProvider : public FileSystemProvider, public TransferMeasuring {
public:
    explicit LocalFileSystemProvider(QString id = QStringLiteral("local"));

    [[nodiscard]] static std::shared_ptr<LocalFileSystemProvider>
    create(const QString& id = QStringLiteral("local"));
    // This computer's provider, as every pane, drag and transfer of local files uses it.
    [[nodiscard]] static std::shared_ptr<LocalFileSystemProvider> thisComputer() { return create(); }

    [[nodiscard]] QString id() const override { return m_id; }
    [[nodiscard]] QString displayName() const override;
    [[nodiscard]] QString rootPath() const override { return QStringLiteral("/"); }
    [[nodiscard]] bool isLocal() const override { return true; }
    [[nodiscard]] bool supportsTrash() const override { return true; }

    QList<FileItem> contentsOfFolder(const QString& path) override;
    FileItem item(const QString& path) override;
    FileDetails details(const QString& path) override;
    void createFolder(const QString& path) override;
    void createEmptyFile(const QString& path) override;
    void copyItem(const QString& sourcePath, const QString& destinationPath,
                  const CopyProgressCallback& progress) override;
    void moveItem(const QString& sourcePath, const QString& destinationPath,
                  const CopyProgressCallback& progress) override;
    bool areOnDifferentVolumes(const QString& path, const QString& otherPath) override;
    // Compares identities: device and inode of the items (links in the folders above them resolved, the items
    // themselves not followed), and for what is not a folder, which may have further hard links, those of
    // the folders holding them and the names.
    bool isSameItem(const QString& path, const QString& otherPath) override;
    // Hard links inside the item count once, as the local copy keeps them linked.
    TransferMeasure measureForTransfer(const QString& path) override;
    QString moveToTrash(const QString& path) override;
    void deleteItem(const QString& path) override;
    FileChunkStream readContents(const QString& path) override;
    FileWriterPtr makeWriter(const QString& path) override;
    std::optional<qint64> availableCapacity(const QString& path) override;
    bool isReadOnly(const QString& path) override;
    QString refusedNameCharacters(const QString& folderPath) override;
    [[nodiscard]] std::optional<QUrl> url(const QString& path) const override;
    FileItemBatchStream searchItems(const QString& folderPath) override;
    // As many as the local copies use: folders on separate threads.
    [[nodiscard]] size_t simultaneousStreams() const override;

    using FileSystemProvider::copyItem;
    using FileSystemProvider::moveItem;

    // The blocking steps behind the operations above, also used directly by the folder search. They throw
    // FileSystemProviderError for the path as passed.
    [[nodiscard]] static QList<FileItem> loadFolderContents(const QString& path);
    [[nodiscard]] static FileItem loadItem(const QString& path);
    [[nodiscard]] static FileDetails loadDetails(const QString& path);
    // The same-volume move: one rename that never replaces an existing item, through a hidden temporary
    // name when only the letter case changes.
    static void renameItem(const QString& sourcePath, const QString& destinationPath);
    // The item of one entry from its lstat() values; fsPath is the entry's path in bytes. A pipe, socket or
    // device (also behind a link) has its inode/ content type, a link that leads nowhere inode/symlink.
    [[nodiscard]] static FileItem makeItem(const QByteArray& fsPath, const struct stat& status, QString path,
                                           QString name);

private:
    QString m_id;
};

} // namespace Pallesk
