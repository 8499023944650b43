#pragma once

#include "ChannelStream.h"
#include "CopyProgress.h"
#include "FileDetails.h"
#include "FileItem.h"
#include "FileWriter.h"
#include "FolderSizes.h"
#include "ListColumnTitles.h"
#include "PullStream.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace Pallesk {

using FileChunkStream = PullStreamPtr<QByteArray>;
using FileItemBatchStream = PullStreamPtr<QList<FileItem>>;

// The one interface through which the program browses and changes any source of files. Held as
// std::shared_ptr: copies share one file system. Every function may be called from many threads at once and
// none may run on the main thread; blocking functions throw FileSystemProviderError (or CancellationError
// when the current job was cancelled). Non-pure virtuals are the neutral answers that a provider without
// its own version gives.
class FileSystemProvider : public std::enable_shared_from_this<FileSystemProvider> {
public:
    virtual ~FileSystemProvider() = default;

    // Identity: two providers with equal ids are the same file system.
    [[nodiscard]] virtual QString id() const = 0;
    [[nodiscard]] virtual QString displayName() const = 0;
    [[nodiscard]] virtual QString rootPath() const = 0;
    [[nodiscard]] virtual QString homePath() const { return rootPath(); }
    [[nodiscard]] virtual bool isLocal() const = 0;
    [[nodiscard]] virtual bool supportsTrash() const = 0;

    // Every entry of the folder, hidden ones included, in any order. notFound for a missing folder.
    virtual QList<FileItem> contentsOfFolder(const QString& path) = 0;
    // The entry at the path; a missing entry must fail with notFound.
    virtual FileItem item(const QString& path) = 0;
    virtual FileDetails details(const QString& path) = 0;
    // One folder at the full path; the parent must exist.
    virtual void createFolder(const QString& path) = 0;
    // createFolder for a caller that made the parent itself, empty, and put nothing of this name into it:
    // only another client can have taken the name since. A provider whose check for the name costs requests
    // of their own may leave it out; by default, createFolder.
    virtual void createFolderInFolderItMade(const QString& path);
    // An empty file at the full path, never replacing: alreadyExists when any item has the name. By default
    // the name is probed and then written, which a provider that can create exclusively improves on.
    virtual void createEmptyFile(const QString& path);
    // Copies inside this provider to a destination that does not exist yet, reporting cumulative progress.
    virtual void copyItem(const QString& sourcePath, const QString& destinationPath,
                          const CopyProgressCallback& progress) = 0;
    virtual void moveItem(const QString& sourcePath, const QString& destinationPath,
                          const CopyProgressCallback& progress) = 0;
    virtual bool areOnDifferentVolumes(const QString& path, const QString& otherPath);
    // Whether two paths name one item (the same entry of the same folder), also when they are written
    // differently, through links to folders say. By default, whether their normalised texts are equal.
    virtual bool isSameItem(const QString& path, const QString& otherPath);
    // Answers the item's path inside the Trash.
    virtual QString moveToTrash(const QString& path) = 0;
    virtual void deleteItem(const QString& path) = 0;
    // Opens the file (failing here when it cannot) and answers its bytes as consecutive chunks.
    virtual FileChunkStream readContents(const QString& path) = 0;
    virtual FileWriterPtr makeWriter(const QString& path) = 0;
    virtual FileWriterPtr makeSizedWriter(const QString& path, std::optional<qint64> expectedSize);
    virtual std::optional<qint64> availableCapacity(const QString& path);
    virtual void disconnect();
    // Whether the provider's connection ended for good (the server closed it, or disconnect ran), so that
    // every later operation fails and only a new connection reaches the server. Answers at once, on any
    // thread, the main thread included. A provider that connects per request never ends.
    [[nodiscard]] virtual bool hasEndedConnection() const;
    virtual bool isReadOnly(const QString& path);
    // The characters besides "/" and NUL that names in the folder may not hold (a FAT or exFAT disk refuses
    // more); empty where the file system takes every other.
    virtual QString refusedNameCharacters(const QString& folderPath);
    [[nodiscard]] virtual std::optional<QUrl> url(const QString& path) const;
    virtual std::optional<QString> contentType(const QString& path);
    [[nodiscard]] virtual bool forbidsFiles(const QString& folderPath) const;
    [[nodiscard]] virtual bool listsManagedObjects() const;
    [[nodiscard]] virtual ListColumnTitles listColumnTitles(const QString& folderPath) const;
    [[nodiscard]] virtual QString copyablePath(const FileItem& item) const;
    // How many files a transfer may stream from or to this provider at once (one folder's files each). One
    // unless the provider gains from more and takes them without strain.
    [[nodiscard]] virtual size_t simultaneousStreams() const;
    // Answers at once a stream of batches covering every visible item below the folder. Destroying the
    // stream cancels the walk.
    virtual FileItemBatchStream searchItems(const QString& folderPath);

    // Shared operations (not overridden).
    void copyItem(const QString& sourcePath, const QString& destinationPath);
    void moveItem(const QString& sourcePath, const QString& destinationPath);
    // item(), with notFound (whatever its path) answered as absent; other errors pass on.
    std::optional<FileItem> existingItem(const QString& path);
    // The breadth-first walk over contentsOfFolder that searchItems runs unless a provider has its own. The
    // walk keeps the provider alive, so the provider must be held by a std::shared_ptr.
    FileItemBatchStream defaultSearchItems(const QString& folderPath);
};

using FileSystemProviderPtr = std::shared_ptr<FileSystemProvider>;

// The walk behind defaultSearchItems, given a lister and a batch sink: pending folders breadth-first, hidden
// items neither delivered nor entered, links and packages delivered but not entered, an unreadable folder
// below the start skipped, the start's failure thrown. Checks cancellation before each listing. Folders are
// entered through FolderWalkStep: one listed inside itself, or too deep, ends the walk with its error.
void walkItems(const QString& startFolder, const std::function<QList<FileItem>(const QString&)>& list,
               const std::function<void(QList<FileItem>)>& sink);
// How many folders' batches a search walk lists ahead of its consumer before it waits.
inline constexpr std::size_t searchBatchesAhead = 4;

// A provider whose objects have sizes that no walk of files can measure reports them itself.
class FolderSizeReporting {
public:
    virtual ~FolderSizeReporting() = default;
    virtual FolderSizes folderSizes(const QString& folderPath) = 0;
};

// What a transfer inside one provider will carry of an item: bytes and files (every name that is not a
// folder counts one file).
struct TransferMeasure {
    qint64 bytes = 0;
    qint64 files = 0;
};

// A provider whose own copies carry some data once where a walk of its listings would count it more often
// (a file with several hard links inside the item) measures items for its own transfers itself.
class TransferMeasuring {
public:
    virtual ~TransferMeasuring() = default;
    virtual TransferMeasure measureForTransfer(const QString& path) = 0;
};

// A provider that writes one item out to a local file itself (the transfer engine uses it for copies into
// local folders instead of reading chunks).
class LocalExporting {
public:
    virtual ~LocalExporting() = default;
    virtual void exportItem(const QString& itemPath, const QString& localDestinationPath,
                            const CopyProgressCallback& progress) = 0;
};

} // namespace Pallesk
