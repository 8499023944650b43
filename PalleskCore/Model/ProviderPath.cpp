/*
 * Treats paths as text and never asks the file system. Most functions normalize their input first,
 * so "/a" and "/a/" count as the same folder. Comparisons work on component lists, which also
 * ignore doubled slashes, and the larger functions are built from parent and join.
 */
#include "ProviderPath.h"

namespace Pallesk::ProviderPath {

namespace {

const QChar separator = QLatin1Char('/');

// Whether the components of path begin with all components of prefix.
bool startsWith(const QStringList& path, const QStringList& prefix)
{
    if (prefix.size() > path.size())
        return false;
    for (qsizetype index = 0; index < prefix.size(); ++index) {
        if (path.at(index) != prefix.at(index))
            return false;
    }
    return true;
}

} // namespace

QString root()
{
    return QStringLiteral("/");
}

QString normalize(const QString& path)
{
    qsizetype length = path.size();
    // Stopping at length 1 keeps the root's own slash: "//" becomes "/" and "/a//" becomes "/a".
    while (length >= 2 && path.at(length - 1) == separator)
        --length;
    if (length == 0)
        return root();
    return path.left(length);
}

QString lastComponent(const QString& path)
{
    const auto normalized = normalize(path);
    if (normalized == root())
        return normalized;
    // Without a slash, lastIndexOf gives -1, so the text is taken from 0 and returned whole.
    return normalized.mid(normalized.lastIndexOf(separator) + 1);
}

std::optional<QString> parent(const QString& path)
{
    const auto normalized = normalize(path);
    if (normalized == root())
        return std::nullopt;
    const auto slash = normalized.lastIndexOf(separator);
    if (slash < 0)
        return root();
    // Dropping the last component also drops the slashes it would leave at the end ("/a//b" gives "/a").
    qsizetype length = slash;
    while (length > 1 && normalized.at(length - 1) == separator)
        --length;
    if (length == 0)
        return root();
    return normalized.left(length);
}

QString join(const QString& folder, const QString& name)
{
    // Built to its exact length: a listing of a million items holds a million joined paths.
    QString joined = normalize(folder);
    // The root already ends in a slash; adding another would give "//a" instead of "/a".
    const bool inRoot = joined == root();
    joined.reserve(joined.size() + (inRoot ? 0 : 1) + name.size());
    if (!inRoot)
        joined += separator;
    joined += name;
    return joined;
}

QString joinRelative(const QString& folder, const QString& relativePath)
{
    QString result = normalize(folder);
    for (const auto& component : relativePath.split(separator, Qt::SkipEmptyParts))
        result = join(result, component);
    return result;
}

QStringList components(const QString& path)
{
    return normalize(path).split(separator, Qt::SkipEmptyParts);
}

QStringList ancestorPaths(const QString& path)
{
    QStringList paths{normalize(path)};
    // Ends because each parent is shorter than its child or is the root. "/a/b" gives "/", "/a"
    // and "/a/b".
    while (normalize(paths.first()) != root())
        paths.prepend(parent(paths.first()).value_or(root()));
    return paths;
}

std::optional<QString> mirroredPath(const QString& from, const QString& to, const QString& onto)
{
    const auto fromComponents = components(from);
    const auto toComponents = components(to);
    QString result = normalize(onto);
    // Going down, or staying, appends the extra components: from /a to /a/b/c, applied to /x,
    // gives /x/b/c.
    if (startsWith(toComponents, fromComponents)) {
        for (qsizetype index = fromComponents.size(); index < toComponents.size(); ++index)
            result = join(result, toComponents.at(index));
        return result;
    }
    // Going up takes one parent per dropped component: from /a/b to /a, applied to /x/y, gives /x.
    // Applied to the root there is no parent, so there is no result. Sideways steps such as /a to
    // /b match neither branch.
    if (startsWith(fromComponents, toComponents)) {
        for (qsizetype step = toComponents.size(); step < fromComponents.size(); ++step) {
            const auto up = parent(result);
            if (!up)
                return std::nullopt;
            result = *up;
        }
        return result;
    }
    return std::nullopt;
}

bool isSameOrDescendant(const QString& path, const QString& ancestor)
{
    // Comparing whole components keeps /ab from counting as inside /a. The root has no components,
    // so every path lies within it.
    return startsWith(components(path), components(ancestor));
}

} // namespace Pallesk::ProviderPath
