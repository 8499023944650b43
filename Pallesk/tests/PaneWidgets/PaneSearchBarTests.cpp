/*
 * Exercises a pane's search bar on its own, with no pane or running search behind it. The fixture
 * counts the calls of onChange, which separates user choices, which report, from setScope,
 * configureScopes and reset, which change the bar silently. Scope and pop-ups depend on each
 * other: the contents choice is enabled or disabled by the scope and by what configureScopes
 * allows, and the pop-ups feed criteria().
 */
#include "PaneSearchBar.h"
#include "ProgressSpinner.h"

#include <QComboBox>
#include <QTest>
#include <QToolButton>

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

class PaneSearchBarTest : public ::testing::Test {
protected:
    PaneSearchBar bar;
    int changes = 0;

    void SetUp() override
    {
        bar.onChange = [this] { ++changes; };
        bar.show();
    }

    void choose(QComboBox* popUp, int index)
    {
        // A choice in the pop-up's list arrives as its activation, also when the item was already chosen.
        popUp->setCurrentIndex(index);
        // Qt emits activated for a user's choice but not for setCurrentIndex, so the signal is
        // sent by hand.
        Q_EMIT popUp->activated(index);
    }
};

} // namespace

TEST_F(PaneSearchBarTest, StartsFilteringThisFolder)
{
    EXPECT_EQ(bar.scope(), PaneSearchScope::thisFolder);
    EXPECT_TRUE(bar.scopeSegment(PaneSearchScope::thisFolder)->isChecked());
    EXPECT_EQ(bar.criteria(), FileSearchQuery());
    // The contents pop-up is off because of the scope alone; reading contents is possible from the
    // start.
    EXPECT_TRUE(bar.readsContents());
    EXPECT_FALSE(bar.contentsPopUp()->isEnabled());
    EXPECT_FALSE(bar.spinner()->isSpinning());
    EXPECT_EQ(bar.kindPopUp()->count(), 9);
    EXPECT_EQ(bar.kindPopUp()->itemText(5), "PDF Documents");
    EXPECT_EQ(bar.modifiedPopUp()->itemText(2), "Past 7 Days");
    EXPECT_EQ(bar.sizePopUp()->itemText(3), "100 MB to 1 GB");
    EXPECT_EQ(bar.scopeSegment(PaneSearchScope::subfolders)->toolTip(),
              "Search this folder and every folder inside it");
}

TEST_F(PaneSearchBarTest, ContentsChoiceFollowsScopeAndProvider)
{
    bar.setScope(PaneSearchScope::subfolders);
    EXPECT_TRUE(bar.contentsPopUp()->isEnabled());
    choose(bar.contentsPopUp(), 1);
    EXPECT_TRUE(bar.criteria().searchesContents);

    // The contents choice falls back to index 0 along with being disabled. Otherwise criteria()
    // would go on asking for contents through a pop-up the user cannot change.
    bar.configureScopes(true, false);
    EXPECT_FALSE(bar.contentsPopUp()->isEnabled());
    EXPECT_EQ(bar.contentsPopUp()->currentIndex(), 0);
    EXPECT_FALSE(bar.criteria().searchesContents);
    EXPECT_FALSE(bar.scopeSegment(PaneSearchScope::thisMac)->isEnabled());
    EXPECT_TRUE(bar.scopeSegment(PaneSearchScope::subfolders)->isEnabled());
    EXPECT_EQ(bar.contentsPopUp()->toolTip(), "Only names are searched here");

    bar.configureScopes(false, true);
    EXPECT_TRUE(bar.contentsPopUp()->isEnabled());
    EXPECT_FALSE(bar.scopeSegment(PaneSearchScope::subfolders)->isEnabled());
    EXPECT_TRUE(bar.contentsPopUp()->toolTip().startsWith("Contents are searched in subfolders or on "));

    bar.setScope(PaneSearchScope::thisFolder);
    EXPECT_FALSE(bar.contentsPopUp()->isEnabled());
    // The one report comes from choose() above; the changes of scope and configuration added none.
    EXPECT_EQ(changes, 1);
}

TEST_F(PaneSearchBarTest, ResetStartsAfreshWithoutReporting)
{
    bar.setScope(PaneSearchScope::subfolders);
    choose(bar.kindPopUp(), 2);
    choose(bar.sizePopUp(), 4);
    bar.spinner()->start();
    // The two choices above have reported, so the count starts again to measure reset() alone.
    changes = 0;

    bar.reset(PaneSearchScope::thisFolder, true);
    EXPECT_EQ(bar.scope(), PaneSearchScope::thisFolder);
    EXPECT_TRUE(bar.scopeSegment(PaneSearchScope::thisFolder)->isChecked());
    // The second argument presets the contents choice. It is kept although this scope disables the
    // pop-up, whereas configureScopes(true, false) puts the choice back to index 0.
    EXPECT_EQ(bar.contentsPopUp()->currentIndex(), 1);
    EXPECT_FALSE(bar.contentsPopUp()->isEnabled());
    EXPECT_TRUE(bar.criteria().searchesContents);
    EXPECT_EQ(bar.criteria().kind, FileSearchQuery::Kind::any);
    EXPECT_EQ(bar.kindPopUp()->currentIndex(), 0);
    EXPECT_EQ(bar.sizePopUp()->currentIndex(), 0);
    EXPECT_FALSE(bar.spinner()->isSpinning());
    // The contents choice is on here and still does not count as a filter.
    EXPECT_FALSE(bar.hasFilters());
    EXPECT_EQ(changes, 0);
}

TEST_F(PaneSearchBarTest, UserChoicesSetTheCriteria)
{
    choose(bar.kindPopUp(), 5);
    EXPECT_EQ(bar.criteria().kind, FileSearchQuery::Kind::pdf);
    EXPECT_EQ(changes, 1);
    // Choosing the same item again reports again, though the criteria stay the same.
    choose(bar.kindPopUp(), 5);
    EXPECT_EQ(changes, 2);

    // The keyboard goes through the same path.
    bar.modifiedPopUp()->setFocus();
    // One step down from index 0 reaches today.
    QTest::keyClick(bar.modifiedPopUp(), Qt::Key_Down);
    EXPECT_EQ(bar.criteria().modifiedWithin, FileSearchQuery::ModifiedWithin::today);
    EXPECT_EQ(changes, 3);

    choose(bar.sizePopUp(), 1);
    EXPECT_EQ(bar.criteria().size, FileSearchQuery::Size::underOneMegabyte);

    QTest::mouseClick(bar.scopeSegment(PaneSearchScope::thisMac), Qt::LeftButton);
    EXPECT_EQ(bar.scope(), PaneSearchScope::thisMac);
    EXPECT_TRUE(bar.contentsPopUp()->isEnabled());
    // Three reports so far, one for the size and one for the click on the scope.
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(bar.criteria().text, QString());
    // The scope in the criteria stays at folder while bar.scope() is thisMac: the bar's scope has
    // to be read separately.
    EXPECT_EQ(bar.criteria().scope, FileSearchQuery::Scope::folder);
}

TEST_F(PaneSearchBarTest, FiltersAreKindDateOrSize)
{
    struct Case {
        QComboBox* popUp;
        int index;
        // Whether hasFilters() is expected to be true after the choice.
        bool filters;
    };
    const std::vector<Case> cases = {
        {bar.contentsPopUp(), 1, false},
        {bar.modifiedPopUp(), 1, true},
        {bar.kindPopUp(), 1, true},
        {bar.sizePopUp(), 4, true},
    };
    for (const auto& c : cases) {
        // Each case starts without filters, so one left by the case before cannot make this one
        // pass.
        bar.reset(PaneSearchScope::subfolders, false);
        choose(c.popUp, c.index);
        EXPECT_EQ(bar.hasFilters(), c.filters) << c.popUp->accessibleName().toStdString();
    }
}

TEST(PaneSearchScopeTest, RawValues)
{
    EXPECT_EQ(paneSearchScope(0), PaneSearchScope::thisFolder);
    EXPECT_EQ(paneSearchScope(2), PaneSearchScope::thisMac);
    // The values 0 and 2 above give scopes. 3 and -1 lie just outside and give an empty result,
    // not the nearest scope.
    EXPECT_FALSE(paneSearchScope(3));
    EXPECT_FALSE(paneSearchScope(-1));
}
