/*
 * Supplies the lookups behind the tag types, a shared colour list, a checked number conversion and
 * a hash that agrees with equality.
 */
#include "FileTag.h"

namespace Pallesk {

const QList<FileTagColor>& FileTagColors::all()
{
    static const QList<FileTagColor> colors{FileTagColor::none,   FileTagColor::gray,  FileTagColor::green,
                                            FileTagColor::purple, FileTagColor::blue,  FileTagColor::yellow,
                                            FileTagColor::red,    FileTagColor::orange};
    return colors;
}

std::optional<FileTagColor> FileTagColors::fromNumber(int number)
{
    // The cast would accept any int, so this test must follow the enum's range.
    if (number < 0 || number > 7)
        return std::nullopt;
    return static_cast<FileTagColor>(number);
}

size_t qHash(const FileTag& tag, size_t seed) noexcept
{
    return qHashMulti(seed, tag.name, tag.color);
}

} // namespace Pallesk
