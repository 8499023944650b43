/*
 * Runs migrateLegacyDefaults against real settings files and checks that it copies an older domain
 * only into an own domain that is still empty. Both domains are opened as Defaults objects on the
 * same temporary folder. A writer is flushed or destroyed before its domain is opened again, so
 * the checks read what reached the disk.
 */
#include "LegacyDefaults.h"

#include "TemporaryFolder.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

const QString ownIdentifier = QString::fromLatin1(Defaults::standardDomain);
const QString legacyIdentifier = QString::fromLatin1(Defaults::legacyDomain);

class LegacyDefaultsTest : public ::testing::Test {
protected:
    Testing::TemporaryFolder folder;

    std::unique_ptr<Defaults> open(const QString& domain)
    {
        return std::make_unique<Defaults>(domain, folder.path());
    }

    void writeLegacy(const QJsonObject& contents)
    {
        // The flush matters because the tests read the domain through another Defaults object,
        // which knows nothing of this one's memory.
        auto legacy = open(legacyIdentifier);
        legacy->replaceAll(contents);
        legacy->flush();
    }
};

} // namespace

TEST_F(LegacyDefaultsTest, CopiesTheOlderDomainOnceKeyForKey)
{
    const QJsonObject older{{"ShowsHiddenFiles", true},
                            {"MaximumConcurrentTransfers", 5},
                            {"Nested", QJsonObject{{"a", QJsonArray{1, "two"}}}}};
    writeLegacy(older);
    {
        // Both objects end with this block, so the snapshots below come from newly opened ones.
        auto own = open(ownIdentifier);
        const auto legacy = open(legacyIdentifier);
        migrateLegacyDefaults(*own, *legacy, ownIdentifier);
    }
    auto own = open(ownIdentifier);
    EXPECT_EQ(own->snapshot(), older);
    EXPECT_EQ(open(legacyIdentifier)->snapshot(), older);

    // Later launches leave the own domain alone, whatever the older one holds by then.
    writeLegacy(QJsonObject{{"Other", 1}});
    own->setBoolean(QStringLiteral("ShowsHiddenFiles"), false);
    migrateLegacyDefaults(*own, *open(legacyIdentifier), ownIdentifier);
    EXPECT_EQ(own->boolean(QStringLiteral("ShowsHiddenFiles")), false);
    EXPECT_FALSE(own->contains(QStringLiteral("Other")));
}

TEST_F(LegacyDefaultsTest, OneOwnKeyBlocksTheCopy)
{
    writeLegacy(QJsonObject{{"a", 1}, {"b", 2}, {"c", 3}});
    auto own = open(ownIdentifier);
    // One unrelated key is enough: none of "a", "b" and "c" may be merged in beside it.
    own->setString(QStringLiteral("Only"), QStringLiteral("value"));
    migrateLegacyDefaults(*own, *open(legacyIdentifier), ownIdentifier);
    EXPECT_EQ(own->keys(), QStringList{QStringLiteral("Only")});
}

TEST_F(LegacyDefaultsTest, NothingToCopyWritesNothing)
{
    struct Case {
        const char* name;
        // Without a value no older file is written at all, while an empty object is flushed as an
        // empty domain.
        std::optional<QJsonObject> legacy;
        QString identifier;
    };
    const std::vector<Case> cases{
        {"missing older domain", std::nullopt, ownIdentifier},
        {"empty older domain", QJsonObject{}, ownIdentifier},
        {"running under the older identifier", QJsonObject{{"a", 1}}, legacyIdentifier},
        {"no identifier", QJsonObject{{"a", 1}}, QString()},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A folder for each case keeps one case's files out of the next one's existence check.
        Testing::TemporaryFolder caseFolder;
        if (testCase.legacy) {
            Defaults legacy(legacyIdentifier, caseFolder.path());
            legacy.replaceAll(*testCase.legacy);
            legacy.flush();
        }
        const QString ownFile = caseFolder.filePath(ownIdentifier + QStringLiteral(".json"));
        {
            // The own domain is destroyed before the file is looked for, so a write on destruction
            // would be noticed too.
            Defaults own(ownIdentifier, caseFolder.path());
            const Defaults legacy(legacyIdentifier, caseFolder.path());
            migrateLegacyDefaults(own, legacy, testCase.identifier);
            EXPECT_TRUE(own.isEmpty());
        }
        EXPECT_FALSE(QFile::exists(ownFile));
    }
}
