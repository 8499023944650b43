#pragma once

#include "AdjustableStreams.h"
#include "FileSystemProvider.h"
#include "FolderWalkStep.h"
#include "SFTPConnection.h"
#include "SFTPSessionPool.h"
#include "SSHDestination.h"
#include "SSHTerminalAccess.h"
#include "ShellScriptResult.h"

#include <memory>

namespace Pallesk {

struct SSHPrompting;

// The provider of one SFTP server, reached through the system's ssh. Every operation is a short series of
// SFTP requests on the one connection that all holders of the provider share.
class SFTPFileSystemProvider final : public FileSystemProvider,
                                     public SSHTerminalAccess,
                                     public AdjustableStreams {
public:
    // Length of every READ and the largest WRITE.
    static constexpr quint32 chunkLength = 261120;
    static constexpr int readWindow = 8;
    // Sessions that file streams may use at once, the main one included (never more than the streams).
    static constexpr size_t maximumSessions = 4;

    // Starts ssh with the SFTP subsystem, performs the handshake and asks for the home folder. With a
    // prompting, ssh's questions are answered through a prompt server that lives only while this runs.
    // Throws SFTPConnectionError, SFTPProtocolError, the prompt server's or the launch error unchanged.
    [[nodiscard]] static std::shared_ptr<SFTPFileSystemProvider> connect(const SSHDestination& destination,
                                                                         const SSHPrompting* prompting);
    // A provider over a connection that is already open (the home folder is asked for here).
    [[nodiscard]] static std::shared_ptr<SFTPFileSystemProvider>
    open(std::shared_ptr<SFTPConnection> connection, std::optional<SSHDestination> destination);

    [[nodiscard]] QString id() const override { return m_id; }
    [[nodiscard]] QString displayName() const override { return m_displayName; }
    [[nodiscard]] QString rootPath() const override { return QStringLiteral("/"); }
    [[nodiscard]] QString homePath() const override { return m_homePath; }
    [[nodiscard]] bool isLocal() const override { return false; }
    [[nodiscard]] bool supportsTrash() const override { return false; }
    [[nodiscard]] const std::optional<SSHDestination>& destination() const { return m_destination; }
    [[nodiscard]] const std::shared_ptr<SFTPConnection>& connection() const { return m_connection; }
    // The sessions open for file streams, the main one included.
    [[nodiscard]] size_t sessionCount() const { return m_sessions->sessionCount(); }

    QList<FileItem> contentsOfFolder(const QString& path) override;
    FileItem item(const QString& path) override;
    FileDetails details(const QString& path) override;
    void createFolder(const QString& path) override;
    // Opened with CREAT|EXCL, so the server refuses any name already taken instead of replacing it.
    void createEmptyFile(const QString& path) override;
    void copyItem(const QString& sourcePath, const QString& destinationPath,
                  const CopyProgressCallback& progress) override;
    void moveItem(const QString& sourcePath, const QString& destinationPath,
                  const CopyProgressCallback& progress) override;
    QString moveToTrash(const QString& path) override;
    void deleteItem(const QString& path) override;
    FileChunkStream readContents(const QString& path) override;
    FileWriterPtr makeWriter(const QString& path) override;
    std::optional<qint64> availableCapacity(const QString& path) override;
    void disconnect() override;
    // ssh ended (the server closed the session, or disconnect ran).
    [[nodiscard]] bool hasEndedConnection() const override;
    [[nodiscard]] std::optional<QUrl> url(const QString& path) const override;
    // Files in flight at once: the first on the main session, others on sessions of their own
    // (SFTPSessionPool) where ssh can log in again without asking.
    [[nodiscard]] size_t simultaneousStreams() const override { return streamLimit(); }

    [[nodiscard]] std::optional<QString> sshTerminalHost() const override;
    [[nodiscard]] QStringList sshTerminalArguments(const QString& remoteCommand) const override;

    // Runs a POSIX sh script on the server (ssh ... sh -s), its text on standard input, which stays open
    // until the script ends; cancelling the current job closes it and ends ssh 10 seconds later.
    ShellScriptResult runShellScript(const QString& script, const SSHPrompting* prompting);

    // The items of a folder, with one STAT per symbolic link; names that cannot be path components are left
    // out. Past the bound of listed items it fails with ListingProgress::tooManyItems.
    QList<FileItem> listItems(const QString& folderPath);
    // Any failure as the provider reports it, for the path the operation names.
    [[noreturn]] static void throwProviderError(std::exception_ptr error, const QString& path);

    // The most entries one folder's listing takes (ListingProgress::mostItems; tests lower it).
    void setListedItemsLimit(qint64 limit) { m_listedItemsLimit = limit; }

    // The length of each READ (tests raise it above the server's limit to get short replies).
    void setReadLength(quint32 length) { m_readLength = length; }
    [[nodiscard]] quint32 readLength() const { return m_readLength; }

private:
    SFTPFileSystemProvider() = default;

    // A link's kind is its target's (a STAT) unless looksThroughLinks is false, when it is no folder.
    FileItem makeItem(const QString& path, const QString& name, const SFTPAttributes& attributes,
                      bool looksThroughLinks = true);
    SFTPAttributes lstat(const QString& path);
    std::optional<SFTPAttributes> statIfPossible(const QString& path);
    void makeFolderRequest(const QString& path);
    // Version 3 has no status for a taken name: a plain failure where the name now exists is that. Throws
    // alreadyExists for the path when the answer is such a failure and the name exists, the failure itself
    // when it does not; any other answer returns.
    void throwIfNameTaken(const SFTPResponse& response, const QString& path);
    // Refuses a name that is taken before a RENAME, an exclusive OPEN or a MKDIR is sent: some servers
    // (rclone's) answer those with success and replace, or truncate, the item that has the name. Any failure
    // of the lookup leaves the decision to the request itself.
    void refuseTakenName(const QString& path);
    // The walks of deletion and copying enter folders through FolderWalkStep (parent: absent at the top).
    void removeRecursively(const QString& path, const FolderWalkStep::Ptr& parent);
    void copyEntry(const FileItem& item, const QString& targetPath, const FolderWalkStep::Ptr& parent,
                   CopyProgress& progress, const CopyProgressCallback& callback);
    void copyFolder(const FileItem& source, const QString& target, CopyProgress& progress,
                    const CopyProgressCallback& callback);
    QByteArray openFile(const QString& path, quint32 flags);
    static QByteArray openFile(SFTPConnection& connection, const QString& path, quint32 flags);
    // The session for one more file stream (readers and writers), held while the stream lives.
    std::shared_ptr<SFTPSessionPool::Lease> leaseSession();

    QString m_id;
    QString m_displayName;
    QString m_homePath;
    std::optional<SSHDestination> m_destination;
    std::shared_ptr<SFTPConnection> m_connection;
    std::shared_ptr<SFTPSessionPool> m_sessions;
    quint32 m_readLength = chunkLength;
    qint64 m_listedItemsLimit = ListingProgress::mostItems;
};

} // namespace Pallesk
