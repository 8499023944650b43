#include "SpaceMapBlocksView.h"

#include "ByteCountFormatter.h"
#include "QtPrinters.h"
#include "QueuedCalls.h"
#include "SymbolIcons.h"
#include "SystemColors.h"
#include "TemporaryFolder.h"
#include "ThumbnailService.h"

#include <QAccessible>
#include <QImage>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace Pallesk::Testing {
namespace {

using Entry = FolderSizes::Entry;

QList<Entry> entriesOf(const QList<qint64>& sizes, const QString& folder = QStringLiteral("/f"))
{
    QList<Entry> entries;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const QString name = QStringLiteral("e%1").arg(i);
        entries.append(Entry{folder + u'/' + name, name, true, sizes[i], std::nullopt});
    }
    return entries;
}

QList<qint64> repeated(qint64 size, int count)
{
    return QList<qint64>(count, size);
}

class SpaceMapBlocksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(520, 700);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Through the window, as the window system sends them: press, release, double click, release.
    void doubleClick(const QPoint& point)
    {
        QTest::mouseDClick(view.windowHandle(), Qt::LeftButton, {}, point);
    }

    [[nodiscard]] QPoint centreOf(int index) const { return view.blocks()[index].frame.center().toPoint(); }

    SpaceMapBlocksView view;
};

TEST_F(SpaceMapBlocksTest, EntryListsGiveTheirBlocks)
{
    struct Case {
        const char* name;
        QList<qint64> sizes;
        int blocks;
        std::optional<int> folded; // otherCount of the block of other items
        std::optional<int> foldedIndex;
    };
    const QList<Case> cases{
        {"none", {}, 0, {}, {}},
        {"only empty entries", {0, 0}, 0, {}, {}},
        // Only the first is large enough, but at least eight get blocks and one leftover is drawn as itself.
        {"nine, one large", QList<qint64>{1'000'000'000} + repeated(1, 8), 9, {}, {}},
        {"thirty, twelve large", repeated(1000, 12) + repeated(1, 18), 13, 18, 12},
        // The folded tail outweighs every entry: it comes first, at the top left.
        {"a heavy tail", repeated(10'000, 8) + repeated(100, 2000), 9, 2000, 0},
    };
    for (const auto& c : cases) {
        view.setEntries(QStringLiteral("/f"), entriesOf(c.sizes), true);
        const auto& blocks = view.blocks();
        EXPECT_EQ(blocks.size(), c.blocks) << c.name;
        std::optional<int> folded;
        std::optional<int> foldedIndex;
        for (int i = 0; i < blocks.size(); ++i) {
            if (!blocks[i].entry) {
                folded = blocks[i].otherCount;
                foldedIndex = i;
            }
            if (i > 0) {
                EXPECT_GE(blocks[i - 1].sizeInBytes, blocks[i].sizeInBytes) << c.name;
            }
            EXPECT_TRUE(QRectF(view.rect()).contains(blocks[i].frame)) << c.name;
        }
        EXPECT_EQ(folded, c.folded) << c.name;
        EXPECT_EQ(foldedIndex, c.foldedIndex) << c.name;
        if (foldedIndex) {
            const auto& other = blocks[*foldedIndex];
            EXPECT_EQ(view.blockName(other),
                      QLocale::system().toString(*c.folded) + QStringLiteral(" other items"));
            qint64 tail = 0;
            for (qsizetype i = blocks.size() - 1; i < c.sizes.size(); ++i)
                tail += c.sizes[i];
            EXPECT_EQ(other.sizeInBytes, tail) << c.name;
            if (*foldedIndex == 0) {
                EXPECT_EQ(other.frame.topLeft(), QPointF(8, 8)) << c.name;
            }
        }
    }
    // Files take the colour of their type, by name.
    for (const auto& [name, color] :
         {std::pair{"clip.MOV", SystemColors::purple}, std::pair{"song.flac", SystemColors::pink},
          std::pair{"my.photo.png", SystemColors::green}, std::pair{"src.tar.gz", SystemColors::brown},
          std::pair{"disk.iso", SystemColors::brown}, std::pair{"backup.zip", SystemColors::brown},
          std::pair{"notes.txt", SystemColors::teal}, std::pair{"README", SystemColors::teal}})
        EXPECT_EQ(SpaceMapBlocksView::fileColor(QString::fromLatin1(name)).rgba(), color) << name;
    // The images of the map exist: the fold's and Measure Again's.
    for (const char* symbol : {"doc.on.doc", "arrow.clockwise"})
        EXPECT_TRUE(SymbolIcons::hasSymbol(QString::fromLatin1(symbol))) << symbol;
    // No room: a view of 16 pixels has no blocks.
    view.resize(16, 300);
    view.setEntries(QStringLiteral("/f"), entriesOf({5, 4}), true);
    EXPECT_TRUE(view.blocks().isEmpty());
}

TEST_F(SpaceMapBlocksTest, TooltipsAccessibilityAndClicks)
{
    QList<Entry> entries{
        {QStringLiteral("/f/big.mov"), QStringLiteral("big.mov"), false, 1'200'000, std::nullopt},
        {QStringLiteral("/f/Docs"), QStringLiteral("Docs"), true, 1'657'143, std::nullopt}};
    entries.append(entriesOf(repeated(0, 3)));
    std::swap(entries[0], entries[1]);
    view.setEntries(QStringLiteral("/f"), entries, true);
    ASSERT_EQ(view.blocks().size(), 2);
    EXPECT_EQ(view.totalInBytes(), 2'857'143);
    EXPECT_EQ(view.toolTipText(1), QStringLiteral("big.mov — 1.2 MB, 42% of this folder"));
    EXPECT_TRUE(view.toolTipText(2).isEmpty());

    auto* accessible = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Grouping);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Space Map"));
    ASSERT_EQ(accessible->childCount(), 2);
    for (int i = 0; i < 2; ++i) {
        auto* child = accessible->child(i);
        EXPECT_EQ(child->role(), QAccessible::Button);
        EXPECT_EQ(child->text(QAccessible::Name), view.toolTipText(i));
        EXPECT_EQ(child->rect().size(), view.blocks()[i].frame.toAlignedRect().size());
        EXPECT_EQ(accessible->indexOfChild(child), i);
    }

    QStringList selected;
    QStringList opened;
    view.onSelect = [&](const QString& path) { selected.append(path); };
    view.onOpen = [&](const QString& path) { opened.append(path); };
    // A double click on a file selects it twice and opens nothing; on a folder it opens it.
    doubleClick(centreOf(1));
    EXPECT_EQ(selected, QStringList(2, QStringLiteral("/f/big.mov")));
    EXPECT_TRUE(opened.isEmpty());
    selected.clear();
    doubleClick(centreOf(0));
    EXPECT_EQ(selected, QStringList{QStringLiteral("/f/Docs")});
    EXPECT_EQ(opened, QStringList{QStringLiteral("/f/Docs")});
    // The margin holds no block; hovering follows the mouse.
    selected.clear();
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(selected.isEmpty());
    QTest::mouseMove(&view, centreOf(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.hoveredIndex() == 1; }, 30000));

    // The block of other items answers no click.
    view.setEntries(QStringLiteral("/f"), entriesOf(repeated(1000, 12) + repeated(1, 18)), true);
    QTest::mouseClick(&view, Qt::LeftButton, {}, centreOf(12));
    EXPECT_TRUE(selected.isEmpty());
}

TEST_F(SpaceMapBlocksTest, ThumbnailsAreAskedOncePerFolderAndLateOnesAreDropped)
{
    TemporaryFolder folder;
    QImage image(200, 120, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString png = folder.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(image.save(png));
    const QList<Entry> entries{
        {png, QStringLiteral("picture.png"), false, 50'000, std::nullopt},
        {folder.filePath(QStringLiteral("sub")), QStringLiteral("sub"), true, 40'000, std::nullopt}};
    auto& service = ThumbnailService::shared();
    QSignalSpy ready(&service, &ThumbnailService::thumbnailReady);
    view.setEntries(folder.path(), entries, false);
    EXPECT_EQ(view.thumbnailRequestedPaths(), QSet<QString>{png});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ready.isEmpty(); }, 30000));
    EXPECT_EQ(ready.first().first().toString(), png);

    // The same folder measured again asks for nothing more.
    ready.clear();
    view.setEntries(folder.path(), entries, true);
    const FileItem picture(png, QStringLiteral("picture.png"), false, false, false, false, 50'000, {}, {}, {},
                           {}, {}, {}, {});
    EXPECT_FALSE(service.isPending(picture));
    // A request the view queued for later has been made by now, and would be pending.
    ASSERT_TRUE(runQueuedCalls());
    EXPECT_FALSE(service.isPending(picture));
    EXPECT_TRUE(ready.isEmpty());
    EXPECT_TRUE(view.hasIcon(png));

    // Another folder: a thumbnail of the old one arriving late is dropped.
    view.setEntries(QStringLiteral("/elsewhere"), entriesOf({10, 5}, QStringLiteral("/elsewhere")), true);
    EXPECT_FALSE(view.hasIcon(png));
    Q_EMIT service.thumbnailReady(png, image);
    EXPECT_FALSE(view.hasIcon(png));
}

} // namespace
} // namespace Pallesk::Testing
