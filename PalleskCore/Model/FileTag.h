#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace Pallesk {

// Tag colours; the raw value is the colour number stored in the tag attribute.
enum class FileTagColor : int {
    none = 0,
    gray = 1,
    green = 2,
    purple = 3,
    blue = 4,
    yellow = 5,
    red = 6,
    orange = 7
};

inline size_t qHash(FileTagColor color, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(color), seed);
}

namespace FileTagColors {
// All colours in order.
[[nodiscard]] const QList<FileTagColor>& all();
// The colour of a stored number: 0 to 7, absent for any other number.
[[nodiscard]] std::optional<FileTagColor> fromNumber(int number);
} // namespace FileTagColors

// A tag: a name with a colour. Two tags with the same name and different colours differ.
struct FileTag {
    QString name;
    FileTagColor color = FileTagColor::none;

    friend bool operator==(const FileTag&, const FileTag&) = default;
};

size_t qHash(const FileTag& tag, size_t seed = 0) noexcept;

} // namespace Pallesk

Q_DECLARE_METATYPE(Pallesk::FileTag)
