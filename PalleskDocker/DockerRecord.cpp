/*
 * Turns the engine's decoded disk-usage answer into the rows of the Docker tree. A folder's path
 * is built from its title, and every object path is built on a folder path, so listing, lookup and
 * object items agree on one spelling. Each factory keeps the engine object beside the file item
 * made from it; records() chooses the factory by category and then filters its results. Nothing
 * here contacts the engine or keeps state between calls.
 */
#include "DockerRecord.h"

#include "FileNaming.h"
#include "ProviderPath.h"

#include <QSet>
#include <QTimeZone>

namespace Pallesk {

namespace DockerCategories {

QList<DockerCategory> all()
{
    return {DockerCategory::images, DockerCategory::containers, DockerCategory::volumes,
            DockerCategory::buildCache};
}

// The title is also the folder's path component, so changing a text here changes the path of the
// folder and of every object in it.
QString title(DockerCategory category)
{
    switch (category) {
    case DockerCategory::images:
        return QStringLiteral("Images");
    case DockerCategory::containers:
        return QStringLiteral("Containers");
    case DockerCategory::volumes:
        return QStringLiteral("Volumes");
    case DockerCategory::buildCache:
        return QStringLiteral("Build Cache");
    }
    // Each enumerator returns inside the switch, so only a value outside the enumeration gets
    // here.
    return {};
}

QString folderPath(DockerCategory category)
{
    return ProviderPath::join(ProviderPath::root(), title(category));
}

QString symbolName(DockerCategory category)
{
    switch (category) {
    case DockerCategory::images:
        return QStringLiteral("square.stack.3d.up");
    case DockerCategory::containers:
        return QStringLiteral("shippingbox");
    case DockerCategory::volumes:
        return QStringLiteral("cylinder");
    case DockerCategory::buildCache:
        return QStringLiteral("hammer");
    }
    return {};
}

QString usageType(DockerCategory category)
{
    switch (category) {
    case DockerCategory::images:
        return QStringLiteral("image");
    case DockerCategory::containers:
        return QStringLiteral("container");
    case DockerCategory::volumes:
        return QStringLiteral("volume");
    case DockerCategory::buildCache:
        return QStringLiteral("build-cache");
    }
    return {};
}

// Scans all(), so a category missing from that list could not be found by its path.
std::optional<DockerCategory> ofFolderPath(const QString& path)
{
    for (const auto category : all())
        if (folderPath(category) == path)
            return category;
    return std::nullopt;
}

FileItem folderItem(DockerCategory category)
{
    FileItem item;
    item.path = folderPath(category);
    item.name = title(category);
    item.isDirectory = true;
    return item;
}

} // namespace DockerCategories

namespace {

// The component identifies the object within its folder, while the name is only what is shown.
// They differ for a tagged image: the path ends in a short identifier and the name can be
// "pallesk/tiny:1", whose slash could not be part of one component.
FileItem objectItem(DockerCategory category, const QString& component, const QString& name)
{
    FileItem item;
    item.path = ProviderPath::join(DockerCategories::folderPath(category), component);
    item.name = name;
    item.symbolName = DockerCategories::symbolName(category);
    return item;
}

QDateTime secondsDate(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

} // namespace

DockerRecord DockerRecord::image(const DockerImage& image)
{
    // The prefix goes before the cut, so the 12 characters all come from the digest:
    // "sha256:0123456789abcdef" gives "0123456789ab".
    QString shortID = image.id;
    shortID.remove(QStringLiteral("sha256:"));
    shortID.truncate(12);
    const QStringList tags = image.tags();
    // The path depends on the identifier alone, so it still finds the image after its first tag is
    // removed; just the shown name moves on to the next tag, or to the short identifier when no
    // tag is left.
    DockerRecord record{image,
                        objectItem(DockerCategory::images, shortID, tags.isEmpty() ? shortID : tags.first()),
                        secondsDate(image.createdAt)};
    record.item.modifiedAt = record.createdAt;
    record.item.sizeInBytes = image.sizeInBytes;
    record.item.kindDescription =
        tags.isEmpty() ? QStringLiteral("Image (untagged)") : QStringLiteral("Image");
    // A negative container count makes the image inactive, just as zero does.
    record.item.status = FileItemStatus{image.containerCount > 0, std::nullopt};
    return record;
}

DockerRecord DockerRecord::container(const DockerContainer& container)
{
    const QString name = container.name();
    DockerRecord record{container, objectItem(DockerCategory::containers, name, name),
                        secondsDate(container.createdAt)};
    record.item.modifiedAt = record.createdAt;
    // A container without a reported layer size shows 0 bytes, whereas a volume without usage data
    // keeps its size unset.
    record.item.sizeInBytes = container.writableLayerSizeInBytes.value_or(0);
    record.item.kindDescription = QStringLiteral("Container");
    const QString& state = container.state;
    // The comparison is case-sensitive and expects the engine's lower-case words. "exited" and
    // "created" are inactive, and so is an empty state.
    const bool isActive = state == QStringLiteral("running") || state == QStringLiteral("paused") ||
                          state == QStringLiteral("restarting");
    // Capitalises the first letter only: "running" becomes "Running". An empty state gives an
    // empty label.
    const QString label = state.isEmpty() ? QString() : state.left(1).toUpper() + state.mid(1);
    record.item.status = FileItemStatus{isActive, label};
    return record;
}

DockerRecord DockerRecord::volume(const DockerVolume& volume)
{
    DockerRecord record{volume, objectItem(DockerCategory::volumes, volume.name, volume.name),
                        parseDockerDate(volume.createdAt)};
    record.item.modifiedAt = record.createdAt;
    // A negative size or absent usage data leaves the item without a size, so that no negative
    // number enters a listing or a sum.
    if (volume.usageData && volume.usageData->sizeInBytes >= 0)
        record.item.sizeInBytes = volume.usageData->sizeInBytes;
    record.item.kindDescription = QStringLiteral("Volume");
    record.item.status =
        FileItemStatus{volume.usageData && volume.usageData->referenceCount > 0, std::nullopt};
    return record;
}

DockerRecord DockerRecord::buildCache(const DockerBuildCacheRecord& cache)
{
    DockerRecord record{
        cache, objectItem(DockerCategory::buildCache, cache.id, cache.description.value_or(cache.id)),
        parseDockerDate(cache.createdAt)};
    // The last use counts as the modification date; a record whose last use is missing or
    // unreadable falls back to its creation date.
    const auto lastUsed = parseDockerDate(cache.lastUsedAt);
    record.item.modifiedAt = lastUsed ? lastUsed : record.createdAt;
    record.item.sizeInBytes = cache.sizeInBytes;
    record.item.kindDescription = QStringLiteral("Build cache");
    record.item.status = FileItemStatus{cache.isInUse, std::nullopt};
    return record;
}

QList<DockerRecord> DockerRecord::records(DockerCategory category, const DockerSystemUsage& usage)
{
    QList<DockerRecord> records;
    // Each path once, the engine's first object for it winning: an answer that names an object twice (or
    // two images whose short identifiers agree) lists one row, which lookups and sizes find too.
    QSet<QString> paths;
    const auto add = [&records, &paths](DockerRecord record) {
        // The path component is tested, not the shown name, so an image is not left out for the
        // slashes in its tag.
        if (!FileNaming::isUsableListedName(ProviderPath::lastComponent(record.item.path)))
            return;
        // QSet's insert does not say whether the value was new; an unchanged size shows that the
        // path was already there.
        const qsizetype before = paths.size();
        paths.insert(record.item.path);
        if (paths.size() != before)
            records.append(std::move(record));
    };
    switch (category) {
    case DockerCategory::images:
        // A list absent from the answer counts as empty, so a usage answer for another type gives
        // no records instead of failing.
        for (const auto& image : usage.images.value_or(QList<DockerImage>{}))
            add(DockerRecord::image(image));
        break;
    case DockerCategory::containers:
        for (const auto& container : usage.containers.value_or(QList<DockerContainer>{}))
            add(DockerRecord::container(container));
        break;
    case DockerCategory::volumes:
        for (const auto& volume : usage.volumes.value_or(QList<DockerVolume>{}))
            add(DockerRecord::volume(volume));
        break;
    case DockerCategory::buildCache:
        for (const auto& cache : usage.buildCache.value_or(QList<DockerBuildCacheRecord>{}))
            add(DockerRecord::buildCache(cache));
        break;
    }
    return records;
}

} // namespace Pallesk
