/*
 * Converts view modes to and from their stored text and their position, with the list in all() as
 * the one source of the order.
 */
#include "FileViewMode.h"

namespace Pallesk::FileViewModes {

const QList<FileViewMode>& all()
{
    static const QList<FileViewMode> modes{FileViewMode::icons, FileViewMode::list, FileViewMode::columns};
    return modes;
}

QString rawValue(FileViewMode mode)
{
    switch (mode) {
    case FileViewMode::icons:
        return QStringLiteral("icons");
    case FileViewMode::list:
        return QStringLiteral("list");
    case FileViewMode::columns:
        return QStringLiteral("columns");
    }
    return {};
}

std::optional<FileViewMode> fromRawValue(const QString& text)
{
    // Comparing through rawValue() keeps each text spelled in one place. The match is
    // case-sensitive, so "Icons" gives nothing.
    for (const auto mode : all()) {
        if (rawValue(mode) == text)
            return mode;
    }
    return std::nullopt;
}

int index(FileViewMode mode)
{
    return int(all().indexOf(mode));
}

std::optional<FileViewMode> fromIndex(int index)
{
    if (index < 0 || index >= all().size())
        return std::nullopt;
    return all().at(index);
}

} // namespace Pallesk::FileViewModes
