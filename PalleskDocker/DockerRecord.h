#pragma once

#include "DockerEngineRecords.h"
#include "FileItem.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace Pallesk {

// The four folders of the Docker tree, in the order the root lists them.
enum class DockerCategory { images, containers, volumes, buildCache };

namespace DockerCategories {
[[nodiscard]] QList<DockerCategory> all();
// "Images", "Containers", "Volumes", "Build Cache".
[[nodiscard]] QString title(DockerCategory category);
// "/" and the title.
[[nodiscard]] QString folderPath(DockerCategory category);
[[nodiscard]] QString symbolName(DockerCategory category);
// The type= value of the category's disk-usage request.
[[nodiscard]] QString usageType(DockerCategory category);
// The category whose folder path is exactly the text; none otherwise, the root included.
[[nodiscard]] std::optional<DockerCategory> ofFolderPath(const QString& path);
// The folder item of the category (no engine needed).
[[nodiscard]] FileItem folderItem(DockerCategory category);
} // namespace DockerCategories

// One engine object and the item shown for it.
struct DockerRecord {
    std::variant<DockerImage, DockerContainer, DockerVolume, DockerBuildCacheRecord> kind;
    FileItem item;
    std::optional<QDateTime> createdAt;

    [[nodiscard]] static DockerRecord image(const DockerImage& image);
    [[nodiscard]] static DockerRecord container(const DockerContainer& container);
    [[nodiscard]] static DockerRecord volume(const DockerVolume& volume);
    [[nodiscard]] static DockerRecord buildCache(const DockerBuildCacheRecord& record);

    // The records of the category's list in the answer, in the engine's order, each path once (the first
    // object for it); objects whose name cannot be one path component are left out.
    [[nodiscard]] static QList<DockerRecord> records(DockerCategory category, const DockerSystemUsage& usage);
};

} // namespace Pallesk
