// Deleting a Docker item removes the engine object behind it, never forced: what the engine refuses stays
// and the user reads the engine's reason. A tagged image loses its tags one by one (the image goes with its
// last tag; a refused tag stops the removal, and its error says which tags went and which stay); a
// build-cache record is pruned by its id and must be gone from the listing afterwards.
#include "DockerError.h"
#include "DockerFileSystemProvider.h"
#include "ProviderPath.h"

namespace Pallesk {

void DockerFileSystemProvider::deleteItem(const QString& path)
{
    const auto found = record(path);
    const QString& name = found.item.name;
    const auto escaped = &DockerEngine::escapedPathComponent;
    if (const auto* container = std::get_if<DockerContainer>(&found.kind)) {
        m_engine.remove(QStringLiteral("/containers/") + escaped(container->id), name);
    } else if (const auto* volume = std::get_if<DockerVolume>(&found.kind)) {
        m_engine.remove(QStringLiteral("/volumes/") + escaped(volume->name), name);
    } else if (const auto* image = std::get_if<DockerImage>(&found.kind)) {
        const QStringList tags = image->tags();
        if (tags.isEmpty())
            m_engine.remove(QStringLiteral("/images/") + escaped(image->id), name);
        for (qsizetype index = 0; index < tags.size(); ++index) {
            const QString& tag = tags.at(index);
            try {
                m_engine.remove(QStringLiteral("/images/") + escaped(tag), tag);
            } catch (const DockerError& error) {
                // The refused tag and the later ones stay: say which went and which did not.
                if (tags.size() == 1 || error.kind() != DockerError::Kind::removalFailed)
                    throw;
                throw DockerError::removalStopped(tag, error.message(), tags.first(index), tags.mid(index));
            }
        }
    } else if (const auto* cache = std::get_if<DockerBuildCacheRecord>(&found.kind)) {
        removeBuildCache(*cache, name);
    }
}

QStringList DockerFileSystemProvider::namesRemovedByDeleting(const QString& path)
{
    const auto found = record(path);
    if (const auto* image = std::get_if<DockerImage>(&found.kind)) {
        const QStringList tags = image->tags();
        if (!tags.isEmpty())
            return tags;
    }
    return {found.item.name};
}

void DockerFileSystemProvider::removeBuildCache(const DockerBuildCacheRecord& record,
                                                const QString& name) const
{
    if (record.isInUse)
        throw DockerError::removalFailed(name, QStringLiteral("a build is using it"));
    m_engine.prune(QStringLiteral("/build/prune?all=true&") +
                   DockerEngine::filtersQuery({{QStringLiteral("id"), {record.id}}}));
    const auto usage = m_engine.systemUsage(DockerCategories::usageType(DockerCategory::buildCache));
    const QString path =
        ProviderPath::join(DockerCategories::folderPath(DockerCategory::buildCache), record.id);
    for (const auto& left : DockerRecord::records(DockerCategory::buildCache, usage))
        if (left.item.path == path)
            throw DockerError::removalFailed(
                name, QStringLiteral("other build cache depends on it. Clean Up Docker… removes all the "
                                     "unused cache at once"));
}

} // namespace Pallesk
