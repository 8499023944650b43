/*
 * Tests three pieces of the file commands' interface as real widgets: the row of tag circles in a
 * menu, the menu of templates and the section that shows a file's checksums. The tag tests check
 * geometry, clicks and single pixels, and the template test fills one menu twice around a change
 * of its folder. The checksum tests follow the view's state: it starts by itself or waits for
 * calculate, computes in the background and ends in results, an error or a refusal. For that
 * reason they wait for a state first and check it afterwards.
 */
#include "ChecksumsSectionView.h"
#include "FinderTagColors.h"
#include "LocalFileSystemProvider.h"
#include "SettledJobs.h"
#include "TagMenuItemView.h"
#include "TemplateMenuController.h"
#include "TemplateStore.h"
#include "TemporaryFolder.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

using namespace Pallesk;
using Pallesk::Testing::TemporaryFolder;

namespace {

// The colours repeat after eight tags: index 7 gets value 7 and index 8 gets value 0 again.
QList<FileTag> tags(int count)
{
    QList<FileTag> result;
    for (int index = 0; index < count; ++index)
        result.append({QStringLiteral("Tag %1").arg(index), FileTagColor(index % 8)});
    return result;
}

TEST(TagMenuItemViewTest, LaysOutOneCirclePerTag)
{
    // Each circle takes 22 pixels and the row has 22 more, so seven tags give 22 + 7 * 22 = 176.
    // The first circle is at 14 and the seventh at 14 + 6 * 22 = 146. Without tags there is no
    // last circle and the -1 is not used.
    for (const auto& [count, width, lastX] : {std::tuple{0, 22, -1}, {1, 44, 14}, {7, 176, 146}}) {
        TagMenuItemView view(tags(count), {}, {});
        EXPECT_EQ(view.size(), QSize(width, 26));
        ASSERT_EQ(view.circleButtons().size(), count);
        if (count > 0) {
            EXPECT_EQ(view.circleButtons().last()->geometry(), QRect(lastX, 5, 16, 16));
        }
    }
}

TEST(TagMenuItemViewTest, AppliedTagsOfferRemovalAndAClickClosesTheMenuOnce)
{
    QList<FileTag> clicked;
    QMenu menu;
    // Made with new because the action takes ownership in setDefaultWidget, and the action belongs
    // to the menu.
    auto* view = new TagMenuItemView({{"Red", FileTagColor::red}, {"Blue", FileTagColor::blue}}, {"Red"},
                                     [&](const FileTag& tag) { clicked.append(tag); });
    auto* action = new QWidgetAction(&menu);
    action->setDefaultWidget(view);
    menu.addAction(action);
    menu.popup(QPoint(0, 0));
    // The menu has to be on the screen first, or the check below that the click closed it would
    // pass without any click.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    EXPECT_EQ(view->circleButtons()[0]->toolTip(), "Remove “Red”");
    EXPECT_EQ(view->circleButtons()[1]->toolTip(), "Tag “Blue”");
    EXPECT_EQ(view->circleButtons()[0]->accessibleName(), "Remove “Red”");
    view->circleButtons()[0]->click();
    EXPECT_FALSE(menu.isVisible());
    // Exactly one call, with the whole tag and not just its name, also for a tag that is already
    // applied.
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.first(), (FileTag{"Red", FileTagColor::red}));
}

TEST(TagMenuItemViewTest, TheMenuRowAndTheListDotShowTheSameColour)
{
    for (const auto color :
         {FileTagColor::gray, FileTagColor::green, FileTagColor::purple, FileTagColor::blue,
          FileTagColor::yellow, FileTagColor::red, FileTagColor::orange}) {
        const QImage row = TagMenuItemView::circleImage(color, false).toImage();
        const auto dot = FinderTagColors::makeTagDotsImage({{"Tag", color}}, 12, Qt::white, Qt::black);
        ASSERT_TRUE(dot);
        // Compares the middle of each picture, (8, 8) in the larger circle and (6, 6) in the dot
        // of size 12, where no outline or soft edge changes the colour.
        EXPECT_EQ(row.pixelColor(8, 8), dot->pixelColor(6, 6)) << FinderTagColors::label(color).toStdString();
    }
}

TEST(TagMenuItemViewTest, CirclesAreFilledWithTheTagColour)
{
    const QImage red = TagMenuItemView::circleImage(FileTagColor::red, false).toImage();
    // The point (8, 3) is near the top but inside the circle, while the corner (0, 0) lies outside
    // and must stay transparent.
    EXPECT_EQ(red.pixelColor(8, 3), TagMenuItemView::tagColor(FileTagColor::red));
    EXPECT_EQ(red.pixelColor(0, 0).alpha(), 0);
    const QImage applied = TagMenuItemView::circleImage(FileTagColor::blue, true).toImage();
    // The checkmark adds light pixels inside the circle.
    auto lightPixels = [](const QImage& image) {
        // Counts in the inner square from 4 to 11 both ways, which keeps the circle's edge out.
        // Lightness goes up to 255, so above 200 is nearly white. The plain blue circle must give
        // 0, which shows that the pixels counted in the other one come from the checkmark.
        int count = 0;
        for (int y = 4; y < 12; ++y)
            for (int x = 4; x < 12; ++x)
                count += image.pixelColor(x, y).lightness() > 200 ? 1 : 0;
        return count;
    };
    EXPECT_GT(lightPixels(applied), 0);
    EXPECT_EQ(lightPixels(TagMenuItemView::circleImage(FileTagColor::blue, false).toImage()), 0);
}

TEST(TemplateMenuControllerTest, ListsTemplatesThenTheTwoCommands)
{
    TemporaryFolder data;
    // The store's path is static and shared by the process, so the test points it into its own
    // folder and resets it at the end.
    TemplateStore::setFolderPathForTesting(data.filePath("Templates"));
    QMenu menu;
    TemplateMenuController::fillMenu(&menu);
    QStringList titles;
    for (const auto* action : menu.actions())
        titles.append(action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(titles, (QStringList{"Markdown.md", "Shell Script.sh", "Web Page.html", "-", "Save as Template",
                                   "Show Templates Folder"}));

    // Empties the folder but leaves it in place, and the templates must not come back on the next
    // fill.
    for (const auto& path : TemplateStore::templates())
        QFile::remove(path);
    TemplateMenuController::fillMenu(&menu);
    // The placeholder, the separator and the two commands. The menu held six entries before, so
    // filling it also clears the old ones.
    ASSERT_EQ(menu.actions().size(), 4);
    EXPECT_EQ(menu.actions().first()->text(), "No Templates");
    EXPECT_FALSE(menu.actions().first()->isEnabled());
    TemplateStore::setFolderPathForTesting({});
}

// Gives each test a folder of its own and a provider that reads items from it. waitForState drops
// the result of its wait, so a test checks the state afterwards and a failure then shows which
// state the view was in.
class ChecksumsSectionViewTest : public ::testing::Test {
protected:
    FileItem fileItem(const QString& path) { return provider->item(path); }
    void waitForState(ChecksumsSectionView& view, ChecksumsSectionView::State state)
    {
        (void)QTest::qWaitFor([&] { return view.state() == state; }, 30000);
    }

    TemporaryFolder folder;
    std::shared_ptr<LocalFileSystemProvider> provider = std::make_shared<LocalFileSystemProvider>();
};

TEST_F(ChecksumsSectionViewTest, SmallLocalFilesAreHashedAtOnceAndComparedWithTheClipboard)
{
    const QString path = folder.write("hello.txt", "hello\n");
    // SHA-1 of "hello\n", upper case with blanks around it.
    QGuiApplication::clipboard()->setText("  F572D396FAE9206628714FB2CE00F72E94F2258F \n");
    ChecksumsSectionView view(fileItem(path), provider);
    // Still computing right after construction, so the hashing does not hold up the constructor.
    EXPECT_EQ(view.state(), ChecksumsSectionView::State::computing);
    waitForState(view, ChecksumsSectionView::State::results);
    ASSERT_EQ(view.state(), ChecksumsSectionView::State::results);
    EXPECT_EQ(view.messageText(), "SHA-1 matches the clipboard");

    // 32 characters is the length of an MD5 in hexadecimal, and SHA-1 has 40, so the length
    // decides which checksum the text is compared with.
    QGuiApplication::clipboard()->setText(QString(32, 'a'));
    ChecksumsSectionView again(fileItem(path), provider);
    // No wait this time: the first view's results for the unchanged file are reused, and the
    // second starts out with them.
    EXPECT_EQ(again.state(), ChecksumsSectionView::State::results);
    EXPECT_EQ(again.messageText(), "MD5 doesn’t match the clipboard");
    QGuiApplication::clipboard()->clear();
}

TEST_F(ChecksumsSectionViewTest, LargeUnsizedAndPlaceholderFilesWaitForCalculate)
{
    const QString path = folder.write("data.bin", "x");
    FileItem big = fileItem(path);
    // The file holds a single byte; just the item claims one byte more than the limit. The view
    // decides by what the listing says, before it reads anything.
    big.sizeInBytes = ChecksumsSectionView::automaticLimit + 1;
    FileItem unsized = fileItem(path);
    unsized.sizeInBytes.reset();
    FileItem placeholder = fileItem(path);
    placeholder.cloudStatus = FileCloudStatus::notDownloaded;
    for (const auto& item : {big, unsized, placeholder}) {
        ChecksumsSectionView view(item, provider);
        EXPECT_EQ(view.state(), ChecksumsSectionView::State::calculate);
        EXPECT_EQ(view.messageText(), "Reads the whole file.");
    }
}

TEST_F(ChecksumsSectionViewTest, StopReturnsToCalculateAndFilesWithoutSizeOrDateAreNotCached)
{
    const QString path = folder.write("plain.txt", "abc");
    FileItem item = fileItem(path);
    // Without a size the view does not start by itself, which leaves the moment of starting to the
    // test.
    item.sizeInBytes.reset();
    item.modifiedAt.reset();
    ChecksumsSectionView view(item, provider);
    view.calculate();
    EXPECT_EQ(view.state(), ChecksumsSectionView::State::computing);
    // A maximum of 0 turns a QProgressBar into a busy indicator, as there is no total to measure
    // against.
    EXPECT_EQ(view.progressBar()->maximum(), 0);
    view.stop();
    EXPECT_EQ(view.state(), ChecksumsSectionView::State::calculate);
    // Started again right after the stop, so the stopped run must not disturb the new one.
    view.calculate();
    waitForState(view, ChecksumsSectionView::State::results);
    EXPECT_EQ(view.state(), ChecksumsSectionView::State::results);
    // Size and date are what would show that a file has changed; without them a stored result
    // could be out of date unnoticed.
    EXPECT_FALSE(ChecksumsSectionView::isCached(item, *provider));

    FileItem missing = fileItem(path);
    // The item keeps the size and date of the real file, so the view starts by itself and fails
    // when it reads. Only the start of the message is compared, because the reason follows it.
    missing.path = folder.filePath("gone.txt");
    ChecksumsSectionView failing(missing, provider);
    waitForState(failing, ChecksumsSectionView::State::error);
    EXPECT_EQ(failing.state(), ChecksumsSectionView::State::error);
    EXPECT_TRUE(failing.messageText().startsWith("Couldn’t read the file: "));
}

// At the inspector's width every checksum is shown whole, wrapped inside the section, and can be selected.
TEST_F(ChecksumsSectionViewTest, ChecksumsWrapInsideTheInspectorsWidth)
{
    const QString path = folder.write("wide.txt", "checksums are wider than the inspector\n");
    QWidget inspector;
    auto* layout = new QVBoxLayout(&inspector);
    layout->setContentsMargins(14, 0, 14, 0);
    auto* view = new ChecksumsSectionView(fileItem(path), provider, 64);
    layout->addWidget(view);
    layout->addStretch(1);
    inspector.resize(280, 400);
    inspector.show();
    waitForState(*view, ChecksumsSectionView::State::results);
    ASSERT_EQ(view->state(), ChecksumsSectionView::State::results);
    // The layout follows in the event loop's own time: each value is waited for to take the lines its text
    // needs, then checked.
    const auto inside = [&](QWidget* child) {
        // The right edge in the inspector's coordinates. Content from 14 with a width of 280 - 28
        // = 252 ends at 265, since QRect::right is left + width - 1, and that is within 266.
        return QRect(child->mapTo(&inspector, QPoint(0, 0)), child->size()).right() <= 280 - 14;
    };
    // Estimates the room from whole lines and whole characters, using the width of 0. With 30
    // characters to a line, 64 need three lines: 3 * 30 = 90 is enough and 2 * 30 = 60 is not.
    const auto wrapped = [&](QWidget* child, const QString& text) {
        const QFontMetrics metrics(child->font());
        const int lines = child->height() / metrics.lineSpacing();
        const int perLine = child->width() / metrics.horizontalAdvance(QLatin1Char('0'));
        return qsizetype(lines) * perLine >= text.size();
    };
    const auto values = [&] {
        QList<std::pair<QWidget*, QString>> found;
        for (QWidget* child : view->findChildren<QWidget*>()) {
            QString text;
            if (auto* label = qobject_cast<QLabel*>(child))
                text = label->text();
            else if (auto* edit = qobject_cast<QPlainTextEdit*>(child))
                text = edit->toPlainText();
            // Recognises checksums by their form, at least 32 characters without a blank, so
            // headings and messages drop out and the test does not depend on which kind of widget
            // shows them.
            if (text.size() >= 32 && !text.contains(u' '))
                found.append({child, text});
        }
        return found;
    };
    (void)QTest::qWaitFor(
        [&] {
            const auto shown = values();
            // True for an empty list as well, so the count at the end of the test is needed to
            // show that there were values to check.
            return std::all_of(shown.begin(), shown.end(), [&](const auto& value) {
                return inside(value.first) && wrapped(value.first, value.second);
            });
        },
        30000);
    const auto shown = values();
    for (const auto& [child, text] : shown) {
        const QRect area(child->mapTo(&inspector, QPoint(0, 0)), child->size());
        EXPECT_LE(area.right(), 280 - 14) << text.toStdString();
        // The lines it has room for hold the whole text.
        EXPECT_TRUE(wrapped(child, text)) << text.toStdString();
        if (auto* edit = qobject_cast<QPlainTextEdit*>(child)) {
            EXPECT_TRUE(edit->textInteractionFlags() & Qt::TextSelectableByMouse);
        }
    }
    EXPECT_EQ(shown.size(), 3);
}

// Only regular files are hashed without asking, a link by the size of what it leads to; a device or a
// pipe is never read, also when asked for by hand.
TEST_F(ChecksumsSectionViewTest, LinksGoByTheirTargetAndDevicesAndPipesAreRefused)
{
    using State = ChecksumsSectionView::State;
    folder.write("small.txt", "abc");
    // Growing the empty file by resize gives it the size without the test having to write that
    // much data.
    ASSERT_TRUE(QFile(folder.write("big.bin", "")).resize(ChecksumsSectionView::automaticLimit + 1));
    // Opening a pipe for reading blocks until something writes to it, and nothing here does, so a
    // view that tried would never settle.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath("pipe")).constData(), 0600), 0);
    // The relative targets are resolved from the link's own folder, where both files were just
    // made. The two devices never come to an end, so reading one through would not finish.
    for (const auto& [name, target] :
         {std::pair{"toZero", "/dev/zero"}, std::pair{"toRandom", "/dev/urandom"},
          std::pair{"toSmall", "small.txt"}, std::pair{"toBig", "big.bin"}})
        ASSERT_TRUE(QFile::link(QString::fromLatin1(target), folder.filePath(QString::fromLatin1(name))));
    struct Case {
        const char* name;
        State state;
        QString message;
    };
    // The two links to files show that the target's size counts: both links are tiny themselves,
    // yet one is hashed at once and the other waits.
    const Case cases[] = {
        {"toZero", State::refused, "“toZero” leads to a device, not a file, so it has no checksum."},
        {"toRandom", State::refused, "“toRandom” leads to a device, not a file, so it has no checksum."},
        {"pipe", State::refused, "“pipe” is a pipe, not a file, so it has no checksum."},
        {"toSmall", State::results, {}},
        {"toBig", State::calculate, "Reads the whole file."},
    };
    for (const auto& c : cases) {
        ChecksumsSectionView view(fileItem(folder.filePath(QString::fromLatin1(c.name))), provider);
        waitForState(view, c.state);
        // What the view reads runs on the pool: once it has settled, the state is the last one.
        ASSERT_TRUE(Testing::settleJobs());
        EXPECT_EQ(view.state(), c.state) << c.name;
        EXPECT_EQ(view.messageText(), c.message) << c.name;
    }

    // Asked for by hand of a device the listing did not name as one: refused, nothing read.
    FileItem unnamed = fileItem(folder.filePath("toZero"));
    // Takes away the type that would give the device away, and the size above the limit keeps the
    // view from starting by itself. The refusal can then come only from the check that calculate
    // makes.
    unnamed.contentType.reset();
    unnamed.sizeInBytes = ChecksumsSectionView::automaticLimit + 1;
    ChecksumsSectionView view(unnamed, provider);
    EXPECT_EQ(view.state(), State::calculate);
    view.calculate();
    waitForState(view, State::refused);
    EXPECT_EQ(view.state(), State::refused);
    EXPECT_EQ(view.messageText(), "“toZero” leads to a device, not a file, so it has no checksum.");
}

} // namespace
