/*
 * Builds favourites through two factories, turns them into JSON objects and back, and compares and
 * hashes them. fromJson ends in the same factories, so a record read back is shaped like one made
 * in code. Equality and qHash both work on decomposed paths, while the stored path stays as it was
 * given.
 */
#include "SidebarFavorite.h"

#include <QHashFunctions>

namespace Pallesk {

namespace {

QString canonicalPath(const QString& path)
{
    // An "é" held as one code point and an "e" with a combining accent come out as the same text.
    return path.normalized(QString::NormalizationForm_D);
}

} // namespace

SidebarFavorite SidebarFavorite::folder(const QString& path)
{
    SidebarFavorite favorite;
    favorite.m_kind = Kind::folder;
    favorite.m_path = path;
    return favorite;
}

SidebarFavorite SidebarFavorite::serverFolder(const QUuid& serverID, const QString& path)
{
    SidebarFavorite favorite;
    favorite.m_kind = Kind::serverFolder;
    favorite.m_serverID = serverID;
    favorite.m_path = path;
    return favorite;
}

QJsonObject SidebarFavorite::toJson() const
{
    if (m_kind == Kind::folder)
        return {{QStringLiteral("folder"), QJsonObject{{QStringLiteral("path"), m_path}}}};
    return {{QStringLiteral("serverFolder"),
             QJsonObject{{QStringLiteral("serverID"), m_serverID.toString(QUuid::WithoutBraces).toUpper()},
                         {QStringLiteral("path"), m_path}}}};
}

std::optional<SidebarFavorite> SidebarFavorite::fromJson(const QJsonObject& object)
{
    const bool hasFolder = object.contains(QStringLiteral("folder"));
    const bool hasServerFolder = object.contains(QStringLiteral("serverFolder"));
    // Equal flags mean neither key or both, and both cases are refused.
    if (hasFolder == hasServerFolder)
        return std::nullopt;
    const auto value = object.value(hasFolder ? QStringLiteral("folder") : QStringLiteral("serverFolder"));
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject fields = value.toObject();
    const auto path = fields.value(QStringLiteral("path"));
    if (!path.isString())
        return std::nullopt;
    if (hasFolder)
        return folder(path.toString());
    const auto serverIDText = fields.value(QStringLiteral("serverID"));
    // 36 is the length toJson writes, without braces. QUuid::fromString would also take the braced
    // form, which this test turns away.
    if (!serverIDText.isString() || serverIDText.toString().size() != 36)
        return std::nullopt;
    const QUuid serverID = QUuid::fromString(serverIDText.toString());
    // Covers text that is no UUID as well as the null UUID.
    if (serverID.isNull())
        return std::nullopt;
    return serverFolder(serverID, path.toString());
}

bool operator==(const SidebarFavorite& a, const SidebarFavorite& b)
{
    return a.m_kind == b.m_kind && a.m_serverID == b.m_serverID &&
           canonicalPath(a.m_path) == canonicalPath(b.m_path);
}

size_t qHash(const SidebarFavorite& favorite, size_t seed) noexcept
{
    // Must use the same normal form as operator==, or equal favourites could hash differently and
    // be missed in a QHash or QSet.
    return qHashMulti(seed, int(favorite.kind()), favorite.serverID(),
                      favorite.path().normalized(QString::NormalizationForm_D));
}

} // namespace Pallesk
