#pragma once

#include "FileSystemProvider.h"
#include "FileTag.h"
#include "FolderIndexContents.h"
#include "LocalFileSystemProvider.h"

#include <memory>

namespace Pallesk {

// The provider behind a tag opened as a folder: its virtual root "/.Pallesk Tagged Items" lists, flat, every
// item of this computer that carries the tag (from the folder index), each under its real path. It answers
// only for the root itself; every other path is an ordinary local path and goes to the wrapped local
// provider, whose identifier it takes, so the listed items behave as this computer's files. Operations on
// the root itself (creating, copying, reading it) go to the local provider too and fail there, as no such
// folder exists. Immutable; nothing is cached between listings.
class TaggedItemsProvider : public FileSystemProvider {
public:
    // The virtual root; panes and commands recognise it by exact comparison.
    static inline const QString taggedItemsRootPath = QStringLiteral("/.Pallesk Tagged Items");

    TaggedItemsProvider(FileTag tag, std::shared_ptr<LocalFileSystemProvider> localProvider,
                        std::shared_ptr<FolderIndexContents> index, bool isLocal = true,
                        bool supportsTrash = true);

    [[nodiscard]] const FileTag& tag() const { return m_tag; }
    // The provider of this computer that every path but the root goes to.
    [[nodiscard]] const std::shared_ptr<LocalFileSystemProvider>& localProvider() const
    {
        return m_localProvider;
    }
    // The root's item: a folder named after the tag, with no other facts.
    [[nodiscard]] FileItem rootItem() const;

    [[nodiscard]] QString id() const override { return m_localProvider->id(); }
    [[nodiscard]] QString displayName() const override { return m_tag.name; }
    [[nodiscard]] QString rootPath() const override { return taggedItemsRootPath; }
    [[nodiscard]] QString homePath() const override { return taggedItemsRootPath; }
    [[nodiscard]] bool isLocal() const override { return m_isLocal; }
    [[nodiscard]] bool supportsTrash() const override { return m_supportsTrash; }

    // The root: the items the index knows with the tag, in path order, those that can no longer be read left
    // out; never fails but for cancellation (waiting for the index at most 10 s).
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
    bool isSameItem(const QString& path, const QString& otherPath) override;
    QString moveToTrash(const QString& path) override;
    void deleteItem(const QString& path) override;
    FileChunkStream readContents(const QString& path) override;
    FileWriterPtr makeWriter(const QString& path) override;
    FileWriterPtr makeSizedWriter(const QString& path, std::optional<qint64> expectedSize) override;
    std::optional<qint64> availableCapacity(const QString& path) override;
    bool isReadOnly(const QString& path) override;
    [[nodiscard]] std::optional<QUrl> url(const QString& path) const override;
    std::optional<QString> contentType(const QString& path) override;
    FileItemBatchStream searchItems(const QString& folderPath) override;

    using FileSystemProvider::copyItem;
    using FileSystemProvider::moveItem;

private:
    FileTag m_tag;
    std::shared_ptr<LocalFileSystemProvider> m_localProvider;
    std::shared_ptr<FolderIndexContents> m_index;
    bool m_isLocal;
    bool m_supportsTrash;
};

} // namespace Pallesk
