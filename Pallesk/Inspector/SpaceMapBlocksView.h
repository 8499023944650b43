#pragma once

#include "FileTypeResolver.h"
#include "FolderSizes.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace Pallesk {

// The blocks of the space map: one measurement of a folder drawn as a treemap of rounded blocks, largest
// first, each with its name, size and icon (a thumbnail for files once one is made) where there is room. The
// tail of entries too small to be seen is folded into one block of "N other items". The hovered block and
// the blocks of the pane's selected items are highlighted. A press reports the entry to onSelect; a double
// click opens a folder (onOpen) or selects a file again. It measures nothing itself.
//
// At most 501 blocks: the entries whose area is at least 144 square pixels (at least 8, at most 500) get a
// block of their own, the rest are folded unless only one would be left, which is drawn as itself.
// Thumbnails are asked for once per path per folder, from the layout, only for file blocks of at least
// 20 × 20; a thumbnail for a path not asked in the shown folder is dropped.
class SpaceMapBlocksView : public QWidget {
    Q_OBJECT
public:
    struct Block {
        // Absent for the block of other items.
        std::optional<FolderSizes::Entry> entry;
        int otherCount = 0;
        qint64 sizeInBytes = 0;
        QRectF frame;
    };

    explicit SpaceMapBlocksView(QWidget* parent = nullptr);

    std::function<void(const QString& path)> onSelect;
    std::function<void(const QString& path)> onOpen;

    // One measurement of folderPath, its entries largest first. A new folder forgets the icons and
    // thumbnail requests of the old one.
    void setEntries(const QString& folderPath, const QList<FolderSizes::Entry>& entries, bool isComplete);
    void setSelectedPaths(const QSet<QString>& paths);
    [[nodiscard]] const QSet<QString>& selectedPaths() const { return m_selectedPaths; }

    [[nodiscard]] const QList<Block>& blocks() const { return m_blocks; }
    [[nodiscard]] const std::optional<QString>& folderPath() const { return m_folderPath; }
    [[nodiscard]] qint64 totalInBytes() const { return m_totalInBytes; }
    [[nodiscard]] const QSet<QString>& thumbnailRequestedPaths() const { return m_thumbnailRequestedPaths; }
    [[nodiscard]] bool hasIcon(const QString& path) const { return m_icons.contains(path); }
    [[nodiscard]] std::optional<int> hoveredIndex() const { return m_hoveredIndex; }

    // "NAME — SIZE, 42% of this folder" for the block at index; empty for no block.
    [[nodiscard]] QString toolTipText(int index) const;
    [[nodiscard]] QString blockName(const Block& block) const;
    // The first block containing point, if any.
    [[nodiscard]] std::optional<int> blockAt(const QPointF& point) const;

    // How many of entries get a block of their own in rect.
    [[nodiscard]] static int ownBlockCount(const QList<FolderSizes::Entry>& entries, const QRectF& rect);
    // The first n entries and, unless at most one is left, one block of the rest; largest first, stable.
    [[nodiscard]] static QList<Block> makeBlocks(const QList<FolderSizes::Entry>& entries, int n);
    // The colour of a file's block, by the type of its name.
    [[nodiscard]] static QColor fileColor(const QString& name);

private:
    [[nodiscard]] static QColor typeColor(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void rebuildLayout();
    void requestThumbnails();
    void thumbnailReady(const QString& path, const QImage& image);
    void setHovered(std::optional<int> index);
    [[nodiscard]] QColor blockColor(int index) const;
    [[nodiscard]] QIcon blockIcon(const Block& block);
    void drawBlock(QPainter& painter, int index);

    QSet<QString> m_selectedPaths;
    QList<Block> m_blocks;
    QList<FolderSizes::Entry> m_entries;
    std::optional<QString> m_folderPath;
    qint64 m_totalInBytes = 0;
    std::optional<int> m_hoveredIndex;
    QHash<QString, QIcon> m_icons;
    QSet<QString> m_thumbnailRequestedPaths;
    FileTypeResolver m_types;
};

} // namespace Pallesk
