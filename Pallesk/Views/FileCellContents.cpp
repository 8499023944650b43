#include "FileCellContents.h"

#include "ThumbnailCache.h"

#include <QPixmap>

namespace Pallesk::FileCellContents {

QIcon cachedThumbnail(const FileItem& item)
{
    const auto image = ThumbnailCache::shared().image(ThumbnailCache::key(item));
    return image ? QIcon(QPixmap::fromImage(*image)) : QIcon();
}

FileCellContent make(const FileItem& item, const Facts& facts)
{
    FileCellContent content;
    content.name = item.shownName();
    const QIcon thumbnail = cachedThumbnail(item);
    content.icon = thumbnail.isNull() ? facts.typeIcon : thumbnail;
    content.tagDots = facts.tagDots;
    content.gitBadge = facts.gitBadge;
    content.gitLabel = facts.gitLabel;
    content.gitBadgeRaised = facts.gitBadgeRaised;
    content.cloudBadge = facts.cloudBadge;
    content.cloudLabel = facts.cloudLabel;
    content.isDimmed = item.isHidden || facts.isArriving;
    content.isOpenableFolder = item.isFolder();
    return content;
}

} // namespace Pallesk::FileCellContents
