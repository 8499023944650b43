#pragma once

#include "FileSystemProvider.h"

#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

namespace Pallesk::Testing {

// A real provider over local folders, with an id of the test's choosing (two instances with different ids
// are two file systems to the engine), a chunk size of its choosing, and failures injected on request. With
// a root folder, provider paths lie below it ("/a" is root + "/a"), so two instances can hold the same paths
// as two servers would.
class DirectoryTestProvider : public FileSystemProvider {
public:
    enum class Operation { item, list, createFolder, copy, move, remove, read, makeWriter, write, finish };
    // Called before each operation with its path; throwing makes the operation fail.
    using Fault = std::function<void(Operation, const QString& path)>;

    explicit DirectoryTestProvider(QString id, QString rootFolder = {}, bool isLocal = true,
                                   qint64 chunkSize = 1024 * 1024);

    void setFault(Fault fault);
    // How many files the engine may stream at once (one unless set).
    void setSimultaneousStreams(size_t streams) { m_streams = streams; }
    [[nodiscard]] size_t simultaneousStreams() const override { return m_streams; }
    // Operations of a kind performed so far (for checking which road the engine took).
    [[nodiscard]] int count(Operation operation) const;
    [[nodiscard]] int cancelledWriters() const { return m_cancelledWriters; }

    [[nodiscard]] QString id() const override { return m_id; }
    [[nodiscard]] QString displayName() const override { return QStringLiteral("Test ") + m_id; }
    [[nodiscard]] QString rootPath() const override { return QStringLiteral("/"); }
    [[nodiscard]] bool isLocal() const override { return m_isLocal; }
    [[nodiscard]] bool supportsTrash() const override { return false; }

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

    void checkFault(Operation operation, const QString& path);
    void noteCancelledWriter() { ++m_cancelledWriters; }
    // The local path of a provider path.
    [[nodiscard]] QByteArray local(const QString& path) const;

private:
    void copyTree(const QString& sourcePath, const QString& destinationPath, CopyProgress& done,
                  const CopyProgressCallback& progress);

    QString m_id;
    QString m_rootFolder;
    bool m_isLocal;
    qint64 m_chunkSize;
    mutable std::mutex m_mutex;
    Fault m_fault;
    QHash<int, int> m_counts;
    std::atomic<int> m_cancelledWriters{0};
    std::atomic<size_t> m_streams{1};
};

// A source that writes its items out to local files itself (as an archive does). Made without a root folder,
// so that its paths are local paths too.
class ExportingTestProvider final : public DirectoryTestProvider, public LocalExporting {
public:
    using DirectoryTestProvider::DirectoryTestProvider;

    void exportItem(const QString& itemPath, const QString& localDestinationPath,
                    const CopyProgressCallback& progress) override;
    [[nodiscard]] int exports() const { return m_exports; }

private:
    std::atomic<int> m_exports{0};
};

} // namespace Pallesk::Testing
