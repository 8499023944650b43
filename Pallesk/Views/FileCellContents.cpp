/*
 * Builds the content a file cell shows from a listed item plus the facts its pane supplies, and
 * adjusts the style option the cell is drawn with. make prefers a cached thumbnail over the type
 * icon; accessibilityLabel later puts the same states into words.
 */
#include "FileCellContents.h"

#include "FileBadges.h"
#include "LocalPath.h"
#include "ThumbnailCache.h"

#include <QPixmap>
#include <QStringList>
#include <QWidget>

namespace Pallesk {

QString FileCellContent::accessibilityLabel() const
{
    QStringList parts{name};
    if (const auto git = FileBadges::gitStateBadge(gitState))
        parts << git->label;
    if (const auto cloud = FileBadges::cloudStatusBadge(cloudStatus))
        parts << cloud->description;
    return parts.join(QStringLiteral(", "));
}

namespace FileCellContents {

// A miss gives a null icon, which make takes as the sign to fall back to the type icon.
QIcon cachedThumbnail(const FileItem& item)
{
    const auto image = ThumbnailCache::shared().image(ThumbnailCache::key(item));
    return image ? QIcon(QPixmap::fromImage(*image)) : QIcon();
}

FileCellContent make(const FileItem& item, const Facts& facts)
{
    FileCellContent content;
    content.name = LocalPath::visibleText(item.shownName());
    const QIcon thumbnail = cachedThumbnail(item);
    content.icon = thumbnail.isNull() ? facts.typeIcon : thumbnail;
    content.tags = item.tags;
    content.gitState = facts.gitState;
    content.cloudStatus = item.cloudStatus;
    content.isDimmed = item.isHidden || facts.isArriving;
    content.isOpenableFolder = item.isFolder();
    return content;
}

QStyleOptionViewItem drawingOption(const QStyleOptionViewItem& option, const QModelIndex& index)
{
    QStyleOptionViewItem drawn(option);
    // An option without a widget counts as enabled. In a view that is disabled as a whole, cells
    // keep their disabled look.
    const bool viewEnabled = !option.widget || option.widget->isEnabled();
    if (viewEnabled && index.isValid() && !index.flags().testFlag(Qt::ItemIsEnabled)) {
        drawn.state |= QStyle::State_Enabled;
        // Setting the enabled flag alone would leave the palette on its disabled colours, so the
        // group is chosen again: Active in the active window, else Inactive.
        drawn.palette.setCurrentColorGroup(option.state.testFlag(QStyle::State_Active) ? QPalette::Active
                                                                                       : QPalette::Inactive);
    }
    return drawn;
}

} // namespace FileCellContents

} // namespace Pallesk
