#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

namespace Pallesk {

// A favourite place of the sidebar: a folder of this computer, or a folder on a saved server.
class SidebarFavorite {
public:
    enum class Kind { folder, serverFolder };

    [[nodiscard]] static SidebarFavorite folder(const QString& path);
    [[nodiscard]] static SidebarFavorite serverFolder(const QUuid& serverID, const QString& path);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QString& path() const { return m_path; }
    // Null for a folder of this computer.
    [[nodiscard]] const QUuid& serverID() const { return m_serverID; }

    // {"folder": {"path": …}} or {"serverFolder": {"serverID": "…", "path": …}}.
    [[nodiscard]] QJsonObject toJson() const;
    // Exactly one of the two keys, with its fields of the right types; absent otherwise.
    [[nodiscard]] static std::optional<SidebarFavorite> fromJson(const QJsonObject& object);

    // Same kind and fields; paths compare under Unicode canonical equivalence.
    friend bool operator==(const SidebarFavorite& a, const SidebarFavorite& b);

private:
    Kind m_kind = Kind::folder;
    QUuid m_serverID;
    QString m_path;
};

size_t qHash(const SidebarFavorite& favorite, size_t seed = 0) noexcept;

} // namespace Pallesk

Q_DECLARE_METATYPE(Pallesk::SidebarFavorite)
