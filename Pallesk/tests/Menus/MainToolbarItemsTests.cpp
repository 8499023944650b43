/*
 * Checks the tables and text functions behind the toolbar without opening a window: the identifier
 * lists and the items built from them, the symbol images, the stored layout and the transfers
 * summary. The item lists feed the layout store, which uses one as its fallback and the other as
 * its filter for saved entries. The store test writes to the shared settings under its own key and
 * resets that key at both ends, as there is no fixture to do it.
 */
#include "Defaults.h"
#include "MainToolbarItems.h"
#include "PaneCommands.h"
#include "PresentFeaturesScope.h"
#include "SymbolIcons.h"
#include "ToolbarLayoutStore.h"
#include "TransfersSummary.h"
#include "WindowCommands.h"

#include <QJsonArray>
#include <QJsonObject>

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace Pallesk;
namespace Items = Pallesk::MainToolbarItems;

TEST(MainToolbarItemsTest, DefaultAndAllowedLists)
{
    // The features' optional items among the toolbar's own (Compress).
    const Testing::PresentFeaturesScope features;
    // Order and repeated spaces are part of the expectation, because the lists are compared
    // element by element.
    const QStringList expectedDefault = {
        Items::System::toggleSidebar,
        Items::System::sidebarTrackingSeparator,
        "Pallesk.back",
        "Pallesk.forward",
        "Pallesk.enclosingFolder",
        Items::System::space,
        "Pallesk.viewMode",
        "Pallesk.arrange",
        "Pallesk.toggleHiddenFiles",
        "Pallesk.quickLook",
        "Pallesk.singlePane",
        Items::System::space,
        "Pallesk.newFolder",
        "Pallesk.copyToOtherPane",
        "Pallesk.moveToTrash",
        "Pallesk.reload",
        Items::System::space,
        "Pallesk.openInTerminal",
        "Pallesk.connectToServer",
        "Pallesk.transfers",
        Items::System::flexibleSpace,
        "Pallesk.filter",
        Items::System::inspectorTrackingSeparator,
        Items::System::flexibleSpace,
        Items::System::toggleInspector,
    };
    EXPECT_EQ(Items::defaultItemIdentifiers(), expectedDefault);

    QStringList extras = {"Pallesk.spaceMap", "Pallesk.terminal",        "Pallesk.newFile",
                          "Pallesk.newTab",   "Pallesk.rename",          "Pallesk.duplicate",
                          "Pallesk.compress", "Pallesk.moveToOtherPane", "Pallesk.swapPanes",
                          "Pallesk.getInfo",  "Pallesk.copyPath",        "Pallesk.showInFinder",
                          "Pallesk.eject"};
    // A build without the archive commands has no Compress.
    const bool archives = Testing::isFeatureBuilt(QStringLiteral("ArchiveCommands"));
    if (!archives)
        extras.removeAll(QStringLiteral("Pallesk.compress"));
    // The allowed list starts with the whole default list, repeats included, then has one more
    // flexible space and the extras. That gives 25 + 1 + 13 = 39 entries, or 38 when Compress is
    // absent.
    EXPECT_EQ(Items::allowedItemIdentifiers(),
              expectedDefault + QStringList{Items::System::flexibleSpace} + extras);
    EXPECT_EQ(Items::allowedItemIdentifiers().size(), archives ? 39 : 38);

    // Every identifier other than the system items and the four built on their own follows the common rule.
    for (const auto& identifier : Items::allowedItemIdentifiers()) {
        if (identifier.startsWith("system.") || identifier == Items::transfers ||
            identifier == Items::arrange || identifier == Items::viewMode || identifier == Items::filter)
            continue;
        // The result can be empty, so it is asserted before use; the identifier in the message
        // tells which one has no item.
        const auto item = Items::commonItem(identifier);
        ASSERT_TRUE(item) << identifier.toStdString();
        EXPECT_FALSE(item->text.isEmpty());
        EXPECT_FALSE(item->action.isEmpty());
        // Back and Forward alone are navigational; the flag must be false for every other item
        // reached here.
        EXPECT_EQ(item->navigational, identifier == "Pallesk.back" || identifier == "Pallesk.forward");
    }
    EXPECT_EQ(Items::commonItem("Pallesk.singlePane")->action, WindowCommands::toggleSinglePane);
    EXPECT_EQ(Items::commonItem("Pallesk.eject")->action, PaneCommands::ejectVolume);
    // An unknown identifier gives an empty result, not a placeholder item, so callers have to test
    // it.
    EXPECT_FALSE(Items::commonItem("Pallesk.unknown"));
}

TEST(MainToolbarItemsTest, EverySymbolHasAnImage)
{
    // Symbols checked in addition to those carried by the item tables, which are appended below.
    QStringList symbols = {"sidebar.left",
                           "sidebar.right",
                           "arrow.up.arrow.down",
                           "arrow.up.arrow.down.circle",
                           "arrow.up.arrow.down.circle.fill",
                           "square.grid.2x2",
                           "list.bullet",
                           "rectangle.split.3x1",
                           "rectangle"};
    const Testing::PresentFeaturesScope features;
    // Kept in a local variable because the loop takes its address; a temporary would be gone
    // before the loop read it.
    const auto extras = Items::extraItems();
    for (const auto* list : {&Items::standardItems(), &extras})
        for (const auto& item : *list)
            symbols << item.symbol;
    for (const auto& symbol : symbols) {
        // Two separate demands: the name must be known, and the icon made for it must not be null.
        EXPECT_TRUE(SymbolIcons::hasSymbol(symbol)) << symbol.toStdString();
        EXPECT_FALSE(SymbolIcons::icon(symbol).isNull()) << symbol.toStdString();
    }
}

TEST(ToolbarLayoutStoreTest, SavedLayoutSurvivesAndBadEntriesAreDropped)
{
    ToolbarLayoutStore store("BrowserToolbar.v4", Items::defaultItemIdentifiers(),
                             Items::allowedItemIdentifiers());
    store.reset();
    EXPECT_EQ(store.load(), Items::defaultItemIdentifiers());

    const QStringList custom = {"Pallesk.back", Items::System::space, "Pallesk.swapPanes",
                                Items::System::space, "Pallesk.filter"};
    store.save(custom);
    Defaults::standard().flush();
    Defaults::standard().reload();
    EXPECT_EQ(store.load(), custom);

    struct Case {
        const char* name;
        QJsonValue stored;
        QStringList expected;
    };
    // In the first case the unknown name, the number 7 and the second Pallesk.back are dropped,
    // while both spaces stay, as spaces may repeat: six entries become three. An empty list is a
    // valid choice and gives an empty toolbar, whereas a missing list or a value of another type
    // falls back to the defaults.
    const std::vector<Case> cases = {
        {"unknown and repeated items",
         QJsonObject{{"itemIdentifiers", QJsonArray{"Pallesk.back", "Pallesk.nothing", 7, "Pallesk.back",
                                                    "system.space", "system.space"}}},
         {"Pallesk.back", "system.space", "system.space"}},
        {"an empty toolbar", QJsonObject{{"itemIdentifiers", QJsonArray{}}}, {}},
        {"no list", QJsonObject{{"other", 1}}, Items::defaultItemIdentifiers()},
        {"not a layout", QJsonValue("Pallesk.back"), Items::defaultItemIdentifiers()},
    };
    for (const auto& c : cases) {
        // The JSON type selects the setter, so the last case really stores a plain string where
        // the store expects a dictionary.
        if (c.stored.isObject())
            Defaults::standard().setDictionary("BrowserToolbar.v4", c.stored.toObject());
        else
            Defaults::standard().setString("BrowserToolbar.v4", c.stored.toString());
        EXPECT_EQ(store.load(), c.expected) << c.name;
    }
    store.reset();
}

TEST(TransfersSummaryTest, Texts)
{
    using Job = TransfersSummary::Job;
    // The values are, in order: paused, total bytes, bytes done, total items, items done. 429 of
    // 1000 is 42.9 percent and must show as 42, so percentages are cut off, not rounded.
    const Job running429{false, 1000, 429, 0, 0};
    const Job paused429{true, 1000, 429, 0, 0};
    const Job itemsOnly{false, 0, 0, 3, 1};
    struct Case {
        const char* name;
        QList<Job> jobs;
        QString text;
    };
    // Several jobs are summed before dividing: (429 + 1000) / 2000 is 71.45 percent, shown as 71,
    // and the paused job still counts among the 2 running. 29 of 100 guards against floating
    // point, where 0.29 * 100 falls just below 29 and would be cut to 28. In the huge case 2^59 of
    // 2^61 is 25 percent, but 2^59 * 100 no longer fits in 64 signed bits, so multiplying first
    // would overflow. With no totals at all, a single job shows 0 percent instead of dividing by
    // zero.
    const std::vector<Case> cases = {
        {"none", {}, "Transfers"},
        {"one running", {running429}, "Transfers — 42%"},
        {"one paused", {paused429}, "Transfers — paused at 42%"},
        {"bytes beyond the total are capped", {Job{false, 100, 250, 0, 0}}, "Transfers — 100%"},
        {"items when no bytes are known", {itemsOnly}, "Transfers — 33%"},
        {"items are not capped", {Job{false, 0, 0, 2, 3}}, "Transfers — 150%"},
        {"nothing known", {Job{}}, "Transfers — 0%"},
        {"exact fraction", {Job{false, 100, 29, 0, 0}}, "Transfers — 29%"},
        {"three without bytes", {itemsOnly, itemsOnly, Job{}}, "Transfers — 3 running"},
        {"two with bytes", {running429, Job{true, 1000, 1000, 0, 0}}, "Transfers — 2 running, 71%"},
        {"huge byte counts",
         {Job{false, qint64(1) << 60, qint64(1) << 59, 0, 0}, Job{false, qint64(1) << 60, 0, 0, 0}},
         "Transfers — 2 running, 25%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TransfersSummary::text(c.jobs), c.text) << c.name;
}
