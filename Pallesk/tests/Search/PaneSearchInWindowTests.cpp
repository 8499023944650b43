/*
 * Runs the main window over a small temporary tree and checks that the toolbar's search field, the
 * search bar and the panes stay in step. Text typed into the field filters the rows of the listed
 * folder at once, whereas the Subfolders segment replaces them with the results of a file search
 * that finishes later and has to be waited for. Saved tabs and search options are put in order
 * before the window is built, so that it opens on the tree in a known state. An emptied field,
 * Escape, Back or a visit to another folder closes the bar again.
 */
#include "AppDelegate.h"
#include "BrowserSplitViewController.h"
#include "Command.h"
#include "Defaults.h"
#include "DualPaneViewController.h"
#include "FileListModel.h"
#include "FileSearch.h"
#include "FileTableView.h"
#include "MainToolbarController.h"
#include "MainWindowController.h"
#include "PaneCommands.h"
#include "PaneController.h"
#include "PaneSearch.h"
#include "PaneSearchBar.h"
#include "PaneTabsStorage.h"
#include "PaneTabsViewController.h"
#include "PaneView.h"
#include "PaneViewController.h"
#include "PlatformWords.h"
#include "ProgressSpinner.h"
#include "ProviderPath.h"
#include "TemporaryFolder.h"
#include "WindowTestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Pallesk;
namespace C = Pallesk::PaneCommands;

namespace {

// An upper limit for qWaitFor, which returns as soon as its condition holds, so it costs time only
// when a test fails.
constexpr int timeoutMilliseconds = 30000;

// A set, so the order of rows plays no part. Results of the same name from different folders would
// merge into one entry, which is why the tree uses distinct names.
QSet<QString> rowNames(PaneViewController& pane)
{
    QSet<QString> names;
    for (const auto& item : pane.items())
        names.insert(item.name);
    return names;
}

// For failure messages only: the order of a QSet is not fixed, so the text is no use for
// comparisons.
std::string rowList(PaneViewController& pane)
{
    return QStringList(rowNames(pane).values()).join(", ").toStdString();
}

// A window whose two panes show a small tree on the build disk; the search field and the bars are driven
// with real key and mouse events.
class PaneSearchInWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The root holds three visible entries, report.txt, notes.txt and docs, which is the 3 in
        // the expected status texts. Of the four report files one lies in a hidden folder.
        folder.write("report.txt", "a");
        folder.write("notes.txt", "b");
        folder.write("docs/report-2024.txt", "c");
        folder.write("docs/deep/report-old.md", "d");
        folder.write(".hidden/report-secret.txt", "e");
        // Options left from an earlier run could open the bar with another scope or kind.
        Defaults::standard().remove(QStringLiteral("SearchOptions"));
        Defaults::standard().remove(MainToolbarController::autosaveName);
        PaneLocation left;
        left.path = folder.path();
        PaneLocation right;
        right.path = folder.path() + QStringLiteral("/docs");
        // One tab per side, with index 0 selected. This has to be saved before the window is
        // created below, because the window takes its panes from it.
        saveTabsState(PaneTabsState{{left}, 0}, PaneSide::left);
        saveTabsState(PaneTabsState{{right}, 0}, PaneSide::right);

        window = new MainWindowController;
        window->show();
        window->activateWindow();
        // Key events and focus need an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        Testing::settle();
        pane = window->toolbarController()->activePane();
        ASSERT_TRUE(pane);
        ASSERT_TRUE(QTest::qWaitFor([&] { return rowNames(*pane).contains("docs"); }, timeoutMilliseconds));
        field = window->toolbarController()->filterItem();
        ASSERT_TRUE(field);
    }

    void TearDown() override
    {
        window->close();
        Testing::settle();
        // Objects released with deleteLater stay queued here, because ordinary event processing
        // outside a running event loop skips such deletions. They are flushed while the folder and
        // the application object still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Defaults::standard().remove(QStringLiteral("SearchOptions"));
    }

    // Sets the focus first, since tests move it elsewhere, and sends one key at a time, so the
    // filter sees each step as it would from a user.
    void type(const QString& text)
    {
        field->setFocus();
        QTest::keyClicks(field, text);
    }

    PaneView& paneView() { return *qobject_cast<PaneView*>(pane->view()); }
    PaneSearchBar& bar() { return *paneView().searchBar(); }

    // Picks the Subfolders segment and waits for the search to finish.
    void searchSubfolders()
    {
        // The search starts with the text already in the field, so a test types before calling
        // this.
        QTest::mouseClick(bar().scopeSegment(PaneSearchScope::subfolders), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Neither the search nor its results need exist right after the click, so both are
                // checked before isFinished is read.
                return pane->controller().search().fileSearch() &&
                       pane->controller().search().fileSearch()->results() &&
                       pane->controller().search().fileSearch()->results()->isFinished;
            },
            timeoutMilliseconds));
    }

    // The temporary folder's name differs from run to run, so expected texts are built from it.
    QString folderName() const { return ProviderPath::lastComponent(folder.path()); }

    // Declared first and so destroyed last, after the application object.
    Testing::TemporaryFolder folder;
    AppDelegate application;
    MainWindowController* window = nullptr;
    PaneViewController* pane = nullptr;
    QLineEdit* field = nullptr;
};

} // namespace

TEST_F(PaneSearchInWindowTest, TypingFiltersTheActivePaneAndClearingClosesTheBar)
{
    type("rep");
    EXPECT_TRUE(bar().isVisible());
    EXPECT_EQ(bar().scope(), PaneSearchScope::thisFolder);
    // In the scope This Folder the loaded rows are merely filtered; no search through the disk is
    // started.
    EXPECT_FALSE(pane->controller().isFileSearchRunning());
    EXPECT_EQ(rowNames(*pane), QSet<QString>{"report.txt"});
    EXPECT_TRUE(pane->statusLabel()->text().startsWith("1 of 3 items match"))
        << pane->statusLabel()->text().toStdString();

    // The other pane is not filtered, and taking it over moves its own (empty) query into the field.
    auto* dual = window->browserViewController()->dualPaneViewController();
    PaneViewController* other = dual->rightTabs()->selectedPane();
    // The right pane lists docs. Its folder deep does not contain rep, so seeing it proves that
    // the filter was not applied there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowNames(*other).contains("deep"); }, timeoutMilliseconds));
    dual->activateTabs(dual->rightTabs());
    Testing::settle();
    EXPECT_TRUE(field->text().isEmpty());
    dual->activateTabs(dual->leftTabs());
    Testing::settle();
    EXPECT_EQ(field->text(), "rep");

    // Three presses empty the field, and the third closes the bar.
    for (int key = 0; key < 3; ++key)
        QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_FALSE(bar().isVisible());
    EXPECT_EQ(rowNames(*pane), (QSet<QString>{"report.txt", "notes.txt", "docs"}));
}

TEST_F(PaneSearchInWindowTest, KindNarrowsThisFolderAndClearingTheFieldStillCloses)
{
    // All three names contain an o, so the filter is on but hides nothing, and any narrowing below
    // comes from the kind.
    type("o");
    EXPECT_EQ(rowNames(*pane), (QSet<QString>{"report.txt", "notes.txt", "docs"}));
    // Kind: Folders, picked with the keyboard.
    bar().kindPopUp()->setFocus();
    // One step down from the initial entry is Folders, which the ASSERT confirms before the rows
    // are compared.
    QTest::keyClick(bar().kindPopUp(), Qt::Key_Down);
    ASSERT_EQ(bar().criteria().kind, FileSearchQuery::Kind::folder);
    EXPECT_EQ(rowNames(*pane), QSet<QString>{"docs"});
    EXPECT_TRUE(pane->statusLabel()->text().startsWith("1 of 3 items match"));

    field->setFocus();
    // The one letter goes and the kind is still set to folders, yet the bar closes and the files
    // return, so a leftover kind neither holds the bar open nor keeps filtering.
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_FALSE(bar().isVisible());
    EXPECT_EQ(rowNames(*pane), (QSet<QString>{"report.txt", "notes.txt", "docs"}));
}

TEST_F(PaneSearchInWindowTest, FindOpensTheBarOnSubfoldersAndBackOnlyClosesIt)
{
    // A folder with one behind it, so that Back could go somewhere.
    pane->navigate(folder.path() + "/docs", NavigationIntent::visit());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return rowNames(*pane) == (QSet<QString>{"deep", "report-2024.txt"});
        },
        timeoutMilliseconds))
        << rowList(*pane);
    Command find;
    find.id = C::showSearch;
    pane->performCommand(find);
    EXPECT_TRUE(bar().isVisible());
    // Unlike typing, which starts in the listed folder, the command opens the bar with the wider
    // scope.
    EXPECT_EQ(bar().scope(), PaneSearchScope::subfolders);
    EXPECT_TRUE(field->hasFocus());

    const QString folderShown = pane->history().currentPath;
    Command back;
    back.id = C::goBack;
    pane->performCommand(back);
    EXPECT_FALSE(bar().isVisible());
    // The visit above left the parent folder in the history, so an unchanged path shows that Back
    // was used up by closing the bar.
    EXPECT_EQ(pane->history().currentPath, folderShown);
}

TEST_F(PaneSearchInWindowTest, SubfolderSearchShowsResultsAndNavigatingStopsIt)
{
    type("report");
    searchSubfolders();
    // Hidden folders are not searched; the folder itself is not a result.
    EXPECT_EQ(rowNames(*pane), (QSet<QString>{"report.txt", "report-2024.txt", "report-old.md"}));
    EXPECT_TRUE(pane->statusLabel()->text().startsWith("3 found"))
        << pane->statusLabel()->text().toStdString();
    // Where is hidden in a plain listing and appears for results, since they come from several
    // folders.
    EXPECT_FALSE(pane->tableView()->isColumnHidden(ListColumns::index(ListColumn::location)));
    auto& model = pane->controller().model();
    const auto row = model.rowOfPath(folder.path() + "/docs/deep/report-old.md");
    ASSERT_TRUE(row);
    // The location starts at the searched folder's own name and leaves out the file: report-old.md
    // gives that name followed by /docs/deep.
    EXPECT_EQ(model.text(model.item(*row), ListColumn::location), folderName() + "/docs/deep");
    EXPECT_FALSE(bar().spinner()->isSpinning());

    // A reload of the same folder reads the results again instead of listing the folder.
    ASSERT_TRUE(QFile::remove(folder.path() + "/docs/report-2024.txt"));
    pane->navigate(pane->history().currentPath, NavigationIntent::reload());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return rowNames(*pane) == (QSet<QString>{"report.txt", "report-old.md"});
        },
        timeoutMilliseconds))
        << rowList(*pane);
    // The reload must leave the pane on its results; the folder's own listing would bring back
    // notes.txt and docs.
    EXPECT_TRUE(pane->controller().isFileSearchRunning());

    // Going into another folder stops the search, closes the bar and empties the field.
    pane->navigate(folder.path() + "/docs", NavigationIntent::visit());
    // Checked without waiting: the search has to stop and the bar to close within the navigate
    // call, before the new folder has been listed.
    EXPECT_FALSE(pane->controller().isFileSearchRunning());
    EXPECT_FALSE(bar().isVisible());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return rowNames(*pane) == QSet<QString>{"deep"}; }, timeoutMilliseconds))
        << rowList(*pane);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(pane->tableView()->isColumnHidden(ListColumns::index(ListColumn::location)));
}

TEST_F(PaneSearchInWindowTest, ASearchThatFindsNothingSaysSo)
{
    type("zzzq");
    searchSubfolders();
    EXPECT_TRUE(pane->items().isEmpty());
    QLabel* message = paneView().noResultsLabel();
    EXPECT_TRUE(message->isVisible());
    // The words for the computer come from PlatformWords, as they depend on the system the test
    // runs on.
    EXPECT_EQ(message->text(), "Nothing in “" + folderName() + "” matches “zzzq”.\nTry to search " +
                                   PlatformWords::thisComputer() + ", or match Name & Contents instead.");
    EXPECT_TRUE(pane->statusLabel()->text().startsWith("0 found"));

    // Escape in the field closes the search and shows the folder again.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(message->isVisible());
    EXPECT_FALSE(bar().isVisible());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return rowNames(*pane) == (QSet<QString>{"report.txt", "notes.txt", "docs"});
        },
        timeoutMilliseconds))
        << rowList(*pane);
}
