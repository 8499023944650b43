// The inspector's facts about a Docker object: the record behind the path, and the engine's inspection where
// the listing does not tell enough (an image's layers and platform, a container's ports and mounts).
#include "ByteCountFormatter.h"
#include "DateTexts.h"
#include "DockerFileSystemProvider.h"

#include <QLocale>

#include <algorithm>

namespace Pallesk {

namespace {

QString linesOr(const QStringList& lines, const QString& none)
{
    return lines.isEmpty() ? none : lines.join(u'\n');
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString lastUsedText(const QDateTime& date)
{
    const QLocale locale;
    // Date and time are both taken from the converted value, so they still belong together when
    // the time zone moves the instant past midnight.
    const QDateTime local = date.toLocalTime();
    return locale.toString(local.date(), JobTextFormats::mediumDateFormat(locale)) + QStringLiteral(" at ") +
           locale.toString(local.time(), QLocale::ShortFormat);
}

} // namespace

QStringList dockerPortLines(const QMap<QString, std::optional<QList<DockerPortBinding>>>& ports)
{
    QStringList lines;
    // QMap keeps its keys in ascending text order.
    for (auto it = ports.constBegin(); it != ports.constEnd(); ++it) {
        // A port without a value and one with an empty list are treated alike, as exposed but not
        // published, and show as "80/tcp" alone.
        if (!it.value() || it.value()->isEmpty()) {
            lines.append(it.key());
            continue;
        }
        QStringList hostPorts;
        // Docker often binds one host port twice, for IPv4 and for IPv6. Keeping distinct ports
        // turns two bindings of 8080 for "80/tcp" into the one line "localhost:8080 → 80/tcp".
        for (const auto& binding : *it.value())
            if (binding.hostPort && !hostPorts.contains(*binding.hostPort))
                hostPorts.append(*binding.hostPort);
        // Sorted as text and not as numbers, so "10080" comes before "8080".
        std::sort(hostPorts.begin(), hostPorts.end());
        for (const auto& hostPort : hostPorts)
            lines.append(QStringLiteral("localhost:") + hostPort + QStringLiteral(" → ") + it.key());
    }
    return lines;
}

FileDetails DockerFileSystemProvider::details(const QString& path)
{
    FileDetails details;
    // The root and the categories have no record, and record would throw notFound for them. They
    // get their item and a title, without rows and without a request.
    if (path == rootPath() || DockerCategories::ofFolderPath(path)) {
        details.item = item(path);
        details.additionalAttributesTitle = QStringLiteral("Object");
        return details;
    }
    // Throws notFound for anything that is not a listed object, so the branches below always have
    // a record. The variant holds one kind at a time, so at most one of them fills the rows.
    const auto found = record(path);
    details.item = found.item;
    details.createdAt = found.createdAt;
    details.additionalAttributesTitle = QStringLiteral("Docker");
    if (const auto* image = std::get_if<DockerImage>(&found.kind))
        details.additionalAttributes = imageAttributes(*image);
    else if (const auto* container = std::get_if<DockerContainer>(&found.kind))
        details.additionalAttributes = containerAttributes(*container);
    else if (const auto* volume = std::get_if<DockerVolume>(&found.kind))
        details.additionalAttributes = volumeAttributes(*volume);
    else if (const auto* cache = std::get_if<DockerBuildCacheRecord>(&found.kind))
        details.additionalAttributes = buildCacheAttributes(*cache);
    return details;
}

QList<FileAttribute> DockerFileSystemProvider::imageAttributes(const DockerImage& image) const
{
    // Needs two more answers besides the record: the inspection for layers and platform, and the
    // container list for the users. If either request throws, no details are shown at all.
    const auto inspected = m_engine.imageDetails(image.id);
    const auto usage = m_engine.systemUsage(QStringLiteral("container"));
    QStringList users;
    // Matched by image ID and not by tag, so a container is found whichever of the image's tags it
    // was started from.
    for (const auto& container : usage.containers.value_or(QList<DockerContainer>{}))
        if (container.imageID == image.id)
            users.append(container.name());
    // The Docker API gives -1 for a shared size that was not calculated, and the lower bound shows
    // it as zero. An inspection without layers counts as 0 layers.
    QList<FileAttribute> rows{
        {QStringLiteral("Tags"), linesOr(image.tags(), QStringLiteral("None"))},
        {QStringLiteral("Used by"), linesOr(users, QStringLiteral("No containers"))},
        {QStringLiteral("Layers"), QString::number(inspected.layers.value_or(QStringList{}).size())},
        {QStringLiteral("Shared"), ByteCountFormatter::string(std::max<qint64>(0, image.sharedSizeInBytes))},
    };
    QStringList platform;
    // The order sets the text, as in "linux/arm64". A missing or empty part is skipped so that no
    // stray slash appears, and with both missing the row is left out.
    for (const auto& part : {inspected.operatingSystem, inspected.architecture})
        if (part && !part->isEmpty())
            platform.append(*part);
    if (!platform.isEmpty())
        rows.append({QStringLiteral("Platform"), platform.join(u'/')});
    rows.append({QStringLiteral("ID"), image.id});
    return rows;
}

QList<FileAttribute> DockerFileSystemProvider::containerAttributes(const DockerContainer& container) const
{
    const auto inspected = m_engine.containerDetails(container.id);
    QStringList mounts;
    for (const auto& mount : inspected.mounts.value_or(QList<DockerMount>{})) {
        // Takes the most telling origin there is: a volume's name, else the source path, else the
        // type. A named volume reads "data → /var/lib/data", and a tmpfs mount without name or
        // source "tmpfs → /run".
        const QString from = mount.name ? *mount.name : mount.source ? *mount.source : mount.type;
        mounts.append(from + QStringLiteral(" → ") + mount.destination);
    }
    // Status and ID come from the listing; image, ports and mounts come from the inspection.
    return {
        {QStringLiteral("Status"), container.status},
        {QStringLiteral("Image"), inspected.image},
        {QStringLiteral("Ports"), linesOr(dockerPortLines(inspected.ports.value_or(
                                              QMap<QString, std::optional<QList<DockerPortBinding>>>{})),
                                          QStringLiteral("None"))},
        {QStringLiteral("Mounts"), linesOr(mounts, QStringLiteral("None"))},
        {QStringLiteral("ID"), container.id},
    };
}

QList<FileAttribute> DockerFileSystemProvider::volumeAttributes(const DockerVolume& volume) const
{
    // A volume's record does not name its users, so they are found by going through the mounts of
    // the listed containers.
    const auto usage = m_engine.systemUsage(QStringLiteral("container"));
    QStringList users;
    for (const auto& container : usage.containers.value_or(QList<DockerContainer>{})) {
        const auto& mounts = container.mounts.value_or(QList<DockerMount>{});
        // A mount without a name, such as a bind mount, equals no volume name. any_of stops at the
        // first match, so a container that mounts the volume twice is named once.
        if (std::any_of(mounts.begin(), mounts.end(),
                        [&](const DockerMount& m) { return m.name == volume.name; }))
            users.append(container.name());
    }
    QList<FileAttribute> rows{{QStringLiteral("Used by"), linesOr(users, QStringLiteral("No containers"))}};
    // Project and mountpoint are optional and their rows are left out when missing, so the number
    // of rows varies and must not be relied on.
    if (const auto project = volume.composeProject())
        rows.append({QStringLiteral("Project"), *project});
    rows.append({QStringLiteral("Driver"), volume.driver});
    if (volume.mountpoint)
        rows.append({QStringLiteral("Mountpoint"), *volume.mountpoint});
    rows.append({QStringLiteral("Name"), volume.name});
    return rows;
}

QList<FileAttribute> DockerFileSystemProvider::buildCacheAttributes(const DockerBuildCacheRecord& record)
{
    // The record holds all that is shown, so this method is static and sends no request of its
    // own.
    QList<FileAttribute> rows;
    if (record.description)
        rows.append({QStringLiteral("Step"), *record.description});
    rows.append({QStringLiteral("Type"), record.type});
    rows.append({QStringLiteral("In use"), yesNo(record.isInUse)});
    rows.append({QStringLiteral("Shared"), yesNo(record.isShared)});
    if (record.usageCount)
        rows.append({QStringLiteral("Times used"), QString::number(*record.usageCount)});
    // No row appears when parseDockerDate finds no date in the record, which keeps an empty or
    // made-up time off the screen.
    if (const auto lastUsed = parseDockerDate(record.lastUsedAt))
        rows.append({QStringLiteral("Last used"), lastUsedText(*lastUsed)});
    rows.append({QStringLiteral("ID"), record.id});
    return rows;
}

} // namespace Pallesk
