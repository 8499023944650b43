/*
 * Fixes the JSON in which a pane's tabs are stored and the rules for reading it back. Single
 * locations go through toJson and fromJson, and whole states, a list of tabs with a selected
 * index, through toData and fromData. The storage tests then load and save states for each pane
 * side in a Defaults store inside a temporary folder. A state that can't be read falls back to an
 * older key with a single location, which saving removes.
 */
#include "PaneTabsStorage.h"

#include "TemporaryFolder.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

const QUuid serverID = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00CF4FC964FF"));

// Sets all six values the stored form can hold here. The false for hidden files matters: a value
// that is set gets written even when false. 187.5 is exact in binary, so it compares equal after
// the round trip.
PaneLocation fullLocation()
{
    PaneLocation location;
    location.path = QStringLiteral("/srv/www");
    location.savedServerID = serverID;
    location.tagName = QStringLiteral("Red");
    location.viewMode = FileViewMode::columns;
    location.terminalHeight = 187.5;
    location.showsHiddenFiles = false;
    return location;
}

// Text that doesn't parse gives an empty object without an error, so the literals passed in have
// to be well formed.
QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

class TabsStorageTest : public ::testing::Test {
protected:
    Testing::TemporaryFolder folder;
    // Has to follow the folder: members are built in order, and this one needs its path. It is
    // also destroyed first, while the folder still exists.
    Defaults defaults{QStringLiteral("tabs"), folder.path()};

    // Writes raw bytes past saveTabsState, so that tests can store broken JSON.
    void store(const QString& key, const char* json) { defaults.setData(key, QByteArray(json)); }
};

} // namespace

TEST(PaneLocation, StoredForm)
{
    const auto json = fullLocation().toJson();
    // Objects compare by key and value, so the order of keys in the literal doesn't matter.
    EXPECT_EQ(json, object(R"({"path":"/srv/www","savedServerID":"6F9619FF-8B86-D011-B42D-00CF4FC964FF",
        "tagName":"Red","viewMode":"columns","terminalHeight":187.5,"showsHiddenFiles":false})"));
    EXPECT_EQ(PaneLocation::fromJson(json), fullLocation());

    // A tab with only a path is one key, and null never appears.
    const PaneLocation bare{QStringLiteral("/tmp")};
    EXPECT_EQ(bare.toJson(), object(R"({"path":"/tmp"})"));
    EXPECT_EQ(PaneLocation::fromJson(bare.toJson()), bare);
}

TEST(PaneLocation, ReadingIsStrictAboutTypesAndLenientAboutAbsence)
{
    struct Case {
        const char* json;
        bool readable;
    };
    // Null and unknown keys read as absent, but a wrong type or an unknown value makes the whole
    // location unreadable, and the path is required. QUuid itself accepts braces, so rejecting
    // them takes a check of the text.
    const std::vector<Case> cases{
        {R"({"path":"/a","viewMode":null,"tagName":null,"unknown":[1]})", true},
        {R"({"path":"/a","savedServerID":"6f9619ff-8b86-d011-b42d-00cf4fc964ff"})", true},
        {R"({"path":"/a","terminalHeight":200})", true},
        {R"({"viewMode":"list"})", false},
        {R"({"path":7})", false},
        {R"({"path":"/a","viewMode":"gallery"})", false},
        {R"({"path":"/a","viewMode":1})", false},
        {R"({"path":"/a","savedServerID":"not-a-uuid"})", false},
        {R"({"path":"/a","savedServerID":"{6F9619FF-8B86-D011-B42D-00CF4FC964FF}"})", false},
        {R"({"path":"/a","showsHiddenFiles":"yes"})", false},
        {R"({"path":"/a","terminalHeight":"220"})", false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.json);
        EXPECT_EQ(PaneLocation::fromJson(object(testCase.json)).has_value(), testCase.readable);
    }
    // Lower case in the stored ID is only spelling: it gives the same QUuid as the capitals.
    EXPECT_EQ(PaneLocation::fromJson(
                  object(R"({"path":"/a","savedServerID":"6f9619ff-8b86-d011-b42d-00cf4fc964ff"})"))
                  ->savedServerID,
              serverID);
}

TEST(PaneTabsState, StoredFormAndUnreadableTabs)
{
    const PaneTabsState state{{PaneLocation{QStringLiteral("/a")}, fullLocation()}, 1};
    EXPECT_EQ(PaneTabsState::fromData(state.toData()), state);
    // QJsonObject returns its keys sorted, hence selectedIndex before tabs.
    EXPECT_EQ(state.toJson().keys(), (QStringList{QStringLiteral("selectedIndex"), QStringLiteral("tabs")}));

    // Nothing is repaired or partly kept: one bad tab discards its good neighbor, and the index
    // has to be present and a whole number.
    for (const char* json : {R"({"tabs":[{"path":"/a"},{"path":"/b","viewMode":"huge"}],"selectedIndex":0})",
                             R"({"tabs":[{"path":"/a"}]})", R"({"tabs":[{"path":"/a"}],"selectedIndex":1.5})",
                             R"({"tabs":[{"path":"/a"}],"selectedIndex":"0"})",
                             R"({"tabs":{},"selectedIndex":0})", R"({"tabs":[3],"selectedIndex":0})"}) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(PaneTabsState::fromData(QByteArray(json)).has_value());
    }
}

TEST_F(TabsStorageTest, LoadingFallsBackToTheOlderKey)
{
    struct Case {
        const char* name;
        const char* tabs;  // "PaneTabs.left", nullptr for none
        const char* older; // "PaneLocation.left", nullptr for none
        std::optional<PaneTabsState> expected;
    };
    // A location from the older key becomes a single tab with index 0.
    const PaneTabsState olderState{{PaneLocation{QStringLiteral("/old")}}, 0};
    // Index 9 with two tabs comes back as stored, so a loaded state doesn't promise that its index
    // points at a tab.
    const PaneTabsState currentState{{PaneLocation{QStringLiteral("/x")}, PaneLocation{QStringLiteral("/y")}},
                                     9};
    const std::vector<Case> cases{
        {"nothing stored", nullptr, nullptr, std::nullopt},
        {"current form, selection not range-checked",
         R"({"tabs":[{"path":"/x"},{"path":"/y"}],"selectedIndex":9})", R"({"path":"/old"})", currentState},
        {"empty tabs", R"({"tabs":[],"selectedIndex":0})", R"({"path":"/old"})", olderState},
        {"bad view mode in the second tab",
         R"({"tabs":[{"path":"/x"},{"path":"/y","viewMode":"x"}],"selectedIndex":0})", R"({"path":"/old"})",
         olderState},
        {"bad JSON, no older key", "{", nullptr, std::nullopt},
        {"unreadable older key", nullptr, R"({"path":1})", std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // All rows share one store, so both keys are cleared to keep a row from reading the values
        // of the one before.
        defaults.remove(QStringLiteral("PaneTabs.left"));
        defaults.remove(QStringLiteral("PaneLocation.left"));
        if (testCase.tabs)
            store(QStringLiteral("PaneTabs.left"), testCase.tabs);
        if (testCase.older)
            store(QStringLiteral("PaneLocation.left"), testCase.older);
        EXPECT_EQ(loadTabsState(PaneSide::left, defaults), testCase.expected);
        // Nothing is stored for the right side, so a value here would mean that the sides share a
        // key.
        EXPECT_FALSE(loadTabsState(PaneSide::right, defaults).has_value());
    }

    // The state is data: a string holding the same JSON counts as absent.
    defaults.remove(QStringLiteral("PaneLocation.left"));
    // With the older key removed, no fallback can hide whether the string was read.
    defaults.setString(QStringLiteral("PaneTabs.left"),
                       QStringLiteral(R"({"tabs":[{"path":"/x"}],"selectedIndex":0})"));
    EXPECT_FALSE(loadTabsState(PaneSide::left, defaults).has_value());
}

TEST_F(TabsStorageTest, SavingRemovesOnlyThatSidesOlderKey)
{
    store(QStringLiteral("PaneLocation.left"), R"({"path":"/old-left"})");
    store(QStringLiteral("PaneLocation.right"), R"({"path":"/old-right"})");
    const PaneTabsState state{{PaneLocation{QStringLiteral("/new")}}, 0};
    // The older key goes away with the save, so it can't bring back /old-left if the new state
    // becomes unreadable later.
    saveTabsState(state, PaneSide::left, defaults);
    EXPECT_FALSE(defaults.contains(QStringLiteral("PaneLocation.left")));
    EXPECT_TRUE(defaults.contains(QStringLiteral("PaneLocation.right")));
    EXPECT_EQ(loadTabsState(PaneSide::left, defaults), state);
    // The right side still loads through its older key, so saving the left stored nothing that
    // takes precedence there.
    EXPECT_EQ(loadTabsState(PaneSide::right, defaults)->tabs.first().path, QStringLiteral("/old-right"));
}
