/*
 * Turns a list of sized entries into a treemap and paints it, with hovering, tooltips and clicks
 * resolved against the same list of blocks. setEntries filters the entries, and rebuildLayout
 * derives the rest from them and the widget's size: which entries stand alone, the folded
 * remainder, the frames and then the thumbnail requests. A block index holds only until the next
 * layout, while icons are kept by path and so survive a resize. Thumbnails that are not cached
 * arrive later through the shared service's signal and replace the type icon drawn in the
 * meantime.
 */
#include "SpaceMapBlocksView.h"

#include "ByteCountFormatter.h"
#include "FileItem.h"
#include "SpaceMapBlocksAccessibility.h"
#include "SymbolIcons.h"
#include "SystemColors.h"
#include "ThumbnailCache.h"
#include "ThumbnailService.h"
#include "Treemap.h"

#include <QHelpEvent>
#include <QLocale>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace Pallesk {

namespace {

constexpr qreal layoutInset = 8;
constexpr qreal minimumBlockArea = 144;
// Takes precedence over the area rule, so a folder with one huge entry still shows a few of the
// small ones by name.
constexpr int minimumOwnBlocks = 8;
constexpr int maximumOwnBlocks = 500;
constexpr qreal thumbnailMinimumSide = 20;
constexpr qreal maximumIconSide = 64;

const QList<QRgb>& blockPalette()
{
    static const QList<QRgb> colors{SystemColors::blue,   SystemColors::purple, SystemColors::pink,
                                    SystemColors::orange, SystemColors::green,  SystemColors::teal,
                                    SystemColors::indigo, SystemColors::red,    SystemColors::mint,
                                    SystemColors::yellow, SystemColors::cyan,   SystemColors::brown};
    return colors;
}

// The family comes from the widget, but the size is fixed in pixels, so the line heights that
// drawBlock tests against do not grow with the base font's size.
QFont nameFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    return font;
}

QFont sizeFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(10);
    font.setWeight(QFont::Normal);
    return font;
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

QColor secondaryLabelColor(const QPalette& palette)
{
    return withAlpha(palette.color(QPalette::WindowText), 0.55);
}

// Draws the icon as large as fits in square, centred, never larger than its largest image.
void drawFitted(QPainter& painter, const QIcon& icon, const QRectF& square)
{
    if (icon.isNull())
        return;
    const int side = int(std::floor(square.width()));
    QSize size = icon.actualSize(QSize(side, side));
    if (size.isEmpty())
        return;
    // One factor for both sides keeps the proportions: an image of 48 × 24 in a square of 48 gives
    // min(1, 2) = 1 and is centred with 12 pixels free above and below.
    const qreal scale =
        std::min(square.width() / std::max(1, size.width()), square.height() / std::max(1, size.height()));
    const QSizeF drawn(size.width() * scale, size.height() * scale);
    const QRectF target(square.center().x() - drawn.width() / 2, square.center().y() - drawn.height() / 2,
                        drawn.width(), drawn.height());
    icon.paint(&painter, target.toAlignedRect());
}

// The cache key, the thumbnail request and the type icon are all made from this item, so they see
// the same fields for an entry.
FileItem fileItemOf(const FolderSizes::Entry& entry)
{
    return FileItem(entry.path, entry.name, entry.isFolder, false, false, false, entry.sizeInBytes, {}, {},
                    {}, {}, entry.symbolName, {}, {});
}

} // namespace

SpaceMapBlocksView::SpaceMapBlocksView(QWidget* parent) : QWidget(parent)
{
    installSpaceMapBlocksAccessibility();
    // Without tracking, move events come only while a button is held, and hovering would not work.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    connect(&ThumbnailService::shared(), &ThumbnailService::thumbnailReady, this,
            &SpaceMapBlocksView::thumbnailReady);
}

void SpaceMapBlocksView::setEntries(const QString& folderPath, const QList<FolderSizes::Entry>& entries, bool)
{
    // A new measurement of the same folder keeps its icons and requests, so thumbnails do not
    // flicker or get asked for again as results are refreshed.
    if (!m_folderPath || *m_folderPath != folderPath) {
        m_folderPath = folderPath;
        m_icons.clear();
        m_thumbnailRequestedPaths.clear();
    }
    m_entries.clear();
    m_totalInBytes = 0;
    for (const auto& entry : entries) {
        m_totalInBytes += entry.sizeInBytes;
        // Empty entries get no block, as they have no area to draw.
        if (entry.sizeInBytes > 0)
            m_entries.append(entry);
    }
    // The index refers to the old blocks; the next mouse move finds the new one.
    m_hoveredIndex.reset();
    rebuildLayout();
}

void SpaceMapBlocksView::setSelectedPaths(const QSet<QString>& paths)
{
    m_selectedPaths = paths;
    update();
}

// Stops at the first entry that is too small, which is right only for entries sorted largest
// first. In 300 × 200 pixels with 1,000,000 bytes in total, a byte gets 0.06 square pixels, so an
// entry needs about 2,400 bytes to reach 144. The result can exceed the number of entries (8 for a
// list of 3); makeBlocks allows for that.
int SpaceMapBlocksView::ownBlockCount(const QList<FolderSizes::Entry>& entries, const QRectF& rect)
{
    qint64 total = 0;
    for (const auto& entry : entries)
        total += entry.sizeInBytes;
    const double bytesArea = rect.width() * rect.height() / double(std::max<qint64>(total, 1));
    const int walked = int(std::min<qsizetype>(entries.size(), maximumOwnBlocks));
    int count = walked;
    for (int i = 0; i < walked; ++i) {
        if (double(entries[i].sizeInBytes) * bytesArea < minimumBlockArea) {
            count = i;
            break;
        }
    }
    return std::min(std::max(count, minimumOwnBlocks), maximumOwnBlocks);
}

QList<SpaceMapBlocksView::Block> SpaceMapBlocksView::makeBlocks(const QList<FolderSizes::Entry>& entries,
                                                                int n)
{
    QList<Block> blocks;
    // With n = 8, nine entries all stand alone, because folding a single one would save no block;
    // ten entries give eight blocks and one for the other two.
    const bool foldsNone = n + 1 >= entries.size();
    const qsizetype own = foldsNone ? entries.size() : n;
    for (qsizetype i = 0; i < own; ++i)
        blocks.append(Block{entries[i], 0, entries[i].sizeInBytes, {}});
    if (!foldsNone) {
        Block other;
        for (qsizetype i = own; i < entries.size(); ++i) {
            ++other.otherCount;
            other.sizeInBytes += entries[i].sizeInBytes;
        }
        blocks.append(other);
    }
    // The folded block was appended last but its sum can exceed that of single entries, so it has
    // to be moved to its place by size. Stability keeps equal entries in their given order.
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const Block& a, const Block& b) { return a.sizeInBytes > b.sizeInBytes; });
    return blocks;
}

void SpaceMapBlocksView::rebuildLayout()
{
    const QRectF area = QRectF(rect()).adjusted(layoutInset, layoutInset, -layoutInset, -layoutInset);
    if (m_entries.isEmpty() || area.width() <= 0 || area.height() <= 0) {
        m_blocks.clear();
        update();
        return;
    }
    auto blocks = makeBlocks(m_entries, ownBlockCount(m_entries, area));
    QList<double> sizes;
    sizes.reserve(blocks.size());
    for (const auto& block : blocks)
        sizes.append(double(block.sizeInBytes));
    const auto frames = Treemap::layout(sizes, area);
    for (qsizetype i = 0; i < blocks.size() && i < frames.size(); ++i)
        blocks[i].frame = frames[i];
    m_blocks = std::move(blocks);
    // A smaller widget may fold more entries, which leaves the hovered index past the end.
    if (m_hoveredIndex && *m_hoveredIndex >= m_blocks.size())
        m_hoveredIndex.reset();
    // Must follow the assignment of frames, since the requests depend on each block's drawn size.
    requestThumbnails();
    update();
}

void SpaceMapBlocksView::requestThumbnails()
{
    const qreal scale = devicePixelRatioF();
    auto& service = ThumbnailService::shared();
    for (const auto& block : std::as_const(m_blocks)) {
        if (!block.entry || block.frame.width() < thumbnailMinimumSide ||
            block.frame.height() < thumbnailMinimumSide)
            continue;
        const auto& entry = *block.entry;
        // Asked paths have a set of their own because m_icons also holds plain type icons and so
        // cannot tell whether a thumbnail was requested. A block that was too small is not marked,
        // and gets its chance once a later layout makes it large enough.
        if (entry.isFolder || entry.symbolName || m_thumbnailRequestedPaths.contains(entry.path))
            continue;
        // Marked before the request is made, because thumbnailReady drops paths that are not in
        // this set.
        m_thumbnailRequestedPaths.insert(entry.path);
        const auto item = fileItemOf(entry);
        if (const auto cached = ThumbnailCache::shared().image(ThumbnailCache::key(item)))
            m_icons.insert(entry.path, QIcon(QPixmap::fromImage(*cached)));
        else
            service.request(item, true, scale);
    }
}

void SpaceMapBlocksView::thumbnailReady(const QString& path, const QImage& image)
{
    // The service is shared, so its signal can name paths this view did not ask for, or asked for
    // in a folder shown earlier.
    if (!m_thumbnailRequestedPaths.contains(path) || image.isNull())
        return;
    m_icons.insert(path, QIcon(QPixmap::fromImage(image)));
    update();
}

QString SpaceMapBlocksView::blockName(const Block& block) const
{
    if (block.entry)
        return block.entry->name;
    return QLocale::system().toString(block.otherCount) + QStringLiteral(" other items");
}

QString SpaceMapBlocksView::toolTipText(int index) const
{
    if (index < 0 || index >= m_blocks.size())
        return {};
    const auto& block = m_blocks[index];
    // The share is of the whole folder, not of the visible blocks: 420 of 1,000 bytes gives 0.42
    // and "42%". A total below 1 gives 0 instead of a division by zero.
    const double share = m_totalInBytes < 1 ? 0.0 : double(block.sizeInBytes) / double(m_totalInBytes);
    const QLocale locale = QLocale::system();
    const QString percent = locale.toString(qRound(share * 100)) + locale.percent();
    QString text = blockName(block) + QStringLiteral(" — ") + ByteCountFormatter::string(block.sizeInBytes) +
                   QStringLiteral(", ") + percent + QStringLiteral(" of this folder");
    // A folder read in part is bigger than it shows.
    if (const int unreadable = block.entry ? block.entry->unreadableFolderCount : 0; unreadable > 0)
        text += unreadable == 1 ? QStringLiteral(", not counting 1 unreadable folder inside")
                                : QStringLiteral(", not counting %1 unreadable folders inside")
                                      .arg(locale.toString(unreadable));
    return text;
}

std::optional<int> SpaceMapBlocksView::blockAt(const QPointF& point) const
{
    for (int i = 0; i < m_blocks.size(); ++i) {
        // QRectF counts its edges as inside, so a point on the border of two blocks goes to the
        // one with the lower index. The margin around the treemap belongs to no block.
        if (m_blocks[i].frame.contains(point))
            return i;
    }
    return std::nullopt;
}

// The type of a name is looked up by glob patterns, which is slow: colours are kept by the name's suffixes.
QColor SpaceMapBlocksView::fileColor(const QString& name)
{
    static QHash<QString, QColor> colorsBySuffix;
    // The search starts at the second character, so the leading dot of a hidden file begins no
    // suffix: ".profile" has none, while "Backup.TAR.gz" gives ".tar.gz" and is looked up as
    // "a.tar.gz".
    const qsizetype dot = name.indexOf(QLatin1Char('.'), 1);
    const QString suffix = dot < 0 ? QString() : name.mid(dot).toLower();
    if (const auto found = colorsBySuffix.constFind(suffix); found != colorsBySuffix.constEnd())
        return *found;
    const QColor color = typeColor(QStringLiteral("a") + suffix);
    colorsBySuffix.insert(suffix, color);
    return color;
}

QColor SpaceMapBlocksView::typeColor(const QString& name)
{
    static const QMimeDatabase database;
    static const QStringList archiveTypes{
        QStringLiteral("application/zip"),
        QStringLiteral("application/x-tar"),
        QStringLiteral("application/x-compressed-tar"),
        QStringLiteral("application/x-bzip-compressed-tar"),
        QStringLiteral("application/x-xz-compressed-tar"),
        QStringLiteral("application/x-zstd-compressed-tar"),
        QStringLiteral("application/x-7z-compressed"),
        QStringLiteral("application/vnd.rar"),
        QStringLiteral("application/x-cd-image"),
        QStringLiteral("application/x-raw-disk-image"),
    };
    // Matching by extension looks at the name alone and does not open a file, which is why
    // fileColor can pass a made-up name.
    const auto type = database.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    const QString typeName = type.name();
    if (typeName.startsWith(QLatin1String("video/")))
        return QColor::fromRgba(SystemColors::purple);
    if (typeName.startsWith(QLatin1String("audio/")))
        return QColor::fromRgba(SystemColors::pink);
    if (typeName.startsWith(QLatin1String("image/")))
        return QColor::fromRgba(SystemColors::green);
    for (const auto& archive : archiveTypes) {
        // Also true for types derived from a listed one, so a document format that the MIME
        // database bases on ZIP is coloured as an archive.
        if (type.inherits(archive))
            return QColor::fromRgba(SystemColors::brown);
    }
    return QColor::fromRgba(SystemColors::teal);
}

QColor SpaceMapBlocksView::blockColor(int index) const
{
    const auto& block = m_blocks[index];
    if (!block.entry)
        return secondaryLabelColor(QWidget::palette());
    // Folders and entries with a symbol take their colour from their rank, not their name: the
    // palette has 12 colours, so block 12 is blue again like block 0. An entry that changes rank
    // changes colour.
    if (block.entry->isFolder || block.entry->symbolName)
        return QColor::fromRgba(blockPalette()[index % blockPalette().size()]);
    return fileColor(block.entry->name);
}

// Not const, since the icon found is stored for the next paint. A thumbnail that arrives later
// overwrites it under the same path.
QIcon SpaceMapBlocksView::blockIcon(const Block& block)
{
    if (!block.entry)
        return SymbolIcons::icon(QStringLiteral("doc.on.doc"));
    const auto& entry = *block.entry;
    if (const auto found = m_icons.constFind(entry.path); found != m_icons.constEnd())
        return *found;
    QIcon icon;
    if (entry.symbolName)
        icon = SymbolIcons::tintedIcon(*entry.symbolName, QWidget::palette().color(QPalette::Highlight), 32);
    else
        icon = m_types.icon(fileItemOf(entry), true);
    m_icons.insert(entry.path, icon);
    return icon;
}

void SpaceMapBlocksView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF exposed = event->rect();
    for (int i = 0; i < m_blocks.size(); ++i) {
        // Skips blocks outside the exposed area, which saves drawing their text and icons on
        // partial repaints.
        if (m_blocks[i].frame.intersects(exposed))
            drawBlock(painter, i);
    }
}

void SpaceMapBlocksView::drawBlock(QPainter& painter, int index)
{
    const auto& block = m_blocks[index];
    // One pixel off each side leaves a gap of two between neighbours.
    const QRectF box = block.frame.adjusted(1, 1, -1, -1);
    if (box.width() < 1 || box.height() < 1)
        return;
    const bool hovered = m_hoveredIndex == index;
    const bool selected = block.entry && m_selectedPaths.contains(block.entry->path);
    const qreal radius = std::min({box.width() / 4, box.height() / 4, qreal(5)});
    const QColor color = blockColor(index);
    QPainterPath outline;
    // The half pixel keeps a stroke of width 1 within the box; the selected stroke of width 2
    // reaches half a pixel into the gap.
    outline.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(outline, withAlpha(color, hovered || selected ? 0.5 : 0.32));
    painter.strokePath(outline, QPen(withAlpha(color, selected ? 1.0 : 0.6), selected ? 2 : 1));

    const QFont names = nameFont(font());
    const QFont sizes = sizeFont(font());
    const qreal nameHeight = QFontMetricsF(names).height();
    const qreal sizeHeight = QFontMetricsF(sizes).height();
    const QRectF text = box.adjusted(6, 5, -6, -5);
    // Two lines of text need a frame at least 54 wide: 40 for the text, 12 for its margins and 2
    // for the gap.
    if (text.width() >= 40 && text.height() >= nameHeight + sizeHeight) {
        const QRectF nameLine(text.left(), text.top(), text.width(), nameHeight);
        const QRectF sizeLine(text.left(), nameLine.bottom(), text.width(), sizeHeight);
        painter.setFont(names);
        painter.setPen(QWidget::palette().color(QPalette::WindowText));
        painter.drawText(nameLine, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(names).elidedText(blockName(block), Qt::ElideMiddle, text.width()));
        painter.setFont(sizes);
        painter.setPen(secondaryLabelColor(QWidget::palette()));
        painter.drawText(sizeLine, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(sizes).elidedText(ByteCountFormatter::string(block.sizeInBytes),
                                                         Qt::ElideMiddle, text.width()));
        const QRectF iconArea(text.left(), sizeLine.bottom() + 4, text.width(),
                              text.bottom() - sizeLine.bottom() - 4);
        const qreal side = std::min({iconArea.width(), iconArea.height(), maximumIconSide});
        if (side >= 20)
            drawFitted(
                painter, blockIcon(block),
                QRectF(iconArea.center().x() - side / 2, iconArea.center().y() - side / 2, side, side));
        // A block with text but under 20 pixels left below it stays without an icon.
        return;
    }
    // Too small for text: the icon alone, at 60% of the shorter side. A box of 20 gives 12, the
    // smallest that is drawn.
    const qreal side = 0.6 * std::min(box.width(), box.height());
    if (side >= 12)
        drawFitted(painter, blockIcon(block),
                   QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side));
}

void SpaceMapBlocksView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The whole layout is redone, not just scaled, because the area decides how many entries stand
    // alone.
    rebuildLayout();
}

void SpaceMapBlocksView::setHovered(std::optional<int> index)
{
    // Moves within one block cause no repaint.
    if (index == m_hoveredIndex)
        return;
    m_hoveredIndex = index;
    update();
}

void SpaceMapBlocksView::mouseMoveEvent(QMouseEvent* event)
{
    setHovered(blockAt(event->position()));
}

void SpaceMapBlocksView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovered(std::nullopt);
}

void SpaceMapBlocksView::mousePressEvent(QMouseEvent* event)
{
    const auto index = blockAt(event->position());
    // The folded block stands for no single path, so a press on it does nothing.
    if (event->button() != Qt::LeftButton || !index || !m_blocks[*index].entry)
        return;
    if (onSelect)
        onSelect(m_blocks[*index].entry->path);
}

// Qt sends the double-click event in place of the second press: a folder opens, a file is selected again.
void SpaceMapBlocksView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const auto index = blockAt(event->position());
    if (event->button() != Qt::LeftButton || !index || !m_blocks[*index].entry)
        return;
    const auto& entry = *m_blocks[*index].entry;
    // The first press of the double click has already reported the folder to onSelect, so a
    // handler sees the selection before the opening.
    if (entry.isFolder) {
        if (onOpen)
            onOpen(entry.path);
    } else if (onSelect) {
        onSelect(entry.path);
    }
}

bool SpaceMapBlocksView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const auto index = blockAt(help->pos());
        // The block's rectangle is passed along so that Qt hides the tip once the pointer leaves
        // that block, although it is still over the same widget.
        if (index)
            QToolTip::showText(help->globalPos(), toolTipText(*index), this,
                               m_blocks[*index].frame.toAlignedRect());
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

} // namespace Pallesk
