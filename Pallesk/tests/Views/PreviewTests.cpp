/*
 * Checks the preview in three stages: the choice between a local file and a placeholder, the
 * loading of a file into image, PDF, text or facts, and the window that pages through a
 * controller's items. The first two stages are plain calls on values and temporary files. The
 * window stage runs on a fixture whose pane is shown and focused first, because present() and
 * updateController() find their controller through the keyboard focus. Content arrives later
 * through contentShown, so those tests wait for the signal, while placeholders are checked at
 * once.
 */
#include "PreviewContent.h"
#include "PreviewController.h"
#include "PreviewItem.h"
#include "PreviewWindow.h"

#include "CommandRouter.h"
#include "TemporaryFolder.h"
#include "ViewsTestFixtures.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;

TEST(PreviewItemsTest, ChoosesBySourceCacheKindAndTheSizeLimit)
{
    struct Case {
        const char* name;
        bool isLocal;
        bool isDirectory;
        std::optional<qint64> size;
        std::optional<QString> cached;
        PreviewItem::Kind kind;
        bool downloads;
        QString text; // local path or placeholder title
    };
    const Case cases[] = {
        {"local file", true, false, 5, std::nullopt, PreviewItem::Kind::localFile, false, "/srv/a.bin"},
        {"local folder", true, true, std::nullopt, std::nullopt, PreviewItem::Kind::localFile, false,
         "/srv/a.bin"},
        {"cached server file", false, false, 999999999999LL, QString("/cache/a.bin"),
         PreviewItem::Kind::localFile, false, "/cache/a.bin"},
        {"server folder", false, true, std::nullopt, std::nullopt, PreviewItem::Kind::placeholder, false,
         "a.bin"},
        {"no size", false, false, std::nullopt, std::nullopt, PreviewItem::Kind::placeholder, true,
         "Downloading \u201Ca.bin\u201D\u2026"},
        {"exactly the limit", false, false, 262144000, std::nullopt, PreviewItem::Kind::placeholder, true,
         "Downloading \u201Ca.bin\u201D\u2026"},
        {"one byte more", false, false, 262144001, std::nullopt, PreviewItem::Kind::placeholder, false,
         "\u201Ca.bin\u201D is too large to preview from the server (262.1 MB). Open it to download it."},
    };
    for (const Case& c : cases) {
        // Each row uses the same item path, so only the flags, the size and the cached path can
        // change the outcome. The cached row must therefore yield /cache/a.bin and not the item's
        // own /srv/a.bin.
        FileItem item = Testing::fileItem("/srv/a.bin", c.isDirectory, c.size);
        const PreviewItem preview = PreviewItems::choose(item, c.isLocal, c.cached);
        EXPECT_EQ(preview.kind, c.kind) << c.name;
        EXPECT_EQ(preview.needsDownload, c.downloads) << c.name;
        // The text column has two meanings: for a local file it is the path to read, for a
        // placeholder the title to show. The kind that was returned decides which field is
        // compared.
        EXPECT_EQ(preview.kind == PreviewItem::Kind::localFile ? preview.localPath : preview.title, c.text)
            << c.name;
        EXPECT_EQ(preview.item, item) << c.name;
    }
}

// A package is a directory with isPackage set on top. From the server it gets its bare name as
// title and no download, just like the plain server folder in the table above.
TEST(PreviewItemsTest, AServerPackageIsAFolderPlaceholder)
{
    FileItem app = Testing::fileItem("/srv/Tool.app", true);
    app.isPackage = true;
    const PreviewItem preview = PreviewItems::choose(app, false, std::nullopt);
    EXPECT_EQ(preview.title, "Tool.app");
    EXPECT_FALSE(preview.needsDownload);
}

TEST(PreviewContentTest, LoadsImagesPdfPagesAndTextAndFactsForTheRest)
{
    Testing::TemporaryFolder folder;
    struct Case {
        QString path;
        PreviewContent::Kind kind;
    };
    // The first four rows are loaded again by index further down, so their order matters. The blob
    // passes its length of 5 explicitly because its first byte is zero, where a C string would
    // end. A path that does not exist must fall back to facts instead of failing.
    const QList<Case> cases = {
        {Testing::writeImage(folder.filePath("p.png"), QSize(1200, 600), Qt::red, "PNG"),
         PreviewContent::Kind::image},
        {Testing::writeImage(folder.filePath("p.jpg"), QSize(50, 40), Qt::red, "JPEG"),
         PreviewContent::Kind::image},
        {Testing::writePdf(folder.filePath("d.pdf"), "Page"), PreviewContent::Kind::pdf},
        {folder.write("notes.txt", "first line\nsecond line\n"), PreviewContent::Kind::text},
        {folder.write("main.c", "int main(void) { return 0; }\n"), PreviewContent::Kind::text},
        {folder.write("data.json", "{\"a\": 1}\n"), PreviewContent::Kind::text},
        {folder.write("page.html", "<html><body>hi</body></html>"), PreviewContent::Kind::facts},
        // Rich markup and web archives are not shown as text, by the same rule as the inspector's.
        {folder.write("page.xhtml", "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"/>"),
         PreviewContent::Kind::facts},
        {folder.write("saved.mht",
                      "MIME-Version: 1.0\nContent-Type: multipart/related; boundary=x\n\n--x--\n"),
         PreviewContent::Kind::facts},
        {folder.write("blob.bin", QByteArray("\x00\x01\x02\xff\xfe", 5)), PreviewContent::Kind::facts},
        {folder.filePath("missing.png"), PreviewContent::Kind::facts},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreviewContent::load(c.path, QSize(400, 300)).kind, c.kind) << c.path.toStdString();

    // An image is fitted into the box with its proportions kept: 1200 × 600 into 400 × 300 scales
    // by the smaller of 400/1200 and 300/600, a third, which gives 400 × 200.
    const auto image = PreviewContent::load(cases[0].path, QSize(400, 300));
    EXPECT_EQ(image.image.size(), QSize(400, 200));
    // An image that already fits keeps its 50 × 40 pixels; scaling only goes downwards.
    const auto small = PreviewContent::load(cases[1].path, QSize(400, 300));
    EXPECT_EQ(small.image.size(), QSize(50, 40));
    const auto pdf = PreviewContent::load(cases[2].path, QSize(400, 300));
    EXPECT_EQ(pdf.pageCount, 1);
    ASSERT_EQ(pdf.pages.size(), 1);
    // A PDF page is rendered to the width of the box, here 400, unlike the small image, which
    // keeps its own size.
    EXPECT_EQ(pdf.pages.first().width(), 400);
    const auto text = PreviewContent::load(cases[3].path, QSize(400, 300));
    EXPECT_EQ(text.text, "first line\nsecond line\n");
    EXPECT_FALSE(text.isTruncated);
}

TEST(PreviewContentTest, ShowsOnlyTheStartOfALongTextFile)
{
    Testing::TemporaryFolder folder;
    // The file is ten bytes over the limit. Each 'x' is one byte and one character, so the size of
    // the loaded text can be compared directly with textLimit.
    const QString path = folder.write("long.txt", QByteArray(PreviewContent::textLimit + 10, 'x'));
    const auto content = PreviewContent::load(path, QSize(100, 100));
    EXPECT_EQ(content.text.size(), PreviewContent::textLimit);
    EXPECT_TRUE(content.isTruncated);
}

namespace {

// A pane stand-in that serves a fixed list of previews and records the keys handed back to it.
class ListController : public QWidget, public PreviewController {
public:
    QList<PreviewItem> items;
    QList<int> keys;

    int numberOfPreviewItems() override { return int(items.size()); }
    // QList::value() returns a default-constructed item for an index out of range, so a stale
    // index after the list has shrunk does not crash the test.
    PreviewItem previewItemAt(int index) override { return items.value(index); }
    bool handlePreviewKey(QKeyEvent* event) override
    {
        keys << event->key();
        // True means the pane has used the key. Escape is recorded but declined, which leaves it
        // to the window; the closing test depends on this.
        return event->key() != Qt::Key_Escape;
    }
};

} // namespace

// Members are destroyed in reverse order, so the window goes before the pane it may still have as
// controller, and the pane before the folder holding the previewed files. Keep the window declared
// last.
class PreviewWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pane.setFocusPolicy(Qt::StrongFocus);
        pane.show();
        // Activation comes before setFocus(), since a widget receives the keyboard focus only once
        // its window is the active one. Without a focused pane, present() would have no controller
        // to find.
        QApplication::setActiveWindow(&pane);
        pane.setFocus();
        QApplication::processEvents();
    }

    PreviewItem local(const QString& path)
    {
        return PreviewItems::choose(Testing::localItem(path), true, std::nullopt);
    }

    Testing::TemporaryFolder folder;
    ListController pane;
    PreviewWindow window;
};

TEST_F(PreviewWindowTest, ShowsTheFocusedControllersItemsAndPagesThroughThem)
{
    pane.items = {
        local(Testing::writeImage(folder.filePath("a.png"), QSize(80, 60), Qt::blue, "PNG")),
        local(folder.write("b.txt", "bee")),
        PreviewItems::choose(Testing::fileItem("/srv/c.iso", false, 262144001), false, std::nullopt)};
    // The spy is connected before present() so that no signal can slip by. Its wait() counts only
    // signals emitted after the call, so the test also requires that contentShown comes after
    // present() has returned.
    QSignalSpy shown(&window, &PreviewWindow::contentShown);
    window.present();
    ASSERT_EQ(window.controller(), static_cast<PreviewController*>(&pane));
    EXPECT_EQ(window.itemCount(), 3);
    ASSERT_TRUE(shown.wait(30000));
    EXPECT_EQ(window.shownKind(), PreviewContent::Kind::image);

    window.setCurrentIndex(1);
    ASSERT_TRUE(shown.wait(30000));
    EXPECT_EQ(window.shownKind(), PreviewContent::Kind::text);

    window.setCurrentIndex(2);
    // No wait here: the third item is over the size limit and has nothing to load, so its
    // placeholder must be in place when setCurrentIndex() returns. It counts as facts.
    EXPECT_EQ(window.shownKind(), PreviewContent::Kind::facts);
    EXPECT_TRUE(window.shownTitle().startsWith("\u201Cc.iso\u201D is too large"));

    // The selection shrinks: the window follows on its next reload.
    pane.items.removeLast();
    window.reloadData();
    // The index was 2 and only items 0 and 1 remain, so it is clamped to the last one instead of
    // jumping back to the start.
    EXPECT_EQ(window.currentIndex(), 1);
    EXPECT_EQ(window.itemCount(), 2);
}

TEST_F(PreviewWindowTest, HandsKeysBackToThePane)
{
    pane.items = {local(folder.write("b.txt", "bee"))};
    window.present();
    // sendEvent() delivers the key straight to the window widget, so this covers the window's own
    // key handling without needing it to be active. Space must reach the pane as well.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&window, &down);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(&window, &space);
    EXPECT_EQ(pane.keys, (QList<int>{Qt::Key_Down, Qt::Key_Space}));
}

TEST_F(PreviewWindowTest, ThePreviewedWindowsShortcutsWorkInItAndReachThatWindow)
{
    // The pane's window has a menu bar whose items send their commands to the focused chain.
    struct Commands : Responder {
        QStringList performed;
        bool respondsToCommand(const QString& id) const override
        {
            return id == "showQuickOpen" || id == "openSelection";
        }
        void performCommand(const Command& command) override { performed << command.id; }
        bool validateCommand(CommandItem&) override { return enabled; }
        bool enabled = true;
    } commands;
    CommandRouter& router = CommandRouter::shared();
    // The shared router outlives this test, while commands is a local object. The registration
    // must be undone before the end of the test, or the router would keep a pointer to a dead
    // responder.
    router.registerResponder(&pane, &commands);
    auto* bar = new QMenuBar(&pane);
    QMenu* go = bar->addMenu("Go");
    router.bind(go->addAction("Quick Open…"), "showQuickOpen")
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    // A shortcut on one of the preview's own keys, which stay its own.
    router.bind(go->addAction("Open"), "openSelection")->setShortcut(QKeySequence(Qt::Key_Down));
    pane.items = {local(folder.write("b.txt", "bee"))};
    window.present();
    QApplication::setActiveWindow(&window);
    ASSERT_EQ(QApplication::activeWindow(), &window);
    ASSERT_TRUE(window.hasFocus());

    // Keys as the window system delivers them to the active window.
    QTest::keyClick(window.windowHandle(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(commands.performed, QStringList{"showQuickOpen"});
    EXPECT_FALSE(pane.keys.contains(Qt::Key_P)) << "a shortcut, not a key for the pane";
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(QApplication::activeWindow(), &window) << "the command moved no focus: the keyboard stays";
    // Clearing the record makes the next comparison cover just the two keys that follow.
    pane.keys.clear();
    QTest::keyClick(window.windowHandle(), Qt::Key_Down);
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    // Still a single entry: Down is bound to openSelection in the menu, yet pressing it in the
    // preview goes to the pane and does not trigger that command.
    EXPECT_EQ(commands.performed, QStringList{"showQuickOpen"});
    EXPECT_EQ(pane.keys, (QList<int>{Qt::Key_Down, Qt::Key_Return})) << "own keys, and keys of no shortcut";

    // What that window's chain disables is disabled here too.
    commands.enabled = false;
    QTest::keyClick(window.windowHandle(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(commands.performed, QStringList{"showQuickOpen"});
    window.close();
    router.unregisterResponder(&pane);
}

TEST_F(PreviewWindowTest, ClosingGivesTheKeyboardBackToThePane)
{
    pane.items = {local(folder.write("b.txt", "bee"))};
    window.present();
    QApplication::setActiveWindow(&window);
    ASSERT_EQ(QApplication::activeWindow(), &window);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The pane answers false for Escape, so the window handles the key itself and closes.
    QApplication::sendEvent(&window, &escape);
    EXPECT_FALSE(window.isVisible());
    // The window system may hand activation over some time after the close, so the test polls for
    // it before it looks at the focus.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &pane; }, 30000));
    EXPECT_TRUE(pane.hasFocus());
}

TEST_F(PreviewWindowTest, FocusInAnotherPaneHandsTheWindowToIt)
{
    pane.items = {local(folder.write("a.txt", "a"))};
    // This pane lives on the stack and dies before the fixture's window. The last part of the test
    // moves the controller back to the fixture's pane, so the window is not left with a destroyed
    // one.
    ListController other;
    other.items = {local(folder.write("b.txt", "b")), local(folder.write("c.txt", "c"))};
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    window.present();
    ASSERT_EQ(window.controller(), static_cast<PreviewController*>(&pane));

    QApplication::setActiveWindow(&other);
    other.setFocus();
    QApplication::processEvents();
    window.updateController();
    EXPECT_EQ(window.controller(), static_cast<PreviewController*>(&other));
    EXPECT_EQ(window.itemCount(), 2);
    // A new controller starts at its first item.
    EXPECT_EQ(window.currentIndex(), 0);

    // A widget that is no controller, inside an area that has one, finds the area's.
    QWidget area;
    auto* inner = new QWidget(&area);
    inner->setFocusPolicy(Qt::StrongFocus);
    PreviewWindow::setControllerForArea(&area, &pane);
    area.show();
    QApplication::setActiveWindow(&area);
    inner->setFocus();
    QApplication::processEvents();
    window.updateController();
    EXPECT_EQ(window.controller(), static_cast<PreviewController*>(&pane));
    // The link between area and controller is removed while the area still exists.
    PreviewWindow::setControllerForArea(&area, nullptr);
}
