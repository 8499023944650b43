// The module list generated from the module folders present.
#include "PresentModules.h"

#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

TEST(PresentModulesTest, TheGeneratedListHoldsTheModuleFoldersPresent)
{
    QStringList folders;
    const QDir root(QStringLiteral(PALLESK_SOURCE_DIR));
    // Sorted by name, so the generated list has to be in that order as well.
    for (const QString& name : root.entryList({QStringLiteral("Pallesk*")}, QDir::Dirs, QDir::Name)) {
        // Three folders are never modules, and another one counts only if it has a CMakeLists.txt;
        // a leftover folder without one is ignored.
        if (name != "Pallesk" && name != "PalleskCore" && name != "PalleskPlatform" &&
            root.exists(name + QStringLiteral("/CMakeLists.txt")))
            folders.append(name);
    }
    EXPECT_EQ(presentModuleNames(), folders);
}

} // namespace
