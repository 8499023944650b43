#pragma once

#include "FileSystemProvider.h"
#include "FileSystemProviderError.h"

#include <QHash>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>

namespace Pallesk::Testing {

// A small provider over a tree of items kept in memory (listed in the order added), for tests of logic
// written against the provider interface. Only listing, lookup and folder creation work; every other
// operation fails with operationFailed. Failures can be planted per path, and a hook runs before every
// listing.
class InMemoryProvider : public FileSystemProvider {
public:
    InMemoryProvider();

    // Adds a file or folder (and any missing parent folders) and answers its item.
    FileItem addFile(const QString& path, qint64 size = 0);
    FileItem addFolder(const QString& path);
    // Adds a fully described item; its parent folders are created when missing.
    void addItem(const FileItem& item);
    // Makes every call for the path (listing and lookup) throw the error.
    void failPath(const QString& path, const FileSystemProviderError& error);
    // Runs before each listing with the folder's path (from the walking thread).
    void setListingHook(std::function<void(const QString&)> hook);

    // Folders listed so far, in order.
    [[nodiscard]] QStringList listedFolders() const;

    QString id() const override { return QStringLiteral("memory"); }
    QString displayName() const override { return QStringLiteral("Memory"); }
    QString rootPath() const override { return QStringLiteral("/"); }
    bool isLocal() const override { return false; }
    bool supportsTrash() const override { return false; }

    QList<FileItem> contentsOfFolder(const QString& path) override;
    FileItem item(const QString& path) override;
    FileDetails details(const QString& path) override;
    void createFolder(const QString& path) override;
    void copyItem(const QString& sourcePath, const QString& destinationPath,
                  const CopyProgressCallback& progress) override;
    void moveItem(const QString& sourcePath, const QString& destinationPath,
                  const CopyProgressCallback& progress) override;
    QString moveToTrash(const QString& path) override;
    void deleteItem(const QString& path) override;
    FileChunkStream readContents(const QString& path) override;
    FileWriterPtr makeWriter(const QString& path) override;

    using FileSystemProvider::copyItem;
    using FileSystemProvider::moveItem;

private:
    void throwIfPlanted(const QString& path) const;
    void insertLocked(const FileItem& item);
    [[noreturn]] static void unsupported(const QString& path);

    mutable std::mutex m_mutex;
    QHash<QString, FileItem> m_items;
    QStringList m_order; // paths in the order added, which is the listing order
    QHash<QString, FileSystemProviderError> m_failures;
    QStringList m_listed;
    std::function<void(const QString&)> m_listingHook;
};

// An item of the given path, named after its last component.
[[nodiscard]] FileItem makeItem(const QString& path, bool isDirectory = false);

} // namespace Pallesk::Testing
