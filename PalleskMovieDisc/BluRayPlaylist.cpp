#include "BluRayPlaylist.h"

#include <QStringList>

namespace Pallesk {

QString BluRayPlaylist::VideoStream::summary() const
{
    QStringList parts;
    if (!codec.isEmpty())
        parts.append(codec);
    if (resolution && !resolution->isEmpty())
        parts.append(*resolution);
    if (dynamicRange && !dynamicRange->isEmpty())
        parts.append(*dynamicRange);
    return parts.join(u' ');
}

} // namespace Pallesk
