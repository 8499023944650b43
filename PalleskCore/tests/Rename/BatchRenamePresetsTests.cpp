/*
 * Exercises saving, loading and removing rename presets against a real Defaults store. The fixture
 * gives each test a store in a temporary directory of its own, so no preset carries over from one
 * test to another. names() loads the list again at each call, so the checks follow what the
 * preceding save or remove left behind.
 */
#include "BatchRenamePresets.h"

#include "Defaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Pallesk {
namespace {

struct PresetsTest : ::testing::Test {
    QTemporaryDir folder;
    // Must stay declared after folder: members are initialised in declaration order, and this one
    // needs folder.path().
    Defaults defaults{QStringLiteral("test.presets"), folder.path()};

    QStringList names() const
    {
        QStringList list;
        for (const auto& preset : BatchRenamePresets::load(defaults))
            list.append(preset.name);
        return list;
    }
};

BatchRenameRules rulesFinding(const QString& text)
{
    BatchRenameRules rules;
    rules.findText = text;
    return rules;
}

TEST_F(PresetsTest, SaveReplacesInPlaceAndDeleteRemovesEveryNamesake)
{
    EXPECT_TRUE(BatchRenamePresets::load(defaults).isEmpty());
    BatchRenamePresets::save(defaults, "A", rulesFinding("1"));
    BatchRenamePresets::save(defaults, "B", rulesFinding("2"));
    // Saving A again swaps its rules from 1 to 3 but keeps it first, while the lowercase a counts
    // as a different name and is appended.
    BatchRenamePresets::save(defaults, "A", rulesFinding("3"));
    BatchRenamePresets::save(defaults, "a", rulesFinding("4"));
    EXPECT_EQ(names(), QStringList({"A", "B", "a"}));
    EXPECT_EQ(BatchRenamePresets::load(defaults).first().rules.findText, "3");
    BatchRenamePresets::remove(defaults, "missing");
    EXPECT_EQ(names(), QStringList({"A", "B", "a"}));
    BatchRenamePresets::remove(defaults, "A");
    EXPECT_EQ(names(), QStringList({"B", "a"}));
}

TEST_F(PresetsTest, UnreadableElementsSurviveSaves)
{
    // A caseChange value the loader does not know makes the whole element unreadable, so load()
    // leaves it out of the names.
    QJsonObject newer = BatchRenameRules().toJson();
    newer.insert("caseChange", "spongeCase");
    const QJsonObject unreadable{{"name", "From a newer version"}, {"rules", newer}};
    defaults.setArray(
        BatchRenamePresets::defaultsKey,
        QJsonArray{unreadable, QJsonObject{{"name", "Kept"}, {"rules", BatchRenameRules().toJson()}}});
    EXPECT_EQ(names(), QStringList({"Kept"}));
    BatchRenamePresets::save(defaults, "New", rulesFinding("x"));
    EXPECT_EQ(names(), QStringList({"Kept", "New"}));
    const auto stored = defaults.array(BatchRenamePresets::defaultsKey);
    ASSERT_TRUE(stored);
    // contains() compares whole objects, so the skipped element must come through save() with its
    // unknown value unchanged.
    EXPECT_TRUE(stored->contains(unreadable));
}

} // namespace
} // namespace Pallesk
