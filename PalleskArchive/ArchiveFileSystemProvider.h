#pragma once

#include "ArchiveIndex.h"
#include "ArchiveIndexCache.h"
#include "ArchiveReaderPark.h"
#include "FileSystemProvider.h"

#include <memory>
#include <optional>

namespace Pallesk {

// An archive file of this computer as a read-only folder tree. Listings, items and details come from the
// archive's index (one pass over the headers, kept while the file stays the same); a read opens its own
// pass to the member; copies to local folders go through exportItem in one pass for the whole item. Every
// change fails with readOnlyDisk and touches nothing. Its id is "archive:" and the archive's path, whatever
// the passphrase; it is not local and has no address.
class ArchiveFileSystemProvider final : public FileSystemProvider, public LocalExporting {
public:
    ArchiveFileSystemProvider(QString archivePath, std::optional<QString> passphrase);

    [[nodiscard]] const QString& archivePath() const { return m_archivePath; }
    [[nodiscard]] QString archiveName() const;
    // The local folder that holds the archive.
    [[nodiscard]] QString containingFolderPath() const;
    [[nodiscard]] bool hasPassphrase() const { return m_passphrase.has_value(); }

    // The current index: the cached one while the file is unchanged, else a new pass (blocking).
    [[nodiscard]] std::shared_ptr<const ArchiveIndex> index();
    // Whether members that a password opens are encrypted (reads or reuses the index).
    [[nodiscard]] bool hasEncryptedEntries();

    [[nodiscard]] QString id() const override;
    [[nodiscard]] QString displayName() const override;
    [[nodiscard]] QString rootPath() const override;
    [[nodiscard]] bool isLocal() const override { return false; }
    [[nodiscard]] bool supportsTrash() const override { return false; }

    QList<FileItem> contentsOfFolder(const QString& path) override;
    FileItem item(const QString& path) override;
    FileDetails details(const QString& path) override;
    void createFolder(const QString& path) override;
    void createEmptyFile(const QString& path) override;
    void copyItem(const QString& sourcePath, const QString& destinationPath,
                  const CopyProgressCallback& progress) override;
    void moveItem(const QString& sourcePath, const QString& destinationPath,
                  const CopyProgressCallback& progress) override;
    QString moveToTrash(const QString& path) override;
    void deleteItem(const QString& path) override;
    FileChunkStream readContents(const QString& path) override;
    FileWriterPtr makeWriter(const QString& path) override;
    FileWriterPtr makeSizedWriter(const QString& path, std::optional<qint64> expectedSize) override;
    bool isReadOnly(const QString& path) override;

    void exportItem(const QString& itemPath, const QString& localDestinationPath,
                    const CopyProgressCallback& progress) override;

private:
    [[nodiscard]] FileItem rootItem() const;
    FileItem itemIn(const ArchiveIndex& index, const QString& path) const;

    QString m_archivePath;
    std::optional<QString> m_passphrase;
    std::shared_ptr<ArchiveIndexCache> m_cache;
    std::shared_ptr<ArchiveReaderPark> m_park;
};

} // namespace Pallesk
