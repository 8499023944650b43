#pragma once

#include "FileSystemProvider.h"
#include "FileSystemProviderError.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace Pallesk::Testing {

// A provider whose listings and content-type lookups wait until the test answers them, so a test decides
// when (and in which order) results arrive; tests wait for requests with the event loop running. Requests are answered by path; a cancelled job's request ends with
// CancellationError unless the provider is told to ignore cancellation.
class DeferredProvider : public FileSystemProvider {
public:
    explicit DeferredProvider(QString id = QStringLiteral("deferred"), bool isLocal = false);
    ~DeferredProvider() override;

    // Settings read by the pane.
    bool ignoresCancellation = false;
    bool managed = false;
    bool readOnly = false;
    QString root = QStringLiteral("/");
    QString name = QStringLiteral("Deferred");
    std::optional<QString> statusColumnTitle;
    QStringList forbiddenFolders;

    [[nodiscard]] QString id() const override { return m_id; }
    [[nodiscard]] QString displayName() const override { return name; }
    [[nodiscard]] QString rootPath() const override { return root; }
    [[nodiscard]] bool isLocal() const override { return m_isLocal; }
    [[nodiscard]] bool supportsTrash() const override { return false; }
    [[nodiscard]] bool listsManagedObjects() const override { return managed; }
    [[nodiscard]] bool forbidsFiles(const QString& folderPath) const override;
    [[nodiscard]] ListColumnTitles listColumnTitles(const QString& folderPath) const override;
    bool isReadOnly(const QString& path) override;
    std::optional<qint64> availableCapacity(const QString& path) override;
    std::optional<QString> contentType(const QString& path) override;

    QList<FileItem> contentsOfFolder(const QString& path) override;
    FileItem item(const QString& path) override;
    FileDetails details(const QString& path) override;
    void createFolder(const QString& path) override;
    void copyItem(const QString&, const QString&, const CopyProgressCallback&) override;
    void moveItem(const QString&, const QString&, const CopyProgressCallback&) override;
    QString moveToTrash(const QString& path) override;
    void deleteItem(const QString& path) override;
    FileChunkStream readContents(const QString& path) override;
    FileWriterPtr makeWriter(const QString& path) override;

    // Listings.
    void completeListing(const QString& path, const QList<FileItem>& items);
    void failListing(const QString& path, std::exception_ptr error);
    [[nodiscard]] QStringList pendingListings() const;
    [[nodiscard]] QStringList listingRequests() const;
    [[nodiscard]] int cancelledListings() const;

    // Content types.
    void answerContentType(const QString& path, std::optional<QString> type);
    [[nodiscard]] QStringList pendingContentTypes() const;
    [[nodiscard]] QStringList contentTypeRequests() const;

    // Free space answered by availableCapacity.
    void setCapacity(std::optional<qint64> capacity);

private:
    struct Request {
        QString path;
        bool answered = false;
        bool cancelled = false;
        QList<FileItem> items;
        std::optional<QString> type;
        std::exception_ptr error;
    };
    using RequestPtr = std::shared_ptr<Request>;

    void waitFor(const RequestPtr& request, QList<RequestPtr>& queue, QStringList& log);

    QString m_id;
    bool m_isLocal;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QList<RequestPtr> m_listings;
    QList<RequestPtr> m_contentTypes;
    QStringList m_listingRequests;
    QStringList m_contentTypeRequests;
    int m_cancelledListings = 0;
    std::optional<qint64> m_capacity;
};

// A folder or file record with the fields a pane reads.
FileItem folderItem(const QString& path);
FileItem fileItem(const QString& path, std::optional<qint64> size = 1);

} // namespace Pallesk::Testing
