#pragma once

#include "DeletionNaming.h"
#include "DockerContainerLogs.h"
#include "DockerEngine.h"
#include "DockerRecord.h"
#include "FileSystemProvider.h"

namespace Pallesk {

// The Docker engine's objects as a read-only tree two levels deep: the root "Docker" holds Images,
// Containers, Volumes and Build Cache, each listing its objects as plain items with size, date, kind and
// state. Objects can be inspected and removed and containers started, stopped and restarted; every other
// change throws DockerError::notSupported before any request. Nothing is cached: every call asks the engine.
class DockerFileSystemProvider final : public FileSystemProvider,
                                       public FolderSizeReporting,
                                       public DeletionNaming {
public:
    enum class ContainerAction { start, stop, restart };

    explicit DockerFileSystemProvider(DockerEngine engine) : m_engine(std::move(engine)) {}

    static constexpr const char* rootSymbolName = "cube.transparent";

    [[nodiscard]] const DockerEngine& engine() const { return m_engine; }

    [[nodiscard]] QString id() const override { return QStringLiteral("docker"); }
    [[nodiscard]] QString displayName() const override { return QStringLiteral("Docker"); }
    [[nodiscard]] QString rootPath() const override { return QStringLiteral("/"); }
    [[nodiscard]] bool isLocal() const override { return false; }
    [[nodiscard]] bool supportsTrash() const override { return false; }
    [[nodiscard]] bool listsManagedObjects() const override { return true; }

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
    // An image's tags, in the order deleteItem removes them; any other object's name.
    [[nodiscard]] QStringList namesRemovedByDeleting(const QString& path) override;
    FileChunkStream readContents(const QString& path) override;
    FileWriterPtr makeWriter(const QString& path) override;
    FileWriterPtr makeSizedWriter(const QString& path, std::optional<qint64> expectedSize) override;
    [[nodiscard]] ListColumnTitles listColumnTitles(const QString& folderPath) const override;
    [[nodiscard]] QString copyablePath(const FileItem& item) const override;

    FolderSizes folderSizes(const QString& folderPath) override;

    // The icon of a Docker folder: the root's, a category's, none for an object.
    [[nodiscard]] static std::optional<QString> symbolName(const QString& folderPath);
    [[nodiscard]] static bool isContainer(const FileItem& item);
    [[nodiscard]] static bool isRunningContainer(const FileItem& item);
    [[nodiscard]] static QString actionName(ContainerAction action);
    // POSTs the action to the container at the path; 2xx and 304 succeed.
    void perform(ContainerAction action, const QString& path);
    // A new log reader for the container at the path (one lookup, nothing read yet); notFound for any other
    // path. Every call makes a fresh reader.
    [[nodiscard]] std::shared_ptr<DockerContainerLogs> containerLogs(const QString& path) const;
    // The record behind an object path; notFound for any other path or an object the engine no longer lists.
    [[nodiscard]] DockerRecord record(const QString& path) const;
    [[nodiscard]] FileItem rootItem() const;

private:
    [[nodiscard]] QList<FileAttribute> imageAttributes(const DockerImage& image) const;
    [[nodiscard]] QList<FileAttribute> containerAttributes(const DockerContainer& container) const;
    [[nodiscard]] QList<FileAttribute> volumeAttributes(const DockerVolume& volume) const;
    [[nodiscard]] static QList<FileAttribute> buildCacheAttributes(const DockerBuildCacheRecord& record);
    void removeBuildCache(const DockerBuildCacheRecord& record, const QString& name) const;

    DockerEngine m_engine;
};

// The text lines of a container's published ports: "localhost:HOST → PORT" per distinct host port, the bare
// container port where nothing is published; ports and host ports sorted as text.
[[nodiscard]] QStringList
dockerPortLines(const QMap<QString, std::optional<QList<DockerPortBinding>>>& ports);

} // namespace Pallesk
