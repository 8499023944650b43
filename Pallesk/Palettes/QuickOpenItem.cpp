/*
 * Builds a path's display text, abbreviating the home folder before the conversion for display.
 */
#include "QuickOpenItem.h"

#include "LocalPath.h"

namespace Pallesk {

QString QuickOpenItem::tildeAbbreviated(const QString& path)
{
    return LocalPath::displayText(LocalPath::homeAbbreviated(path));
}

} // namespace Pallesk
