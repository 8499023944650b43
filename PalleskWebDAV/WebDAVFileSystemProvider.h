#pragma once

#include "AdjustableStreams.h"
#include "FileSystemProvider.h"
#include "ListingProgress.h"
#include "WebDAVClient.h"
#include "WebDAVDestination.h"
#include "WebDAVMultistatusParser.h"

namespace Pallesk {

// A WebDAV server as a file source: listings and lookups are PROPFINDs, folders are made with MKCOL, copies
// and moves run on the server (COPY and MOVE, never replacing), contents come through WebDAVFileReader and
// go up through WebDAVFileWriter. Path "/" is the collection at the destination's address.
//
// Listings show only the listed folder's own children (WebDAVClient::childPath). A server carries on with a
// COPY or MOVE whose client left, so both run to the server's answer even when the job is cancelled. A copy
// then stands or is gone: one that the job cancelled, that failed on the server (5xx, or a 207 of failed
// members) or that was cut off is deleted again, and when that fails the error says what may be left. The
// destination is checked first, so only an item the copy made is ever deleted. A move the server made is
// reported as made.
class WebDAVFileSystemProvider final : public FileSystemProvider, public AdjustableStreams {
public:
    // Probes the server, builds the client and checks address and login with a PROPFIND of the base:
    // invalidAddress for an address that is no http or https URL, authenticationFailed for a refused login,
    // notWebDAV for any answer but 207; transport failures are the HTTP client's errors.
    [[nodiscard]] static std::shared_ptr<WebDAVFileSystemProvider>
    connect(const WebDAVDestination& destination, const std::optional<QString>& password,
            const std::optional<QString>& displayName = std::nullopt);

    [[nodiscard]] QString id() const override { return m_id; }
    [[nodiscard]] QString displayName() const override { return m_displayName; }
    [[nodiscard]] QString rootPath() const override { return QStringLiteral("/"); }
    [[nodiscard]] bool isLocal() const override { return false; }
    [[nodiscard]] bool supportsTrash() const override { return false; }
    // Files in flight at once: concurrent requests on the client's one HTTP session.
    [[nodiscard]] size_t simultaneousStreams() const override { return streamLimit(); }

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
    FileWriterPtr makeSizedWriter(const QString& path, std::optional<qint64> expectedSize) override;
    std::optional<qint64> availableCapacity(const QString& path) override;
    [[nodiscard]] std::optional<QUrl> url(const QString& path) const override;
    std::optional<QString> contentType(const QString& path) override;
    // One conditional PUT ("If-None-Match: *"): the server refuses it with 412 when any resource has the
    // name. How exclusive that is depends on the server: apache2 checks before it stores, not atomically.
    void createEmptyFile(const QString& path) override;

    [[nodiscard]] const WebDAVClientPtr& client() const { return m_client; }
    // The most items one folder's listing takes (ListingProgress::mostItems; tests lower it). A listing's
    // answer may hold 2 KiB for each.
    void setListedItemsLimit(qint64 limit) { m_listedItemsLimit = limit; }

    // The item a resource stands for at a provider path.
    [[nodiscard]] FileItem fileItem(const WebDAVResource& resource, const QString& path) const;

    using FileSystemProvider::copyItem;
    using FileSystemProvider::moveItem;

private:
    WebDAVFileSystemProvider(QString id, QString displayName, WebDAVClientPtr client);

    // One PROPFIND; none when a file-form request was redirected (a folder addressed without its "/"). Any
    // other success but 207 is notWebDAV, and a 207 whose body is no readable multistatus operationFailed.
    // With a sink the resources go there as they arrive and the list is empty.
    std::optional<QList<WebDAVResource>> propfind(const QString& path, bool isFolder, const QByteArray& depth,
                                                  const char* properties,
                                                  const WebDAVMultistatusParser::ResourceSink& sink = {});
    struct Lookup {
        FileItem item;
        WebDAVResource resource;
    };
    Lookup lookup(const QString& path);
    // Refuses a taken name before MKCOL or the empty PUT: some servers (rclone's) answer MKCOL on a folder
    // with success and ignore "If-None-Match: *", emptying the file there. Any failure of the lookup leaves
    // the decision to the request itself.
    void refuseTakenName(const QString& path);
    // How a COPY or MOVE ended: its status, or the transport failure that cut it off; and whether the job
    // was cancelled while it ran.
    struct ServerOutcome {
        std::optional<int> statusCode;
        std::exception_ptr failure;
        bool cancelled = false;
    };
    ServerOutcome transfer(const QByteArray& method, const FileItem& source, const QString& destinationPath);
    // Deletes what a COPY made at the destination; false when it may still be there.
    bool removeCopy(const FileItem& source, const QString& destinationPath);

    QString m_id;
    QString m_displayName;
    WebDAVClientPtr m_client;
    qint64 m_listedItemsLimit = ListingProgress::mostItems;
};

} // namespace Pallesk
