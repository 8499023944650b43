/*
 * Guards walks against folder trees that never end. Each step owns a link to its parent, so a
 * pending step keeps its whole chain alive, and enter checks a child against that chain before
 * extending it.
 */
#include "FolderWalkStep.h"

#include "FileSystemProviderError.h"
#include "ProviderPath.h"

#include <QLocale>

namespace Pallesk {

FolderWalkStep::Ptr FolderWalkStep::start(const QString& path)
{
    return Ptr(new FolderWalkStep(ProviderPath::normalize(path), nullptr, 0));
}

FolderWalkStep::Ptr FolderWalkStep::enter(const Ptr& parent, const QString& childPath)
{
    QString path = ProviderPath::normalize(childPath);
    // The folder listing it lies inside the child: the child is the folder itself or one above it, also
    // above the walk's start.
    if (ProviderPath::isSameOrDescendant(parent->m_path, path))
        throw FileSystemProviderError::operationFailed(path, listedInsideItselfReason());
    // Catches what the text comparison above cannot: if /a lists /x and /x lists /a, then /a is no
    // ancestor of /x by its text but is found in the chain.
    for (const FolderWalkStep* above = parent.get(); above; above = above->m_parent.get()) {
        if (above->m_path == path)
            throw FileSystemProviderError::operationFailed(path, listedInsideItselfReason());
    }
    const int depth = parent->m_depth + 1;
    // Both limits are inclusive: depth 256 and 4096 bytes pass, 257 or 4097 are refused. Bytes
    // differ from characters, as “é” takes two.
    if (depth > maximumDepth || path.toUtf8().size() > maximumPathBytes)
        throw FileSystemProviderError::operationFailed(path, tooDeepReason());
    return Ptr(new FolderWalkStep(std::move(path), parent, depth));
}

QString FolderWalkStep::listedInsideItselfReason()
{
    return QStringLiteral("The server lists this folder inside itself.");
}

QString FolderWalkStep::tooDeepReason()
{
    const QLocale english(QLocale::English);
    return QStringLiteral("Its folders go deeper than %1 levels or make a path longer than %2 bytes.")
        .arg(english.toString(maximumDepth), english.toString(maximumPathBytes));
}

} // namespace Pallesk
