/*
 * Builds the provider failures, words them for the user and recognises their kinds. The named
 * factories fix the kind and path, and only operationFailed takes a reason as well. The
 * description is put together on demand from these parts, while details stay apart from it and are
 * added to a copy.
 */
#include "FileSystemProviderError.h"

#include "PlatformWords.h"
#include "ProviderPath.h"

namespace Pallesk {

FileSystemProviderError::FileSystemProviderError(Kind kind, QString path, QString reason)
    : m_kind(kind), m_path(std::move(path)), m_reason(std::move(reason))
{}

FileSystemProviderError FileSystemProviderError::notFound(const QString& path)
{
    return {Kind::notFound, path};
}

FileSystemProviderError FileSystemProviderError::permissionDenied(const QString& path)
{
    return {Kind::permissionDenied, path};
}

FileSystemProviderError FileSystemProviderError::alreadyExists(const QString& path)
{
    return {Kind::alreadyExists, path};
}

FileSystemProviderError FileSystemProviderError::readOnlyDisk(const QString& path)
{
    return {Kind::readOnlyDisk, path};
}

FileSystemProviderError FileSystemProviderError::operationFailed(const QString& path, const QString& reason)
{
    return {Kind::operationFailed, path, reason};
}

// The one table of provider error texts; N is the last component of the error's path ("/" for the root).
QString FileSystemProviderError::description() const
{
    // Only the last component is shown; the full path stays available through path().
    const auto name = ProviderPath::lastComponent(m_path);
    switch (m_kind) {
    case Kind::notFound:
        return QStringLiteral("“%1” couldn’t be found.").arg(name);
    case Kind::permissionDenied:
        return QStringLiteral("You don’t have permission to access “%1”.").arg(name);
    case Kind::alreadyExists:
        return QStringLiteral("An item named “%1” already exists.").arg(name);
    case Kind::readOnlyDisk:
        return QStringLiteral("“%1” is on a read-only disk, so it can’t be changed.").arg(name);
    case Kind::operationFailed:
        // The reason follows a finished sentence, so it must be a sentence of its own. Joining the
        // parts keeps a “%1” inside a name or reason as written.
        return QStringLiteral("“") + name + QStringLiteral("” couldn’t be accessed. ") + m_reason;
    }
    // Reached only if the kind holds a value outside the enumeration, since each enumerator
    // returns above.
    return {};
}

FileSystemProviderError FileSystemProviderError::withDetails(const QString& details) const
{
    auto copy = *this;
    // An empty text also clears details that the copied error already had.
    copy.m_details = details.isEmpty() ? std::nullopt : std::optional<QString>(details);
    return copy;
}

std::optional<QString> FileSystemProviderError::recoverySuggestion() const
{
    if (m_kind == Kind::permissionDenied)
        return PlatformWords::permissionDeniedSuggestion();
    return std::nullopt;
}

bool isProviderError(const std::exception_ptr& error, FileSystemProviderError::Kind kind)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so null is answered first.
    if (!error)
        return false;
    try {
        // An exception_ptr does not reveal its type; throwing it again and catching it here does,
        // and nothing escapes to the caller.
        std::rethrow_exception(error);
    } catch (const FileSystemProviderError& providerError) {
        return providerError.kind() == kind;
    } catch (...) {
        return false;
    }
}

} // namespace Pallesk
