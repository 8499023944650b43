#pragma once

#include "AdjustableStreams.h"
#include "FTPClient.h"
#include "FTPDestination.h"
#include "FTPListingParser.h"
#include "FileSystemProvider.h"
#include "FolderWalkStep.h"
#include "LeftTemporaryStore.h"
#include "ListingProgress.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace Pallesk {

// A saved FTP or FTPS server as a file source. Everything about items comes from folder listings (an item is
// looked up by listing its parent; a symbolic link is classified by asking for its size); commands carry
// paths that pass commandPath, libcurl URLs carry the rest. Copies inside the server download and upload
// again (a folder is built under a hidden name and takes its name when whole), moves are RNFR/RNTO, and
// there is no Trash.
class FTPFileSystemProvider final : public FileSystemProvider, public AdjustableStreams {
public:
    // Logs in once and learns the login folder. FTPError on failure: untrustedCertificate (with the server's
    // certificate, read anonymously) when the certificate fails the system's trust or the pinned key.
    [[nodiscard]] static std::shared_ptr<FTPFileSystemProvider>
    connect(const FTPDestination& destination, const std::optional<QString>& password,
            const std::optional<QString>& displayName);

    [[nodiscard]] QString id() const override;
    [[nodiscard]] QString displayName() const override { return m_displayName; }
    [[nodiscard]] QString rootPath() const override { return QStringLiteral("/"); }
    [[nodiscard]] QString homePath() const override { return m_homePath; }
    [[nodiscard]] bool isLocal() const override { return false; }
    [[nodiscard]] bool supportsTrash() const override { return false; }

    QList<FileItem> contentsOfFolder(const QString& path) override;
    FileItem item(const QString& path) override;
    FileDetails details(const QString& path) override;
    void createFolder(const QString& path) override;
    // Plain FTP has no exclusive create: the name is probed and the file made with an append of nothing,
    // which never truncates a file that took the name in between (see the definition).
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
    [[nodiscard]] std::optional<QUrl> url(const QString& path) const override;
    // Files in flight at once, each on a control connection of its own: the saved count, never more than
    // the server was found to allow.
    [[nodiscard]] size_t simultaneousStreams() const override;

    using FileSystemProvider::copyItem;
    using FileSystemProvider::moveItem;

    // Building blocks of the operations.
    // Sends the command lines in one request after login; failures name errorPath.
    void runCommands(const QStringList& commands, const QString& errorPath);
    // The folder's entries from the first listing command that works (remembered by the client), with names
    // that cannot be a path component left out, handed to take one by one as the listing arrives (on the
    // request's thread while the caller waits): a large folder is never held as text or as entries. Past the
    // bound of listed items it fails with ListingProgress::tooManyItems.
    using EntryTaker = std::function<void(FTPEntry&&)>;
    void listEntries(const QString& folderPath, const EntryTaker& take);
    // The entry of that name in the folder, if listed.
    std::optional<FTPEntry> listedEntry(const QString& folderPath, const QString& name);
    struct LookUp {
        FileItem item;
        std::optional<FTPEntry> entry; // absent for the root
    };
    LookUp lookUp(const QString& path);
    // When a listed item last changed, to the second where the server tells (MLSD, or MDTM for a file of a
    // listing that gives minutes), else the minute (or day) the listing gives.
    [[nodiscard]] std::optional<LeftTemporaryStore::ModificationSpan> modificationSpan(const FileItem& item);

    [[nodiscard]] const FTPClientPtr& client() const { return m_client; }
    // The most entries one folder's listing takes (ListingProgress::mostItems; tests lower it).
    void setListedItemsLimit(qint64 limit) { m_listedItemsLimit = limit; }
    // How many symbolic links of one listing are probed.
    static constexpr int probedLinksPerListing = 32;

private:
    FTPFileSystemProvider() = default;

    [[noreturn]] void throwMapped(const FTPRequestFailure& failure, const QString& path) const;
    void resolveLinks(QList<FTPEntry>& entries, const QString& folderPath, int limit);
    [[nodiscard]] FileItem makeFileItem(const FTPEntry& entry, const QString& folderPath) const;
    void copyFolder(const FileItem& source, const QString& target, CopyProgress& record,
                    const CopyProgressCallback& progress);
    // parent: the folder walked into, for a folder item.
    void copyTree(const FileItem& item, const QString& destinationPath, CopyProgress& record,
                  const CopyProgressCallback& progress, const FolderWalkStep::Ptr& parent = {});
    void copyFile(const FileItem& item, const QString& destinationPath, CopyProgress& record,
                  const CopyProgressCallback& progress);
    void deleteTree(const FileItem& item);
    // Deletes the folder and what it holds under a fresh cancellation; whether it did.
    bool deleteQuietly(const QString& folderPath);
    void refuseIntoItself(const QString& sourcePath, const QString& destinationPath,
                          const QString& reason) const;

    FTPClientPtr m_client;
    QString m_displayName;
    QString m_homePath;
    qint64 m_listedItemsLimit = ListingProgress::mostItems;
};

} // namespace Pallesk
