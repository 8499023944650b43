#include "MediaInfo.h"

#include <QMimeDatabase>

namespace Pallesk {

bool MediaInfo::canRead(const QString& pathExtension)
{
    const QString extension = pathExtension.toLower();
    if (extension.isEmpty())
        return false;
    if (extension == u"mkv" || extension == u"mka" || extension == u"mks" || extension == u"mk3d" ||
        extension == u"webm")
        return true;
    const QMimeDatabase database;
    for (const auto& type : database.mimeTypesForFileName(QStringLiteral("x.") + extension)) {
        if (type.name().startsWith(u"audio/") || type.name().startsWith(u"video/"))
            return true;
        for (const auto& ancestor : type.allAncestors()) {
            if (ancestor.startsWith(u"audio/") || ancestor.startsWith(u"video/"))
                return true;
        }
    }
    return false;
}

std::optional<MediaInfo> MediaInfo::load(const QString&)
{
    return std::nullopt;
}

} // namespace Pallesk
